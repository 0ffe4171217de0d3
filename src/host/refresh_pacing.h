// Holds the machine clock to real time in a host that reads its clock in milliseconds, as a
// browser does: when each refresh of the emulated display is due.
#pragma once

#include <optional>

#include "pc/display_timing.h"

namespace host {

class RefreshPacer {
 public:
  // A host late by more than this stops the machine clock for the time lost rather than catching
  // up: a quarter of a second, so that the late timers a busy browser gives now and then (tens of
  // milliseconds) are made good, while a stall doesn't make the show race afterwards.
  static constexpr double kMaxLagMs = 250.0;

  // The host's time (in ms) at which the refresh that started at machine time refreshTime is
  // due, the host's clock reading nowMs. The first refresh asked about is due now; from then on
  // machine time and host time run at the same rate from that one origin, so no drift adds up.
  // The answer lies in the past by at most kMaxLagMs (show it at once); a refresh later than that
  // moves the origin, and is due now.
  [[nodiscard]] double dueMs(pc::Picoseconds refreshTime, double nowMs);

 private:
  std::optional<double> originMs_;  // the host's time of machine time 0
};

}  // namespace host
