// Reads a picture record back as the show will: the packer's check on what it is about to write,
// and the source of its preview.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "pack/png_reader.h"

namespace pack {

struct DecodedRecord {
  std::optional<Palette6> palette;  // absent when the record carries none
  std::vector<uint8_t> pixels;      // 320 x 200 indices, row by row; pixels not reached are 0
  size_t pixelsProduced = 0;
};

// Decodes a whole record; throws PackError when an item reaches past the coded pixels or the
// pixels pass the screen's end.
[[nodiscard]] DecodedRecord decodeRecord(std::span<const uint8_t> record);

// Both pictures of a whole store as the show shows them: record 1's palette, record 1 and record
// 2 each on a screen of zeros. Throws PackError when a record does not decode or record 1 carries
// no palette.
struct ShownPictures {
  IndexedPicture first;
  IndexedPicture second;
};
[[nodiscard]] ShownPictures decodeStore(std::span<const uint8_t> store);

}  // namespace pack
