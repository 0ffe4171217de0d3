/*
 * Maps machine time to host time through one origin, which dueMs sets and machineTimeAt only
 * reads.
 */
#include "host/shared/refresh_pacing.h"

#include <cmath>

namespace host {

double RefreshPacer::dueMs(pc::Picoseconds refreshTime, double nowMs) {
  // Whole milliseconds and the picoseconds left apart, so that the double stays exact.
  const double machineMs = static_cast<double>(refreshTime / pc::kPsPerMillisecond) +
                           static_cast<double>(refreshTime % pc::kPsPerMillisecond) /
                               static_cast<double>(pc::kPsPerMillisecond);
  // With maxLagMs_ 100, origin 1000 and machineMs 50, a call at 1200 is 150 late: the origin
  // becomes 1150 and the result 1200.
  if (!originMs_ || nowMs - (*originMs_ + machineMs) > maxLagMs_) originMs_ = nowMs - machineMs;
  return *originMs_ + machineMs;
}

pc::Picoseconds RefreshPacer::machineTimeAt(double ms) const {
  if (!originMs_ || ms <= *originMs_) return 0;
  return static_cast<pc::Picoseconds>(
      std::llround((ms - *originMs_) * static_cast<double>(pc::kPsPerMillisecond)));
}

}  // namespace host
