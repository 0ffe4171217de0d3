// The run time's heap: blocks of conventional memory, each starting on a paragraph of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pc/memory.h"

namespace pc {

// The heap starts behind the program's image and may reach up to the video memory at A000h.
inline constexpr uint16_t kHeapSegment = 0x0800;
inline constexpr uint32_t kMaxHeapBytes = (kVideoSegment - kHeapSegment) * 16;  // 622,592
inline constexpr uint32_t kDefaultHeapBytes = 600'000;
inline constexpr uint32_t kMaxBlockBytes = 65'535;

class Heap {
 public:
  // A heap of size bytes (at most kMaxHeapBytes) from kHeapSegment on, all of it free.
  explicit Heap(uint32_t size);

  // The segment of a new block of bytes (at most kMaxBlockBytes), first fit, or nothing when no
  // free stretch is long enough.
  [[nodiscard]] std::optional<uint16_t> allocate(uint32_t bytes);
  // Gives the block back; its segment and size must be those it was allocated with.
  void release(uint16_t segment, uint32_t bytes);

  [[nodiscard]] uint32_t size() const { return size_; }
  // Bytes handed out and not yet given back, as the callers asked for them.
  [[nodiscard]] uint32_t inUse() const { return inUse_; }
  // The most that was ever in use at once.
  [[nodiscard]] uint32_t peak() const { return peak_; }

 private:
  struct Stretch {
    uint32_t firstParagraph;
    uint32_t paragraphs;
  };
  std::vector<Stretch> free_;  // sorted by address, never two adjacent
  uint32_t size_;
  uint32_t inUse_ = 0;
  uint32_t peak_ = 0;
};

}  // namespace pc
