/*
 * Codes two pictures as records and places them at fixed offsets in one block of bytes, behind a
 * line of readable text. encodePictures relies on paletteClash to refuse pictures that cannot
 * share a palette, and layOutStore then checks that record 1 fits before it copies anything.
 */
#include "pack/store_layout.h"

#include <algorithm>
#include <array>
#include <string>

#include "pack/error.h"
#include "pack/record_encoder.h"
#include "picture/store_format.h"

namespace pack {
namespace {

std::string entryText(const Palette6& palette, size_t k) {
  return "(" + std::to_string(palette[3 * k]) + ", " + std::to_string(palette[3 * k + 1]) + ", " +
         std::to_string(palette[3 * k + 2]) + ")";
}

}  // namespace

std::string storeBanner() {
  return "Uvra picture store: two picture records, at bytes " +
         std::to_string(uvra::kFirstRecordOffset) + " and " +
         std::to_string(uvra::kSecondRecordOffset) + ".\r\n";
}

// Returns the lowest entry that picture 2's pixels use and whose colour differs between the
// palettes. Entries picture 2 never uses may differ freely: if they differ only at 200 and no
// pixel is 200, there is no clash.
std::optional<size_t> paletteClash(const IndexedPicture& first, const IndexedPicture& second) {
  std::array<bool, 256> used{};
  for (const uint8_t index : second.pixels) used[index] = true;
  for (size_t k = 0; k < used.size(); ++k) {
    if (used[k] &&
        !std::equal(&first.palette[3 * k], &first.palette[3 * k + 3], &second.palette[3 * k])) {
      return k;
    }
  }
  return std::nullopt;
}

StoreRecords encodePictures(const IndexedPicture& first, const IndexedPicture& second) {
  if (const std::optional<size_t> k = paletteClash(first, second)) {
    throw PackError("picture 2 must use picture 1's palette, in which both are shown; its entry " +
                    std::to_string(*k) + " is " + entryText(second.palette, *k) +
                    " in 6 bits, picture 1's " + entryText(first.palette, *k));
  }
  // Record 2 carries no palette, which is why the clash test has to come first.
  return {encodeRecord(kFirstTitle, &first.palette, Layout::Rows, first.pixels),
          encodeRecord(kSecondTitle, nullptr, Layout::Columns, second.pixels)};
}

std::vector<uint8_t> layOutStore(const StoreRecords& records) {
  // A record of exactly kFirstRecordRoom bytes still fits, ending right where record 2 starts.
  if (records.first.size() > kFirstRecordRoom) {
    throw PackError("picture 1 codes to " + std::to_string(records.first.size()) + " bytes, " +
                    std::to_string(records.first.size() - kFirstRecordRoom) +
                    " bytes too long to fit in front of record 2 at " +
                    std::to_string(uvra::kSecondRecordOffset) + " (room: " +
                    std::to_string(kFirstRecordRoom) + "); give it fewer colour changes");
  }
  // Sized to end with record 2's last byte; the zeros remain wherever the banner and record 1
  // leave a gap. The banner must end by kFirstRecordOffset, since record 1 is copied after it.
  std::vector<uint8_t> store(uvra::kSecondRecordOffset + records.second.size(), 0);
  const std::string banner = storeBanner();
  std::copy(banner.begin(), banner.end(), store.begin());
  std::copy(records.first.begin(), records.first.end(), store.begin() + uvra::kFirstRecordOffset);
  std::copy(records.second.begin(), records.second.end(),
            store.begin() + uvra::kSecondRecordOffset);
  return store;
}

}  // namespace pack
