// The VGA's 320x200 refresh on the machine clock: 25.175 MHz dot clock, 800 x 449 dots a frame.
#pragma once

#include <cstdint>

#include "pc/memory.h"

namespace pc {

// The machine clock counts picoseconds from power-on; 64 bits last for more than 200 days.
using Picoseconds = uint64_t;

inline constexpr Picoseconds kPsPerMicrosecond = 1'000'000;
inline constexpr Picoseconds kPsPerMillisecond = 1'000'000'000;
inline constexpr Picoseconds kPsPerSecond = 1'000'000'000'000;

// The mode's scan: 800 dots a line at 25,175,000 dots a second, 449 lines a refresh.
inline constexpr uint64_t kDotClockHz = 25'175'000;
inline constexpr uint64_t kDotsPerLine = 800;
inline constexpr uint64_t kRetraceLines = 2;      // the vertical retrace opens each refresh
inline constexpr uint64_t kBackPorchLines = 35;   // blank lines between the retrace and the picture
inline constexpr uint64_t kVisibleLines = 400;    // each of the 200 rows is drawn on two lines
inline constexpr uint64_t kFrontPorchLines = 12;  // blank lines after the picture
inline constexpr uint64_t kLinesPerRefresh =
    kRetraceLines + kBackPorchLines + kVisibleLines + kFrontPorchLines;
static_assert(kLinesPerRefresh == 449);
inline constexpr uint32_t kScanRows = kVideoHeight;  // the rows of the picture, each drawn twice

// Times in the scan are whole numbers of picoseconds over 1,007: 25,175,000 = 1,007 x 25,000.
inline constexpr uint64_t kRefreshDenominator = 1'007;
static_assert(kDotClockHz % kRefreshDenominator == 0);
// One line lasts 800 / 25,175,000 s = 32,000,000,000 / 1,007 ps (31.778 microseconds).
inline constexpr uint64_t kLineNumeratorPs =
    kDotsPerLine * kPsPerSecond / (kDotClockHz / kRefreshDenominator);
// One refresh lasts 449 lines = 14,368,000,000,000 / 1,007 ps (70.086 Hz).
inline constexpr uint64_t kRefreshNumeratorPs = kLinesPerRefresh * kLineNumeratorPs;
static_assert(kRefreshNumeratorPs == 14'368'000'000'000);

// The vertical retrace, as the status port reports it: its two lines (63.6 microseconds) rounded
// up to the whole microsecond this PC has always read them as.
inline constexpr Picoseconds kRetraceLengthPs = 64 * kPsPerMicrosecond;
static_assert(kRetraceLengthPs >= kRetraceLines * kLineNumeratorPs / kRefreshDenominator);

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

// When the beam draws row y (0-199) of the refresh that starts at start: the first of the row's
// two lines, after the retrace and the back porch.
[[nodiscard]] constexpr Picoseconds rowMoment(Picoseconds start, uint32_t y) {
  return start + (kRetraceLines + kBackPorchLines + 2 * uint64_t{y}) * kLineNumeratorPs /
                     kRefreshDenominator;
}

}  // namespace pc
