// A screen of the fuzzers' own in the emulated PC's free memory, between guard bytes. The
// sanitizers see the PC's whole address space as one block, so a write that leaves the screen
// shows only in the guards.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "pc/machine.h"
#include "video/screens.h"

namespace fuzzing {

// Well away from the heap at 0800h, which holds a record's packed block of up to 64 KiB.
inline constexpr uvra::Screen kScreen{0x4000};
inline constexpr uint32_t kGuardBytes = 65'536;
inline constexpr uint8_t kGuard = 0xA5;

// The guard in front of the screen; the screen and the guard behind it follow.
inline uint8_t* guardedArea(pc::Machine& machine) {
  return machine.memory().at(kScreen.segment, 0) - kGuardBytes;
}

// Fills the guards; the screen gets background.
inline void prepareScreen(pc::Machine& machine, uint8_t background) {
  uint8_t* area = guardedArea(machine);
  std::memset(area, kGuard, kGuardBytes);
  std::memset(area + kGuardBytes, background, uvra::kScreenBytes);
  std::memset(area + kGuardBytes + uvra::kScreenBytes, kGuard, kGuardBytes);
}

// Whether every guard byte is as prepareScreen left it. One memcmp a guard, as a loop of byte
// compares would each be traced for the fuzzer and cost more than the input's own work.
[[nodiscard]] inline bool guardsIntact(pc::Machine& machine) {
  static const std::array<uint8_t, kGuardBytes> intact = [] {
    std::array<uint8_t, kGuardBytes> bytes;
    bytes.fill(kGuard);
    return bytes;
  }();
  const uint8_t* area = guardedArea(machine);
  return std::memcmp(area, intact.data(), kGuardBytes) == 0 &&
         std::memcmp(area + kGuardBytes + uvra::kScreenBytes, intact.data(), kGuardBytes) == 0;
}

}  // namespace fuzzing
