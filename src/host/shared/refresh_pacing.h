// Holds the machine clock to real time: when each refresh of the emulated display is due, on a
// host clock read in milliseconds (the browser's, or the window's steady clock).
#pragma once

#include <optional>

#include "pc/display_timing.h"

namespace host {

class RefreshPacer {
 public:
  // A host late by more than maxLagMs stops the machine clock for the time lost rather than
  // catching up, so that a stall (a dragged window, a hidden page, a suspended process) doesn't
  // make the show race afterwards.
  explicit RefreshPacer(double maxLagMs) : maxLagMs_(maxLagMs) {}

  // The host's time (in ms) at which the refresh that started at machine time refreshTime is
  // due, the host's clock reading nowMs. The first refresh asked about is due now; from then on
  // machine time and host time run at the same rate from that one origin, so no drift adds up.
  // The answer lies in the past by at most the lag allowed (show it at once); a refresh later than
  // that moves the origin, and is due now.
  [[nodiscard]] double dueMs(pc::Picoseconds refreshTime, double nowMs);
  // The machine time that the host's time ms stands for, from the origin the last refresh was
  // paced by (0 before the first, and for a time before the origin): where a display's vblank,
  // seen on the host's clock, falls among the refreshes.
  [[nodiscard]] pc::Picoseconds machineTimeAt(double ms) const;
  // Forgets the origin: the next refresh asked about is due at once, and the clocks run together
  // from there (after a pause, or a seek that ran the machine on without pacing).
  void restart() { originMs_.reset(); }

 private:
  double maxLagMs_;
  std::optional<double> originMs_;  // the host's time of machine time 0
};

}  // namespace host
