// Where the fields of a picture record lie in a store's bytes, walked as the loader reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture/store_format.h"

namespace testing_store {

struct RecordFields {
  size_t title;
  size_t paletteSize;
  size_t paletteBlock;
  size_t threeByteEntry;  // the first entry of three bytes; paletteBlock when there is none
  size_t byteRunMarker;
  size_t wordRunMarker;
  size_t layout;
  size_t packedSize;
  size_t packedPixels;
  size_t end;  // just behind the last byte of PackedPixels
};

// The little-endian two-byte number at at.
inline uint16_t wordAt(const std::vector<uint8_t>& file, size_t at) {
  return static_cast<uint16_t>(file[at] | file[at + 1] << 8);
}

// The fields of the record at offset.
inline RecordFields fieldsOf(const std::vector<uint8_t>& file, size_t offset) {
  RecordFields f{};
  f.title = offset;
  f.paletteSize = offset + uvra::kTitleBytes;
  f.paletteBlock = f.paletteSize + 2;
  f.threeByteEntry = f.paletteBlock;
  size_t at = f.paletteBlock;
  if (wordAt(file, f.paletteSize) != 0) {
    bool seenThree = false;
    for (int k = 0; k < 256; ++k) {
      const bool grey = file.at(at) >= uvra::kGreyBase;
      if (!grey && !seenThree) {
        f.threeByteEntry = at;
        seenThree = true;
      }
      at += grey ? 1 : 3;
    }
  }
  f.byteRunMarker = at;
  f.wordRunMarker = at + 1;
  f.layout = at + 2;
  f.packedSize = at + 3;
  f.packedPixels = at + 5;
  f.end = f.packedPixels + wordAt(file, f.packedSize);
  return f;
}

}  // namespace testing_store
