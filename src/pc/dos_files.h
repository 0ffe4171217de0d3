// DOS file services over the host's files, or bytes held in memory in place of one: open existing,
// position, read, close, with DOS errors.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace pc {

// DOS error numbers the file services can give.
enum class DosError : uint8_t {
  None = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  NoHandleFree = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  NotEnoughMemory = 8,
  InvalidAccess = 12,
  SeekError = 25,
  ReadFault = 30,
  GeneralFailure = 31,
};

// The DOS error that fits a host errno; one table for every file step.
[[nodiscard]] DosError dosErrorFor(int hostErrno, DosError otherwise);

class DosFiles {
 public:
  // DOS's default of twenty handles, five taken by the standard devices.
  static constexpr int kHandles = 15;

  DosFiles() = default;
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;
  ~DosFiles();

  struct Opened {
    uint16_t handle = 0;
    DosError error = DosError::None;
  };
  struct Read {
    uint32_t bytes = 0;
    DosError error = DosError::None;
  };

  // Opens an existing file for reading, by the name as given, relative to the current folder.
  [[nodiscard]] Opened open(const std::string& name);
  // Positions to an absolute byte offset; a position behind the end is no failure.
  [[nodiscard]] DosError seek(uint16_t handle, uint32_t offset);
  // Reads up to count bytes; fewer only at the end of the file. Small reads are served from a
  // block read ahead from the host's file, so a program reading a byte at a time costs one host
  // read a block; what each read returns, failures included, is what reading directly would give.
  [[nodiscard]] Read read(uint16_t handle, uint8_t* into, uint32_t count) {
    // Most reads are served whole from what was read ahead, a program's byte at a time too.
    const auto index = static_cast<uint16_t>(handle - kFirstHandle);
    if (index < kHandles) {
      OpenFile& file = files_[index];
      if (file.open && file.fd >= 0 && count <= file.end - file.next) {
        const uint8_t* ahead = file.ahead.get() + file.next;
        if (count == 1) {
          *into = *ahead;
        } else if (count > 1) {
          std::memcpy(into, ahead, count);  // a read of nothing may name no buffer at all
        }
        file.next += count;
        return {count, DosError::None};
      }
    }
    return readFurther(handle, into, count);
  }
  [[nodiscard]] DosError close(uint16_t handle);

  // The bytes the next reads of handle get without going to the host's file: what was read ahead
  // and not yet handed out, or a held file's bytes from its position on; none for a handle not
  // open. A program that takes its bytes one at a time by what they say looks at them here, then
  // takes them with skip, as reads of them would.
  [[nodiscard]] std::span<const uint8_t> readable(uint16_t handle);
  // Hands out the first count bytes of what readable gives; count is at most their number.
  void skip(uint16_t handle, uint32_t count);

  // Serves the file name (as open is given it) from bytes in memory in place of the host's file:
  // each open of that name reads them, with the counts a host file of those bytes would give.
  // The bytes stay the caller's and must outlive every handle opened on them; holding again
  // replaces the name and the bytes for the opens that follow.
  void hold(const std::string& name, std::span<const uint8_t> bytes);
  // For a host with no files of its own (the page, whose module has no file system): every name
  // but the one held is not there, as on a disk without it.
  void serveOnlyHeld() { onlyHeld_ = true; }

  // How many handles are open.
  [[nodiscard]] int openCount() const;

  // How many bytes each handle reads ahead.
  static constexpr uint32_t kReadAheadBytes = 4096;

 private:
  // One open handle: the host's file and the bytes read from it that the program has yet to get,
  // or the bytes held in memory and where the next read starts in them.
  struct OpenFile {
    bool open = false;
    int fd = -1;  // -1 for a file held in memory
    std::span<const uint8_t> held{};
    size_t position = 0;
    std::unique_ptr<uint8_t[]> ahead{};
    uint32_t next = 0;  // the first byte of ahead not yet handed out
    uint32_t end = 0;   // one past the last byte read ahead
    // A failure met while reading ahead, told once the bytes before it are used up.
    DosError failure = DosError::None;
  };

  // DOS numbers handles from 5 on, behind the standard devices.
  static constexpr uint16_t kFirstHandle = 5;

  [[nodiscard]] OpenFile* slot(uint16_t handle);
  // A read that the bytes read ahead do not hold whole, or of a file held in memory.
  [[nodiscard]] Read readFurther(uint16_t handle, uint8_t* into, uint32_t count);
  // Reads from the host's file until count bytes came, the file ended or a read failed.
  static Read readHost(int fd, uint8_t* into, uint32_t count);
  std::array<OpenFile, kHandles> files_;
  std::string heldName_;
  std::span<const uint8_t> held_;
  bool onlyHeld_ = false;
};

}  // namespace pc
