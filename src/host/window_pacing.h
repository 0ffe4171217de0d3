// Holds the machine clock to real time: when each refresh of the emulated display is due.
#pragma once

#include <chrono>
#include <optional>

#include "pc/display_timing.h"

namespace host {

class RealTimePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // A host late by more than this stops the machine clock for the time lost rather than catching
  // up: two refreshes, so a hiccup is made good at once while a stall (a dragged window, a
  // suspended process) doesn't make the show race afterwards.
  static constexpr pc::Picoseconds kMaxLagPs =
      2 * pc::kRefreshNumeratorPs / pc::kRefreshDenominator;

  // When the refresh that started at machine time refreshTime is to be shown, the host's clock
  // reading now: machine time and host time run at the same rate from the first refresh on, so
  // no drift adds up. The answer may lie in the past by up to kMaxLagPs (show it at once); a
  // later refresh makes the machine clock wait, and is due now.
  [[nodiscard]] Clock::time_point dueTime(pc::Picoseconds refreshTime, Clock::time_point now);

 private:
  std::optional<Clock::time_point> epoch_;  // the host's time of machine time 0
};

}  // namespace host
