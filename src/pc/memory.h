// The PC's one megabyte of real-mode address space: conventional memory, video memory, ROM.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace pc {

inline constexpr uint32_t kAddressSpaceBytes = 1 << 20;
// Slack behind the last megabyte, so that any segment:offset and any run of up to 64 KiB from it
// stays inside the buffer, whatever a caller passes.
inline constexpr uint32_t kSlackBytes = 2 << 16;
inline constexpr uint16_t kVideoSegment = 0xA000;  // the 320x200x256 mode's video memory
inline constexpr uint32_t kVideoWidth = 320;       // the 320x200x256 mode's picture, in its pixels
inline constexpr uint32_t kVideoHeight = 200;
inline constexpr uint32_t kVideoBytes = kVideoWidth * kVideoHeight;  // one byte a pixel
inline constexpr uint16_t kRomSegment = 0xF000;

// The whole address space, owned in one block so that segment arithmetic is plain indexing.
class Memory {
 public:
  // Zeroed as a PC's memory starts, by calloc, which takes fresh pages from the system already
  // zero rather than writing them: a page of the address space costs the host something only
  // once the show first touches it.
  Memory() : block_(static_cast<uint8_t*>(std::calloc(kBlockBytes, 1))) {
    if (block_ == nullptr) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(block_.get());
    bytes_ = block_.get() + (kPageBytes - start % kPageBytes) % kPageBytes;
  }

  // The byte at segment:offset. Addresses past one megabyte reach the slack, as on a PC whose
  // 21st address line is enabled. Handing out a byte that a run of up to 64 KiB from it could
  // take into video memory counts as a touch of video memory (see videoTouches).
  [[nodiscard]] uint8_t* at(uint16_t segment, uint16_t offset) {
    const uint32_t linear = uint32_t{segment} * 16 + offset;
    if (linear + kLongestRun > kVideoStart && linear < kVideoStart + kVideoBytes) ++videoTouches_;
    return bytes_ + linear;
  }
  [[nodiscard]] const uint8_t* at(uint16_t segment, uint16_t offset) const {
    return bytes_ + uint32_t{segment} * 16 + offset;
  }

  // The segment at which a byte of this memory lies, for a byte that starts a paragraph.
  [[nodiscard]] uint16_t segmentOf(const uint8_t* byte) const {
    return static_cast<uint16_t>((byte - bytes_) / 16);
  }

  // Whether the pointer lies inside this address space.
  [[nodiscard]] bool contains(const uint8_t* byte) const {
    return byte >= bytes_ && byte < bytes_ + kAddressSpaceBytes;
  }

  [[nodiscard]] uint8_t* video() { return at(kVideoSegment, 0); }
  [[nodiscard]] const uint8_t* video() const { return at(kVideoSegment, 0); }

  // How many times video memory may have been written: each writable byte of it handed out,
  // and each transfer charged that touched it, counts one. A writer takes its bytes through at
  // (or video) and writes them before the clock moves on, or charges the transfer once it has
  // written, as every drawing call does; so while the count stands, video memory holds what it
  // held, and a checksum of it taken then still holds.
  [[nodiscard]] uint64_t videoTouches() const { return videoTouches_; }
  void touchVideo() { ++videoTouches_; }

 private:
  static constexpr uint32_t kVideoStart = uint32_t{kVideoSegment} * 16;
  static constexpr uint32_t kLongestRun = 1 << 16;
  uint64_t videoTouches_ = 0;

  // The address space starts on a page of the host's, so that every paragraph, and so every
  // screen and every row of one (320 bytes, five cache lines), starts where it starts in the PC's
  // memory within a page: the host's block moves then meet the cache lines as the PC's did.
  static constexpr uintptr_t kPageBytes = 4096;
  static constexpr size_t kBlockBytes = kAddressSpaceBytes + kSlackBytes + kPageBytes;
  struct Free {
    void operator()(uint8_t* block) const { std::free(block); }
  };
  std::unique_ptr<uint8_t, Free> block_;
  uint8_t* bytes_;  // the address space's first byte, within block_
};

}  // namespace pc
