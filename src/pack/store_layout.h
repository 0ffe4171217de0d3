// Lays two pictures out as a picture store: the bytes of the whole file, in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pack/png_reader.h"
#include "pack/record_encoder.h"

namespace pack {

// The line that opens the file, in front of the records, saying what the file is.
[[nodiscard]] std::string storeBanner();

// The two records of a store, as the show reads them.
struct StoreRecords {
  std::vector<uint8_t> first;   // "Uvra part 1": the palette, coded by rows
  std::vector<uint8_t> second;  // "Uvra part 2": no palette, coded by columns
};

// The first entry that picture 2 uses and picture 1's palette, in which both are shown, gives
// otherwise; nothing when every entry it uses is the same in both.
[[nodiscard]] std::optional<size_t> paletteClash(const IndexedPicture& first,
                                                 const IndexedPicture& second);

// Codes both pictures; throws PackError when the second uses a colour that the first picture's
// palette, in which both are shown, gives otherwise.
[[nodiscard]] StoreRecords encodePictures(const IndexedPicture& first,
                                          const IndexedPicture& second);

// The whole file: the banner and zeros up to record 1, record 1, zeros up to record 2, record 2.
// Throws PackError, saying by how much, when record 1 does not fit in front of record 2.
[[nodiscard]] std::vector<uint8_t> layOutStore(const StoreRecords& records);

}  // namespace pack
