/*
 * Gives a DOS program read-only access to host files, or to one named span of memory, through a
 * fixed table of slots that handles index. Open fills the first free slot, and the later calls go
 * back to it through slot. For a host file the reads drain a block read ahead, so the host's own
 * offset runs ahead of the program's by the bytes not yet handed out; seek must therefore drop the
 * block. A slot open with a negative fd reads from memory, and its position alone says where the
 * next read starts.
 */
#include "pc/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pc {
namespace {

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

// The caller's otherwise answers for an errno the table lacks, so each step picks its own default:
// AccessDenied for an open, ReadFault for a read.
DosError dosErrorFor(int hostErrno, DosError otherwise) {
  for (const ErrnoToDos& e : kErrorTable) {
    if (e.hostErrno == hostErrno) return e.dos;
  }
  return otherwise;
}

// Closed slots and files held in memory have fd -1, so each host descriptor still open is closed
// exactly once.
DosFiles::~DosFiles() {
  for (const OpenFile& file : files_) {
    if (file.fd >= 0) ::close(file.fd);
  }
}

// Handles 5 to 19 map to files_[0] to files_[14]; any other number, or a slot not open, gives
// null, which the callers turn into InvalidHandle or an empty result.
DosFiles::OpenFile* DosFiles::slot(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandles) return nullptr;
  OpenFile* file = &files_[handle - kFirstHandle];
  return file->open ? file : nullptr;
}

