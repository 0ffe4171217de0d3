// The VGA's 320x200 refresh on the machine clock: 25.175 MHz dot clock, 800 x 449 dots a frame.
#pragma once

#include <cstdint>

namespace pc {

// The machine clock counts picoseconds from power-on; 64 bits last for more than 200 days.
using Picoseconds = uint64_t;

inline constexpr Picoseconds kPsPerMicrosecond = 1'000'000;
inline constexpr Picoseconds kPsPerMillisecond = 1'000'000'000;
inline constexpr Picoseconds kPsPerSecond = 1'000'000'000'000;

// One refresh lasts 800 x 449 / 25,175,000 s = 14,368,000,000,000 / 1,007 ps (70.086 Hz).
inline constexpr uint64_t kRefreshNumeratorPs = 14'368'000'000'000;
inline constexpr uint64_t kRefreshDenominator = 1'007;

// The vertical retrace starts each refresh and lasts 64 microseconds.
inline constexpr Picoseconds kRetraceLengthPs = 64 * kPsPerMicrosecond;

// When refresh number k starts; refresh 0 starts at power-on. Exact (rounded down to the
// picosecond), so no drift accumulates. Every 1,007 refreshes take a whole number of picoseconds,
// which keeps the products within 64 bits.
[[nodiscard]] constexpr Picoseconds refreshStart(uint64_t k) {
  return k / kRefreshDenominator * kRefreshNumeratorPs +
         k % kRefreshDenominator * kRefreshNumeratorPs / kRefreshDenominator;
}

// The number of the refresh under way at time t.
[[nodiscard]] constexpr uint64_t refreshAt(Picoseconds t) {
  uint64_t k = t / kRefreshNumeratorPs * kRefreshDenominator +
               t % kRefreshNumeratorPs * kRefreshDenominator / kRefreshNumeratorPs;
  while (k > 0 && refreshStart(k) > t) --k;
  while (refreshStart(k + 1) <= t) ++k;
  return k;
}

}  // namespace pc
