// Lays two pictures out as a picture store and writes it, whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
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

// New content for the file at path, written beside it under a temporary name and renamed over
// it by commit() (the file a symbolic link at path leads to); the folders it needs are made.
// Removed if never committed, so that two outputs can be written whole before either is put in
// place. Throws PackError, in one line naming path, leaving path as it was, when writing fails or
// something that is not a regular file is at path.
class StagedFile {
 public:
  StagedFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();
  // The file holding the new content until commit(), beside path.
  [[nodiscard]] const std::string& stagedName() const { return name_; }
  void commit();

 private:
  [[noreturn]] void fail(const std::string& what);
  std::string shown_;             // path as the user named it
  std::filesystem::path target_;  // the file replaced
  std::string name_;              // the temporary file, while there is one
  int fd_ = -1;
};

// Writes bytes to path through a temporary file in the same folder, renamed over path only when
// every byte is written; makes the folders path needs; replaces the file that a symbolic link at
// path leads to. Throws PackError, leaving path as it was, when writing fails or something that
// is not a regular file is at path.
void writeWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace pack
