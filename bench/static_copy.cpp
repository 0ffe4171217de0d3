// The floor of a headless show's whole process, for `uvra --headless --seed 3` to be timed
// against (scripts/bench-figures): a program linked statically, so that it maps no library, which
// starts, reads the picture store UVRA.EXE from the folder it runs in as the show does, moves as
// many screen bytes as that show moves, a screen of 64,000 at a time between two screens, and
// ends.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// The screen bytes `uvra --headless --seed 3` moves, as its machine charges them
// (pc::Machine::chargeTransfer), counted once by adding up every transfer over that run:
// 73,316,000 bytes in 21,146 transfers that touch video memory and 66,944,000 in 2,089 between
// screens in system memory.
constexpr size_t kScreenBytesMoved = 73'316'000 + 66'944'000;
constexpr size_t kScreenBytes = 64'000;
constexpr size_t kReadAtOnce = 4'096;

unsigned char screens[2][kScreenBytes];

}  // namespace

int main() {
  const int store = ::open("UVRA.EXE", O_RDONLY | O_CLOEXEC);
  if (store < 0) {
    std::fputs("bench_static_copy: no UVRA.EXE in this folder\n", stderr);
    return 1;
  }
  // The store, block by block, into the first screen and over it again.
  size_t filled = 0;
  unsigned char block[kReadAtOnce];
  for (ssize_t got; (got = ::read(store, block, sizeof block)) > 0;) {
    const size_t n = std::min(static_cast<size_t>(got), kScreenBytes - filled);
    std::memcpy(screens[0] + filled, block, n);
    filled = (filled + n) % kScreenBytes;
  }
  ::close(store);
  size_t from = 0;
  for (size_t moved = 0; moved < kScreenBytesMoved;) {
    const size_t n = std::min(kScreenBytes, kScreenBytesMoved - moved);
    std::memcpy(screens[1 - from], screens[from], n);
    // Each move is made: the compiler may not fold one into the next.
    asm volatile("" : : "r"(screens) : "memory");
    moved += n;
    from = 1 - from;
  }
  return 0;
}
