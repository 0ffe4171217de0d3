#include "pc/block_move.h"

#include <cstddef>
#include <cstring>

#include "pc/memory.h"

#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
// The C library's header is C: its inline functions return _Bool, which C++ compilers other than
// GCC do not know.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#define UVRA_HAVE_X86_PLATFORM 1
#endif

namespace pc {
namespace {

constexpr uint16_t kRowStride = kVideoWidth;

#if defined(__x86_64__)

// Whether the bytes [to, to + n) and [from, from + n) share any.
bool overlap(const uint8_t* to, const uint8_t* from, size_t n) {
  const auto a = reinterpret_cast<uintptr_t>(to);
  const auto b = reinterpret_cast<uintptr_t>(from);
  return a < b + n && b < a + n;
}

// A block of bytes as one register of the host's: sixteen bytes in SSE2, which every x86-64 has,
// thirty-two where AVX2 is.
using Block16 = uint8_t __attribute__((vector_size(16)));
using Block32 = uint8_t __attribute__((vector_size(32)));

// n bytes, at least one Block's, from a place that does not overlap to:
// Blocks from the start, then one ending at the row's end, which may store again bytes already
// stored, with the same values. The empty asm makes each next Block's place one the compiler
// cannot work out ahead, so that it cannot see the loop as a memcpy and call the library for it.
template <typename Block>
[[gnu::always_inline]] inline void moveBlocks(uint8_t* to, const uint8_t* from, size_t n) {
  constexpr size_t kBytes = sizeof(Block);
  Block block;
  size_t at = 0;
  while (at + kBytes < n) {
    std::memcpy(&block, from + at, kBytes);
    std::memcpy(to + at, &block, kBytes);
    at += kBytes;
    asm("" : "+r"(at));
  }
  std::memcpy(&block, from + n - kBytes, kBytes);
  std::memcpy(to + n - kBytes, &block, kBytes);
}

// Up to 15 bytes, from a place that does not overlap to: two words that meet or overlap in the
// middle.
[[gnu::always_inline]] inline void moveFew(uint8_t* to, const uint8_t* from, size_t n) {
  const auto pair = [to, from, n](auto word) {
    constexpr size_t kWord = sizeof word;
    std::memcpy(&word, from, kWord);
    std::memcpy(to, &word, kWord);
    std::memcpy(&word, from + n - kWord, kWord);
    std::memcpy(to + n - kWord, &word, kWord);
  };
  if (n >= 8) {
    pair(uint64_t{});
  } else if (n >= 4) {
    pair(uint32_t{});
  } else if (n >= 2) {
    pair(uint16_t{});
  } else {
    *to = *from;
  }
}

template <typename Widest>
[[gnu::always_inline]] inline void moveRowsWith(uint8_t* toSegment, uint16_t to,
                                                const uint8_t* fromSegment, uint16_t from,
                                                uint32_t width, uint32_t rows) {
  for (uint32_t row = 0; row < rows; ++row) {
    uint8_t* d = toSegment + to;
    const uint8_t* s = fromSegment + from;
    if (overlap(d, s, width)) {
      std::memmove(d, s, width);  // as the library moves it, a row within itself
    } else if (width >= sizeof(Widest)) {
      moveBlocks<Widest>(d, s, width);
    } else if (width >= sizeof(Block16)) {
      moveBlocks<Block16>(d, s, width);
    } else {
      moveFew(d, s, width);
    }
    from = static_cast<uint16_t>(from + kRowStride);
    to = static_cast<uint16_t>(to + kRowStride);
  }
}

[[gnu::target("avx2")]] void moveRowsAvx2(uint8_t* toSegment, uint16_t to,
                                          const uint8_t* fromSegment, uint16_t from, uint32_t width,
                                          uint32_t rows) {
  moveRowsWith<Block32>(toSegment, to, fromSegment, from, width, rows);
}

void moveRowsSse2(uint8_t* toSegment, uint16_t to, const uint8_t* fromSegment, uint16_t from,
                  uint32_t width, uint32_t rows) {
  moveRowsWith<Block16>(toSegment, to, fromSegment, from, width, rows);
}

// Chosen once, by what the processor has, as the C library found it at its own start: asking
// the processor again (CPUID, which a virtual machine traps) costs a process more than the rows
// it moves.
bool haveAvx2() {
#if defined(UVRA_HAVE_X86_PLATFORM)
  return CPU_FEATURE_ACTIVE(AVX2);
#else
  return false;
#endif
}
const auto kMoveRows = haveAvx2() ? moveRowsAvx2 : moveRowsSse2;

#else

void kMoveRows(uint8_t* toSegment, uint16_t to, const uint8_t* fromSegment, uint16_t from,
               uint32_t width, uint32_t rows) {
  for (uint32_t row = 0; row < rows; ++row) {
    std::memmove(toSegment + to, fromSegment + from, width);
    from = static_cast<uint16_t>(from + kRowStride);
    to = static_cast<uint16_t>(to + kRowStride);
  }
}

#endif

}  // namespace

void moveRows(uint8_t* toSegment, uint16_t to, const uint8_t* fromSegment, uint16_t from,
              uint32_t width, uint32_t rows) {
  kMoveRows(toSegment, to, fromSegment, from, width, rows);
}

}  // namespace pc
