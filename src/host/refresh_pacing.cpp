#include "host/refresh_pacing.h"

namespace host {

double RefreshPacer::dueMs(pc::Picoseconds refreshTime, double nowMs) {
  // Whole milliseconds and the picoseconds left apart, so that the double stays exact.
  const double machineMs = static_cast<double>(refreshTime / pc::kPsPerMillisecond) +
                           static_cast<double>(refreshTime % pc::kPsPerMillisecond) /
                               static_cast<double>(pc::kPsPerMillisecond);
  if (!originMs_ || nowMs - (*originMs_ + machineMs) > maxLagMs_) originMs_ = nowMs - machineMs;
  return *originMs_ + machineMs;
}

}  // namespace host
