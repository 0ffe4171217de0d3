/*
 * Turns a refresh's machine time into the host time it is due, counted from an epoch that the
 * first call sets and a long lag moves.
 */
#include "host/window_pacing.h"

namespace host {
namespace {

using Picos = std::chrono::duration<int64_t, std::pico>;

RealTimePacer::Clock::duration hostDuration(pc::Picoseconds ps) {
  return std::chrono::duration_cast<RealTimePacer::Clock::duration>(
      Picos(static_cast<int64_t>(ps)));
}

}  // namespace

RealTimePacer::Clock::time_point RealTimePacer::dueTime(pc::Picoseconds refreshTime,
                                                        Clock::time_point now) {
  if (!epoch_ || now - (*epoch_ + hostDuration(refreshTime)) > hostDuration(kMaxLagPs)) {
    // Setting the epoch back by refreshTime makes this refresh due exactly now.
    epoch_ = now - hostDuration(refreshTime);
  }
  return *epoch_ + hostDuration(refreshTime);
}

}  // namespace host
