#include "host/shared/staged_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

// The mode a new file of the user's gets: what umask leaves of rw-rw-rw-.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

StagedOutput::StagedOutput(std::string target, Kind kind, const std::string& what)
    : target_(std::move(target)), what_(what), kind_(kind) {
  std::error_code ec;
  const fs::path named(target_);
  const fs::file_status status = fs::status(named, ec);
  if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status)) {
    path_ = target_;  // a FIFO or a device: written as it is
    return;
  }
  if (kind == Kind::File && fs::is_directory(status)) {
    throw std::runtime_error("cannot write " + what_ + " " + target_ + ": " +
                             std::strerror(EISDIR));
  }
  // What the user keeps from being written stays so: the rename would replace it all the same.
  const int access = kind == Kind::File ? W_OK : W_OK | X_OK;
  if (fs::exists(status) && ::access(target_.c_str(), access) != 0) {
    throw std::runtime_error("cannot write " + what_ + " " + target_ + ": " + std::strerror(errno));
  }
  fs::path name = named;
  while (!name.empty() && !name.has_filename()) name = name.parent_path();  // "fr/" is "fr"
  const fs::path folder = name.parent_path();
  const std::string extension = kind == Kind::File ? name.extension().string() : "";
  // Built by appending: GCC 12 takes "." + a string for an overlapping copy at -O3 and warns.
  std::string hidden(".");
  hidden += name.filename().string();
  hidden += ".uvra-XXXXXX";
  std::string pattern = (folder / hidden).string() + extension;
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (kind == Kind::Folder) {
    if (::mkdtemp(buffer.data()) == nullptr) {
      throw std::runtime_error("cannot write " + what_ + " " + target_ + ": " +
                               std::strerror(errno));
    }
  } else {
    fd_ = ::mkstemps(buffer.data(), static_cast<int>(extension.size()));
    if (fd_ < 0) {
      throw std::runtime_error("cannot write " + what_ + " " + target_ + ": " +
                               std::strerror(errno));
    }
    ::fchmod(fd_, newFileMode());
    ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
  }
  path_ = buffer.data();
  staged_ = true;
}

StagedOutput::~StagedOutput() {
  discard();
}

int StagedOutput::releaseFd() {
  return std::exchange(fd_, -1);
}

void StagedOutput::commit() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!staged_) return;
  std::error_code ec;
  if (kind_ == Kind::Folder && fs::is_directory(target_, ec)) {
    // The folder asked for is there already: its new files go into it.
    for (const auto& entry : fs::directory_iterator(path_, ec)) {
      fs::rename(entry.path(), fs::path(target_) / entry.path().filename(), ec);
      if (ec) break;
    }
    if (!ec) fs::remove(path_, ec);
  } else {
    fs::rename(path_, target_, ec);
  }
  if (ec) {
    discard();
    throw std::runtime_error("cannot write " + what_ + " " + target_ + ": " + ec.message());
  }
  staged_ = false;
}

void StagedOutput::discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!staged_) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
  staged_ = false;
}

}  // namespace host
