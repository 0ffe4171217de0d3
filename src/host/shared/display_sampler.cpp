#include "host/shared/display_sampler.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace host {

pc::Frame HeldRefresh::frame() const {
  return {number, start, mode, pixels, dac};
}

std::vector<uint32_t> Sample::weightsIn(uint32_t whole) const {
  std::vector<uint32_t> weights;
  uint64_t given = 0;
  for (size_t i = 0; i < shares.size(); ++i) {
    const uint64_t weight = i + 1 == shares.size() || interval == 0
                                ? whole - given
                                : (shares[i].time * whole + interval / 2) / interval;
    weights.push_back(static_cast<uint32_t>(weight));
    given += weight;
  }
  return weights;
}

void DisplaySampler::add(const pc::Frame& frame) {
  std::unique_ptr<HeldRefresh> held;
  if (spare_.empty()) {
    held = std::make_unique<HeldRefresh>();
  } else {
    held = std::move(spare_.back());
    spare_.pop_back();
  }
  // A refresh whose rows the beam drew with different DACs is held through one, so that every
  // display and recording fed from here shows each row in the colours it was drawn with.
  const pc::Frame single = withSingleDac(frame, oneDac_);
  held->number = single.number;
  held->start = single.time;
  held->mode = single.mode;
  std::copy(single.pixels.begin(), single.pixels.end(), held->pixels.begin());
  std::copy(single.dac.begin(), single.dac.end(), held->dac.begin());
  if (held_.empty()) firstStart_ = frame.time;
  held_.push_back(std::move(held));
}

pc::Picoseconds DisplaySampler::knownUntil() const {
  return held_.empty() ? 0 : held_.back()->end();
}

Sample DisplaySampler::sample(pc::Picoseconds previous, pc::Picoseconds at) const {
  auto standing = std::find_if(held_.rbegin(), held_.rend(),
                               [at](const auto& held) { return held->start <= at; });
  if (standing == held_.rend()) throw std::logic_error("a vblank before the refreshes held");
  Sample sample;
  sample.refresh = (*standing)->number;
  if (rule_ == Sampling::Latest) return sample;
  if (previous >= at) {
    sample.shares.push_back({sample.refresh, 0});
    return sample;
  }
  sample.interval = at - previous;
  pc::Picoseconds largest = 0;
  for (const auto& held : held_) {
    const pc::Picoseconds from = std::max(held->start, previous);
    const pc::Picoseconds to = std::min(held->end(), at);
    if (from >= to) continue;
    sample.shares.push_back({held->number, to - from});
    if (to - from >= largest) {
      largest = to - from;
      sample.refresh = held->number;
    }
  }
  return sample;
}

const HeldRefresh& DisplaySampler::refresh(uint64_t number) const {
  for (const auto& held : held_) {
    if (held->number == number) return *held;
  }
  throw std::logic_error("refresh " + std::to_string(number) + " is no longer held");
}

void DisplaySampler::forgetBefore(pc::Picoseconds t) {
  while (held_.size() > 1 && held_.front()->end() <= t) {
    spare_.push_back(std::move(held_.front()));
    held_.pop_front();
  }
}

PacedDisplay::PacedDisplay(FrameRate rate, Sampling rule, Sink sink, pc::Picoseconds from,
                           std::optional<pc::Picoseconds> to, bool wholeFrames)
    : rate_(rate),
      sampler_(rule),
      sink_(std::move(sink)),
      from_(from),
      to_(to),
      wholeFrames_(wholeFrames) {}

void PacedDisplay::refresh(const pc::Frame& frame) {
  sampler_.add(frame);
  if (!origin_) origin_ = std::max(from_, frame.time);
  const pc::Picoseconds origin = *origin_;
  const pc::Picoseconds period = rate_.frameTime(1);
  const pc::Picoseconds known = to_ ? std::min(sampler_.knownUntil(), *to_) : sampler_.knownUntil();
  if (known <= origin) {
    // Before the first vblank: keep what its interval covers.
    sampler_.forgetBefore(origin - std::min(origin, period));
    return;
  }
  const uint64_t settled =
      wholeFrames_ ? rate_.wholeFramesIn(known - origin) : rate_.framesIn(known - origin);
  for (; next_ < settled; ++next_) {
    const pc::Picoseconds at = origin + rate_.frameTime(next_);
    // The first vblank's interval reaches back a period, but not before the first refresh.
    const pc::Picoseconds previous =
        next_ > 0 ? origin + rate_.frameTime(next_ - 1)
                  : std::max(sampler_.firstStart(), origin - std::min(origin, period));
    sink_(next_, at, sampler_.sample(previous, at), sampler_);
  }
  if (next_ > 0) sampler_.forgetBefore(origin + rate_.frameTime(next_ - 1));
}

}  // namespace host
