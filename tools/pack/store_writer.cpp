/*
 * Turns two indexed pictures into one store and puts bytes on disk by renaming a finished file
 * over the target. encodePictures refuses clashing palettes and codes each picture into a record,
 * layOutStore places the records at their fixed offsets behind a text banner, and writeWhole saves
 * the bytes it is given. TemporaryFile owns the unfinished file: write is called once, then
 * renameTo, and the destructor removes the file if the rename was not reached or failed.
 */
#include "pack/store_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "pack/output_target.h"
#include "pack/pack_error.h"
#include "pack/record_encoder.h"
#include "picture/store_format.h"

namespace pack {
namespace {

std::string entryText(const Palette6& palette, size_t k) {
  return "(" + std::to_string(palette[3 * k]) + ", " + std::to_string(palette[3 * k + 1]) + ", " +
         std::to_string(palette[3 * k + 2]) + ")";
}

// Closes a file descriptor and removes the temporary file it writes unless told to keep it.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) : name_(target.string() + ".XXXXXX") {
    // mkstemp replaces the X's inside name_ itself, so name_ then holds the real name that rename
    // and unlink need.
    fd_ = ::mkstemp(name_.data());
    if (fd_ < 0) fail("cannot create a file next to " + target.string());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(name_.c_str());
  }

  void write(std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      // One call may accept only part of the bytes; done advances by that part and the loop offers
      // the rest.
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) fail("cannot write " + name_);
      done += static_cast<size_t>(n);
    }
    // mkstemp gives access to the owner alone, so the mode is widened here; fsync comes before the
    // rename so that the target's name is not moved onto unflushed data.
    if (::fchmod(fd_, 0644) != 0 || ::fsync(fd_) != 0) fail("cannot write " + name_);
    const int fd = fd_;
    // Cleared first, so that when close fails and throws, the destructor does not close the same
    // descriptor again.
    fd_ = -1;
    if (::close(fd) != 0) fail("cannot write " + name_);
  }

  void renameTo(const std::filesystem::path& target) {
    if (std::rename(name_.c_str(), target.c_str()) != 0) {
      fail("cannot write " + target.string());
    }
    // Set only after success, so a failed rename still leaves the destructor to remove the file.
    kept_ = true;
  }

 private:
  [[noreturn]] static void fail(const std::string& what) {
    throw PackError(what + ": " + std::strerror(errno));
  }
  std::string name_;
  int fd_ = -1;
  bool kept_ = false;
};

}  // namespace

std::string storeBanner() {
  return "Uvra picture store: two picture records, at bytes " +
         std::to_string(uvra::kFirstRecordOffset) + " and " +
         std::to_string(uvra::kSecondRecordOffset) + ".\r\n";
}

std::optional<size_t> paletteClash(const IndexedPicture& first, const IndexedPicture& second) {
  std::array<bool, 256> used{};
  // Only entries that picture 2's pixels use can clash: if entry 9 differs but no pixel is 9, it
  // is ignored. The lowest clashing entry is returned.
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
  // Record 2 carries no palette, so its indices are right only because the clash check has passed.
  return {encodeRecord(kFirstTitle, &first.palette, Layout::Rows, first.pixels),
          encodeRecord(kSecondTitle, nullptr, Layout::Columns, second.pixels)};
}

std::vector<uint8_t> layOutStore(const StoreRecords& records) {
  // Checked before laying out, because record 2 is copied last and would overwrite the tail of a
  // longer record 1.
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

void writeWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  const std::filesystem::path target = replacedBy(path);
  checkOutput(target, {});
  if (target.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
      throw PackError("cannot make the folder " + target.parent_path().string() + ": " +
                      error.message());
    }
  }
  // Needs the folder made above, since the temporary file is created beside the target.
  TemporaryFile file(target);
  file.write(bytes);
  checkOutput(target, {});  // nothing but a file was put there while we wrote
  file.renameTo(target);
}

}  // namespace pack
