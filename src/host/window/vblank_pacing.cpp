#include "host/window/vblank_pacing.h"

#include <algorithm>
#include <cmath>

namespace host {

VblankPacing::VblankPacing(PresentTarget& target, double vblankPeriodMs, Sampling rule)
    : target_(target), vblankPeriodMs_(vblankPeriodMs), sampler_(rule) {}

void VblankPacing::setVblankPeriod(double vblankPeriodMs) {
  vblankPeriodMs_ = vblankPeriodMs;
  lastVblankMs_.reset();  // the next present finds the new display's phase
  lastVblankAt_.reset();
}

void VblankPacing::rebase() {
  pacer_.restart();
  lastVblankAt_.reset();
  lastShown_.reset();
  rebased_ = true;
}

void VblankPacing::refresh(const pc::Frame& frame, bool show) {
  if (rebased_) {
    // Nothing held before the jump is shown again (a seek back numbers the refreshes afresh); the
    // drift goes on from where it stood, the time stood still left out.
    rebased_ = false;
    sampler_ = DisplaySampler(sampler_.rule());
    const double realMs = target_.nowMs();
    firstDueMs_ = realMs - figures_.driftMs;
    firstStart_ = frame.time;
  }
  sampler_.add(frame);
  const double dueMs = pacer_.dueMs(frame.time, target_.nowMs());
  if (!started_) {
    started_ = true;
    firstDueMs_ = dueMs;
    firstStart_ = frame.time;
  }
  target_.sleepUntilMs(dueMs);
  noteDrift(frame.time);
  if (!show) {
    lastShown_.reset();  // what can't be seen isn't skipped
    lastVblankAt_.reset();
    sampler_.forgetBefore(frame.time);
    return;
  }
  if (vblankPeriodMs_ <= 0) {
    // No vblank to wait for: the refresh's own start stands in for one, so it is shown whole.
    lastVblankAt_.reset();
    presentAt(frame.time);
    sampler_.forgetBefore(frame.time);
    return;
  }
  // Every vblank from now until the next refresh is due shows what the sampler answers for its
  // moment: none when the display is slower and no vblank falls between, whole vblanks each when
  // it is faster. The first present after the display changed learns when its vblanks come.
  const pc::Picoseconds known = sampler_.knownUntil();
  while (true) {
    if (!lastVblankMs_) {
      const pc::Picoseconds now = pacer_.machineTimeAt(target_.nowMs());
      const double returnedMs = presentAt(std::clamp(now, frame.time, known - 1));
      lastVblankAt_ = std::max(*lastVblankAt_, pacer_.machineTimeAt(returnedMs));
      continue;
    }
    const pc::Picoseconds at = std::max(frame.time, pacer_.machineTimeAt(nextVblankMs()));
    if (at >= known) break;
    presentAt(at);
  }
  sampler_.forgetBefore(lastVblankAt_.value_or(frame.time));
}

double VblankPacing::presentAt(pc::Picoseconds at) {
  const pc::Picoseconds previous = std::min(lastVblankAt_.value_or(at), at);
  const Sample sample = sampler_.sample(previous, at);
  target_.present(sample, sampler_);
  const double returnedMs = target_.nowMs();
  if (vblankPeriodMs_ > 0) lastVblankMs_ = returnedMs;
  lastVblankAt_ = at;
  const pc::Picoseconds shownAt = std::max(at, pacer_.machineTimeAt(returnedMs));
  if (sample.shares.empty()) {
    noteShown(sample.refresh, shownAt);
  } else {
    for (const Share& share : sample.shares) noteShown(share.refresh, shownAt);
  }
  return returnedMs;
}

double VblankPacing::nextVblankMs() const {
  // The first vblank after now, from the last one seen (the window may not have presented since).
  const double sinceMs = target_.nowMs() - *lastVblankMs_;
  const double periods = std::max(1.0, std::ceil(sinceMs / vblankPeriodMs_));
  return *lastVblankMs_ + periods * vblankPeriodMs_;
}

void VblankPacing::noteDrift(pc::Picoseconds start) {
  const double realMs = target_.nowMs() - firstDueMs_;
  const double machineMs = static_cast<double>(start - firstStart_) / 1e9;
  figures_.driftMs = realMs - machineMs;
  figures_.worstDriftMs = std::max(figures_.worstDriftMs, std::abs(figures_.driftMs));
}

void VblankPacing::noteShown(uint64_t refresh, pc::Picoseconds shownAt) {
  if (lastShown_ && refresh <= *lastShown_) return;
  if (lastShown_) figures_.skipped += refresh - *lastShown_ - 1;
  lastShown_ = refresh;
  // On a display with vblanks a refresh waits for the next one, up to a whole period.
  const double allowedMs = vblankPeriodMs_ > 0 ? vblankPeriodMs_ : kRefreshMs;
  const double waitedMs = static_cast<double>(shownAt - sampler_.refresh(refresh).start) / 1e9;
  if (waitedMs >= allowedMs) ++figures_.late;
}

}  // namespace host