DosFiles::Opened DosFiles::open(const std::string& name) {
  // The slot is sought before the name is looked at, so a full table answers NoHandleFree even for
  // a file that does not exist.
  const auto free =
      std::find_if(files_.begin(), files_.end(), [](const OpenFile& f) { return !f.open; });
  if (free == files_.end()) return {0, DosError::NoHandleFree};
  const auto handle = static_cast<uint16_t>(kFirstHandle + (free - files_.begin()));
  // The names must match character for character; another spelling of the same path is not the
  // held file.
  if (!heldName_.empty() && name == heldName_) {
    *free = OpenFile{.open = true, .held = held_};
    return {handle, DosError::None};
  }
  if (onlyHeld_) return {0, DosError::FileNotFound};
  // Without waiting: a FIFO would otherwise hold the open until a writer came.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Kept now, because the stat below may overwrite errno.
    const int err = errno;
    DosError dos = dosErrorFor(err, DosError::AccessDenied);
    // DOS tells a missing folder on the way from a missing file.
    if (err == ENOENT) {
      // The folder is what comes before the last '/' ("/" for a name in the root); a stat of
      // its own, so that no library of paths comes along.
      const size_t slash = name.rfind('/');
      // A name without a slash stays FileNotFound. For "a/b.dat" the parent is "a", and
      // PathNotFound results only if that is missing or no folder.
      if (slash != std::string::npos) {
        const std::string parent = slash == 0 ? "/" : name.substr(0, slash);
        struct stat folder {};
        if (::stat(parent.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
          dos = DosError::PathNotFound;
      }
    }
    return {0, dos};
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) {
    ::close(fd);  // DOS refuses to open a folder as a file; a FIFO or a device is refused alike
    return {0, DosError::AccessDenied};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *free = OpenFile{
      .open = true, .fd = fd, .ahead = std::unique_ptr<uint8_t[]>(new uint8_t[kReadAheadBytes])};
  return {handle, DosError::None};
}

DosError DosFiles::seek(uint16_t handle, uint32_t offset) {
  OpenFile* file = slot(handle);
  if (file == nullptr) return DosError::InvalidHandle;
  // A held file takes any offset; one past the end makes later reads return no bytes.
  if (file->fd < 0) {
    file->position = offset;
    return DosError::None;
  }
  // What was read ahead belongs to the old position, a failure met on the way too.
  file->next = file->end = 0;
  file->failure = DosError::None;
  if (::lseek(file->fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return dosErrorFor(errno, DosError::SeekError);
  }
  return DosError::None;
}

// A host read may return fewer bytes than asked, so it is repeated, also after a signal. On a
// failure the bytes already read are reported along with the error.
DosFiles::Read DosFiles::readHost(int fd, uint8_t* into, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd, into + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {done, dosErrorFor(errno, DosError::ReadFault)};
    }
    if (got == 0) break;  // the end of the file
    done += static_cast<uint32_t>(got);
  }
  return {done, DosError::None};
}

DosFiles::Read DosFiles::readFurther(uint16_t handle, uint8_t* into, uint32_t count) {
  OpenFile* file = slot(handle);
  if (file == nullptr) return {0, DosError::InvalidHandle};
  if (file->fd < 0) {
    // The comparison keeps the subtraction from wrapping: position 120 in 100 bytes leaves 0.
    const size_t left = file->position < file->held.size() ? file->held.size() - file->position : 0;
    const auto n = static_cast<uint32_t>(std::min<size_t>(count, left));
    if (n != 0) std::memcpy(into, file->held.data() + file->position, n);
    file->position += n;
    return {n, DosError::None};
  }
  uint32_t done = 0;
  while (done < count) {
    if (file->next == file->end) {
      // The block is used up, so the failure met behind it is due now. It is cleared as it is
      // told, and the next read tries the host again.
      if (file->failure != DosError::None) {
        const DosError failure = file->failure;
        file->failure = DosError::None;
        return {done, failure};
      }
      // A read as large as a block goes straight to the program's memory.
      if (count - done >= kReadAheadBytes) {
        const Read direct = readHost(file->fd, into + done, count - done);
        return {done + direct.bytes, direct.error};
      }
      // With 3 bytes left and 10 wanted, the loop copies 3, refills here, then copies 7 and leaves
      // next at 7. An error that came with no bytes is returned at the top of the next pass.
      const Read ahead = readHost(file->fd, file->ahead.get(), kReadAheadBytes);
      file->next = 0;
      file->end = ahead.bytes;
      file->failure = ahead.error;
      if (ahead.bytes == 0 && ahead.error == DosError::None) break;  // the end of the file
      continue;
    }
    const uint32_t n = std::min(count - done, file->end - file->next);
    std::memcpy(into + done, file->ahead.get() + file->next, n);
    file->next += n;
    done += n;
  }
  return {done, DosError::None};
}

// The slot is freed even when the host's close fails, so the descriptor is never closed a second
// time.
DosError DosFiles::close(uint16_t handle) {
  OpenFile* file = slot(handle);
  if (file == nullptr) return DosError::InvalidHandle;
  const int result = file->fd < 0 ? 0 : ::close(file->fd);
  *file = OpenFile{};
  return result == 0 ? DosError::None : dosErrorFor(errno, DosError::GeneralFailure);
}

// Empty does not mean the end of a host file: after an open or a seek nothing is read ahead until
// a read fills the block.
std::span<const uint8_t> DosFiles::readable(uint16_t handle) {
  const OpenFile* file = slot(handle);
  if (file == nullptr) return {};
  if (file->fd < 0) {
    return file->position < file->held.size() ? file->held.subspan(file->position)
                                              : std::span<const uint8_t>{};
  }
  return {file->ahead.get() + file->next, file->end - file->next};
}

// The count is not checked; next must not pass end, since read subtracts the two unsigned.
void DosFiles::skip(uint16_t handle, uint32_t count) {
  OpenFile* file = slot(handle);
  if (file == nullptr) return;
  if (file->fd < 0) {
    file->position += count;
  } else {
    file->next += count;
  }
}

int DosFiles::openCount() const {
  return static_cast<int>(
      std::count_if(files_.begin(), files_.end(), [](const OpenFile& f) { return f.open; }));
}

void DosFiles::hold(const std::string& name, std::span<const uint8_t> bytes) {
  heldName_ = name;
  held_ = bytes;
}

}  // namespace pc
