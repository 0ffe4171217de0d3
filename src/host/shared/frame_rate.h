// A rate of frames or vblanks on the machine clock, exact as a fraction of whole numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/display_timing.h"

namespace host {

// numerator / denominator frames a second, kept in lowest terms.
struct FrameRate {
  uint64_t numerator = 0;
  uint64_t denominator = 1;

  // When frame k comes, counted from frame 0: k / rate rounded up to the picosecond, so that a
  // rate equal to the refresh's lands on each refresh's start and never a picosecond before it.
  [[nodiscard]] pc::Picoseconds frameTime(uint64_t k) const;
  // The frames of a recording that lasts span: span x rate, rounded to the nearest (a half up).
  [[nodiscard]] uint64_t framesIn(pc::Picoseconds span) const;
  // The frames that end within span: span x rate, rounded down.
  [[nodiscard]] uint64_t wholeFramesIn(pc::Picoseconds span) const;
  // Whether a display at this rate shows every refresh: whether it is at least the refresh's rate.
  [[nodiscard]] bool atLeastRefreshRate() const;
  // As ffmpeg takes a frame rate: "numerator/denominator".
  [[nodiscard]] std::string fraction() const;

  friend bool operator==(const FrameRate&, const FrameRate&) = default;
};

// The machine's refresh rate, 25,175,000 / 359,200 = 125,875 / 1,796 (70.086) a second.
[[nodiscard]] FrameRate refreshRate();

// The highest rate a rate may be: a vblank at least every millisecond.
inline constexpr uint64_t kMaxFrameRateHz = 1'000;

// A rate as a user writes it: a decimal ("60", "59.94", "70.086") or a fraction
// ("60000/1001"), above 0 and at most kMaxFrameRateHz. The broadcast rates 23.976, 29.97, 59.94
// and 119.88 are, as every video tool means them, 24, 30, 60 and 120 times 1000/1001. Nothing
// when the text is none of these.
[[nodiscard]] std::optional<FrameRate> parseFrameRate(std::string_view text);

}  // namespace host
