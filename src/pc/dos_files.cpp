#include "pc/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace pc {
namespace {

// DOS numbers handles from 5 on, behind the standard devices.
constexpr uint16_t kFirstHandle = 5;

struct ErrnoToDos {
  int hostErrno;
  DosError dos;
};

constexpr ErrnoToDos kErrorTable[] = {
    {ENOENT, DosError::FileNotFound},       {ENOTDIR, DosError::PathNotFound},
    {ENAMETOOLONG, DosError::PathNotFound}, {ELOOP, DosError::PathNotFound},
    {EMFILE, DosError::NoHandleFree},       {ENFILE, DosError::NoHandleFree},
    {EACCES, DosError::AccessDenied},       {EPERM, DosError::AccessDenied},
    {EISDIR, DosError::AccessDenied},       {EROFS, DosError::AccessDenied},
    {EBADF, DosError::InvalidHandle},       {ENOMEM, DosError::NotEnoughMemory},
    {EINVAL, DosError::InvalidAccess},      {ESPIPE, DosError::SeekError},
    {EOVERFLOW, DosError::SeekError},       {EIO, DosError::ReadFault},
};

}  // namespace

DosError dosErrorFor(int hostErrno, DosError otherwise) {
  for (const ErrnoToDos& e : kErrorTable) {
    if (e.hostErrno == hostErrno) return e.dos;
  }
  return otherwise;
}

DosFiles::~DosFiles() {
  for (int fd : hostFds_) {
    if (fd >= 0) ::close(fd);
  }
}

int* DosFiles::slot(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandles) return nullptr;
  int* fd = &hostFds_[handle - kFirstHandle];
  return *fd >= 0 ? fd : nullptr;
}

DosFiles::Opened DosFiles::open(const std::string& name) {
  int free = -1;
  for (int i = 0; i < kHandles; ++i) {
    if (hostFds_[i] < 0) {
      free = i;
      break;
    }
  }
  if (free < 0) return {0, DosError::NoHandleFree};
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    DosError dos = dosErrorFor(err, DosError::AccessDenied);
    // DOS tells a missing folder on the way from a missing file.
    if (err == ENOENT) {
      const auto parent = std::filesystem::path(name).parent_path();
      std::error_code ec;
      if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
        dos = DosError::PathNotFound;
    }
    return {0, dos};
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);  // DOS refuses to open a folder as a file
    return {0, DosError::AccessDenied};
  }
  hostFds_[free] = fd;
  return {static_cast<uint16_t>(kFirstHandle + free), DosError::None};
}

DosError DosFiles::seek(uint16_t handle, uint32_t offset) {
  int* fd = slot(handle);
  if (fd == nullptr) return DosError::InvalidHandle;
  if (::lseek(*fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return dosErrorFor(errno, DosError::SeekError);
  }
  return DosError::None;
}

DosFiles::Read DosFiles::read(uint16_t handle, uint8_t* into, uint32_t count) {
  int* fd = slot(handle);
  if (fd == nullptr) return {0, DosError::InvalidHandle};
  uint32_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(*fd, into + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {done, dosErrorFor(errno, DosError::ReadFault)};
    }
    if (got == 0) break;  // the end of the file
    done += static_cast<uint32_t>(got);
  }
  return {done, DosError::None};
}

DosError DosFiles::close(uint16_t handle) {
  int* fd = slot(handle);
  if (fd == nullptr) return DosError::InvalidHandle;
  const int result = ::close(*fd);
  *fd = -1;
  return result == 0 ? DosError::None : dosErrorFor(errno, DosError::GeneralFailure);
}

int DosFiles::openCount() const {
  int n = 0;
  for (int fd : hostFds_) n += fd >= 0 ? 1 : 0;
  return n;
}

}  // namespace pc
