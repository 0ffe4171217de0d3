/*
 * Hands out memory in 16-byte paragraphs from a list of free stretches kept in address order,
 * first fit first. No block's size is recorded, so release must be given the byte count that
 * allocate was.
 */
#include "pc/heap.h"

#include <algorithm>

namespace pc {
namespace {

// Rounds up: 16 bytes take 1 paragraph, 17 take 2, and 0 take none.
uint32_t paragraphsFor(uint32_t bytes) {
  return (bytes + 15) / 16;
}

}  // namespace

Heap::Heap(uint32_t size) : size_(std::min(size, kMaxHeapBytes)) {
  if (size_ / 16 > 0) free_.push_back({kHeapSegment, size_ / 16});
}

std::optional<uint16_t> Heap::allocate(uint32_t bytes) {
  if (bytes > kMaxBlockBytes) return std::nullopt;
  const uint32_t need = paragraphsFor(bytes);
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->paragraphs < need) continue;
    const auto segment = static_cast<uint16_t>(it->firstParagraph);
    it->firstParagraph += need;
    it->paragraphs -= need;
    if (it->paragraphs == 0) free_.erase(it);
    inUse_ += bytes;
    peak_ = std::max(peak_, inUse_);
    return segment;
  }
  return std::nullopt;
}

// With 100+4 and 110+6 free, releasing 96 bytes at 104 joins first to 104+12, then to 100+16.
void Heap::release(uint16_t segment, uint32_t bytes) {
  const uint32_t count = paragraphsFor(bytes);
  inUse_ -= std::min(inUse_, bytes);
  if (count == 0) return;
  auto at = std::lower_bound(free_.begin(), free_.end(), uint32_t{segment},
                             [](const Stretch& s, uint32_t p) { return s.firstParagraph < p; });
  at = free_.insert(at, {segment, count});
  // Join with the stretch behind, then with the one in front.
  if (auto next = at + 1;
      next != free_.end() && at->firstParagraph + at->paragraphs == next->firstParagraph) {
    at->paragraphs += next->paragraphs;
    free_.erase(next);
  }
  if (at != free_.begin()) {
    auto prev = at - 1;
    if (prev->firstParagraph + prev->paragraphs == at->firstParagraph) {
      prev->paragraphs += at->paragraphs;
      free_.erase(at);
    }
  }
}

}  // namespace pc
