// Writes a store (or any output of the packer) whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "pack/store_layout.h"

namespace pack {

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
