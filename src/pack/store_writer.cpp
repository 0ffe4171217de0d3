/*
 * Replaces a file in two steps: the constructor fills and syncs a temporary file, and commit()
 * renames it over the target. The fields fd_ and name_ record what is still to be closed and
 * unlinked. Both fail() and the destructor clean up by them, so a step resets each one when it
 * gives that resource up.
 */
#include "pack/store_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "pack/error.h"
#include "pack/output_target.h"

namespace pack {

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
  // mkstemp replaces the six X's in place; sharing the target's folder keeps the later rename
  // within one directory.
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
    // A write of 0 bytes sets no errno, so fail() would report a stale one.
    if (n == 0) errno = ENOSPC;
    if (n <= 0) fail("cannot write " + shown_);
    done += static_cast<size_t>(n);
  }
  // mkstemp creates the file with mode 0600, readable by its owner alone.
  if (::fchmod(fd_, 0644) != 0 || ::fsync(fd_) != 0) fail("cannot write " + shown_);
  // Cleared before closing, so that fail() cannot close the descriptor twice.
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
  // Saved first, as close and unlink may overwrite errno.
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
