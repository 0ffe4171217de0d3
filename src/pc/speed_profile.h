// The speed profiles of the emulated PC: each a table of costs that the machine clock charges.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pc {

// What the processor and buses of one kind of PC cost, in picoseconds and bytes per second.
struct SpeedProfile {
  std::string_view name;
  uint64_t spinPassPs;            // one pass of 255 empty loop iterations
  uint64_t videoBytesPerSecond;   // moves and fills that touch video memory
  uint64_t systemBytesPerSecond;  // moves and fills in system memory only
  uint64_t portAccessPs;          // one IN or OUT instruction
  uint64_t diskBytesPerSecond;    // a DOS file read: the disk's sustained transfer rate
  uint64_t decodeRunPs;           // the picture decoder's work for one run, beyond its pixels
  uint64_t decodePixelPs;         // the picture decoder's work for one pixel it writes
};

// Every profile the machine knows, the default first.
[[nodiscard]] std::span<const SpeedProfile> speedProfiles();

// The profile called name, or nothing when there is none.
[[nodiscard]] std::optional<SpeedProfile> findSpeedProfile(std::string_view name);

// The profile a machine gets when none is asked for.
[[nodiscard]] const SpeedProfile& defaultSpeedProfile();

}  // namespace pc
