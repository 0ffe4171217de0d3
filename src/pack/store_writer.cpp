#include "pack/store_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "pack/error.h"
#include "pack/output_target.h"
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
  return {encodeRecord(kFirstTitle, &first.palette, Layout::Rows, first.pixels),
          encodeRecord(kSecondTitle, nullptr, Layout::Columns, second.pixels)};
}

std::vector<uint8_t> layOutStore(const StoreRecords& records) {
  if (records.first.size() > kFirstRecordRoom) {
    throw PackError("picture 1 codes to " + std::to_string(records.first.size()) + " bytes, " +
                    std::to_string(records.first.size() - kFirstRecordRoom) +
                    " bytes too long to fit in front of record 2 at " +
                    std::to_string(uvra::kSecondRecordOffset) + " (room: " +
                    std::to_string(kFirstRecordRoom) + "); give it fewer colour changes");
  }
  std::vector<uint8_t> store(uvra::kSecondRecordOffset + records.second.size(), 0);
  const std::string banner = storeBanner();
  std::copy(banner.begin(), banner.end(), store.begin());
  std::copy(records.first.begin(), records.first.end(), store.begin() + uvra::kFirstRecordOffset);
  std::copy(records.second.begin(), records.second.end(),
            store.begin() + uvra::kSecondRecordOffset);
  return store;
}

StagedFile::StagedFile(const std::filesystem::path& path, std::span<const uint8_t> bytes)
    : shown_(path.string()), target_(replacedBy(path)) {
  checkOutput(target_, {});
  if (target_.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(target_.parent_path(), error);
    if (error) {
      throw PackError("cannot make the folder " + target_.parent_path().string() + ": " +
                      error.message());
    }
  }
  name_ = target_.string() + ".XXXXXX";
  fd_ = ::mkstemp(name_.data());
  if (fd_ < 0) {
    name_.clear();
    fail("cannot create a file next to " + shown_);
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) fail("cannot write " + shown_);
    done += static_cast<size_t>(n);
  }
  if (::fchmod(fd_, 0644) != 0 || ::fsync(fd_) != 0) fail("cannot write " + shown_);
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) fail("cannot write " + shown_);
}

StagedFile::~StagedFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!name_.empty()) ::unlink(name_.c_str());
}

void StagedFile::commit() {
  checkOutput(target_, {});  // nothing but a file was put there while it was written
  if (std::rename(name_.c_str(), target_.c_str()) != 0) fail("cannot write " + shown_);
  name_.clear();
}

void StagedFile::fail(const std::string& what) {
  const int error = errno;
  // The destructor does not run for a constructor that throws.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!name_.empty()) ::unlink(std::exchange(name_, std::string()).c_str());
  throw PackError(what + ": " + std::strerror(error));
}

void writeWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  StagedFile(path, bytes).commit();
}

}  // namespace pack
