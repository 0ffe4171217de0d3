#include "host/shared/display_sampler.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace host {
namespace {

// Pictures let go of and kept for the next refreshes: enough for a blend's steady turnover.
constexpr size_t kSpares = 2;

}  // namespace

pc::Frame HeldRefresh::frame() const {
  return {number, start, mode, pixels, dac};
}

uint32_t Sample::weightIn(pc::Picoseconds time, pc::Picoseconds interval, uint32_t whole) {
  return static_cast<uint32_t>((time * whole + interval / 2) / interval);
}

std::vector<uint32_t> Sample::weightsIn(uint32_t whole) const {
  std::vector<uint32_t> weights;
  uint64_t given = 0;
  for (size_t i = 0; i < shares.size(); ++i) {
    const uint64_t weight = i + 1 == shares.size() || interval == 0
                                ? whole - given
                                : weightIn(shares[i].time, interval, whole);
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
  held_.push_back({single.number, single.time, std::move(held)});
  pictured_.insert(single.number);
}

pc::Picoseconds DisplaySampler::knownUntil() const {
  return held_.empty() ? 0 : held_.back().end();
}

Sample DisplaySampler::sample(pc::Picoseconds previous, pc::Picoseconds at) const {
  auto standing = std::find_if(held_.rbegin(), held_.rend(),
                               [at](const Held& held) { return held.start <= at; });
  if (standing == held_.rend()) throw std::logic_error("a vblank before the refreshes held");
  Sample sample;
  sample.refresh = standing->number;
  if (rule_ == Sampling::Latest) return sample;
  if (previous >= at) {
    sample.shares.push_back({sample.refresh, 0});
    return sample;
  }
  sample.interval = at - previous;
  pc::Picoseconds largest = 0;
  for (const Held& held : held_) {
    const pc::Picoseconds from = std::max(held.start, previous);
    const pc::Picoseconds to = std::min(held.end(), at);
    if (from >= to) continue;
    sample.shares.push_back({held.number, to - from});
    if (to - from >= largest) {
      largest = to - from;
      sample.refresh = held.number;
    }
  }
  return sample;
}

std::deque<DisplaySampler::Held>::const_iterator DisplaySampler::find(uint64_t number) const {
  const auto found = std::lower_bound(held_.begin(), held_.end(), number,
                                      [](const Held& held, uint64_t n) { return held.number < n; });
  return found != held_.end() && found->number == number ? found : held_.end();
}

const HeldRefresh& DisplaySampler::refresh(uint64_t number) const {
  if (const auto found = find(number); found != held_.end() && found->picture) {
    return *found->picture;
  }
  throw std::logic_error("refresh " + std::to_string(number) + " is no longer held");
}

void DisplaySampler::forgetBefore(pc::Picoseconds t) {
  while (held_.size() > 1 && held_.front().end() <= t) {
    keepSpare(std::move(held_.front().picture));
    held_.pop_front();
  }
}

void DisplaySampler::letGoOfPicture(uint64_t number) {
  if (const auto found = find(number); found != held_.end()) {
    keepSpare(std::move(held_[static_cast<size_t>(found - held_.begin())].picture));
  }
}

void DisplaySampler::keepOnly(const std::vector<uint64_t>& numbers) {
  for (auto it = held_.begin(); it != held_.end() && std::next(it) != held_.end();) {
    if (std::find(numbers.begin(), numbers.end(), it->number) == numbers.end()) {
      keepSpare(std::move(it->picture));
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
}

std::optional<uint64_t> DisplaySampler::standingAt(pc::Picoseconds t) const {
  const auto standing =
      std::find_if(held_.rbegin(), held_.rend(), [t](const Held& held) { return held.start <= t; });
  if (standing == held_.rend()) return std::nullopt;
  return standing->number;
}

std::vector<uint64_t> DisplaySampler::pictures() const {
  return {pictured_.begin(), pictured_.end()};
}

std::vector<Share> DisplaySampler::sharesAfter(uint64_t after, pc::Picoseconds previous,
                                               pc::Picoseconds at) const {
  std::vector<Share> shares;
  // From the last refresh that starts before at, back to the first that ends after previous.
  const auto past = std::partition_point(held_.begin(), held_.end(),
                                         [at](const Held& held) { return held.start < at; });
  for (auto held = std::make_reverse_iterator(past);
       held != held_.rend() && held->number > after && held->end() > previous; ++held) {
    const pc::Picoseconds from = std::max(held->start, previous);
    const pc::Picoseconds to = std::min(held->end(), at);
    if (from < to) shares.push_back({held->number, to - from});
  }
  std::reverse(shares.begin(), shares.end());
  return shares;
}

void DisplaySampler::keepSpare(std::unique_ptr<HeldRefresh> picture) {
  if (!picture) return;
  pictured_.erase(picture->number);
  if (spare_.size() < kSpares) spare_.push_back(std::move(picture));
}

PacedDisplay::PacedDisplay(FrameRate rate, Sampling rule, Sink sink, pc::Picoseconds from,
                           std::optional<pc::Picoseconds> to, bool wholeFrames)
    : rate_(rate),
      sampler_(rule),
      sink_(std::move(sink)),
      from_(from),
      to_(to),
      wholeFrames_(wholeFrames) {}

pc::Picoseconds PacedDisplay::vblankAt(uint64_t n) const {
  return *origin_ + rate_.frameTime(n);
}

pc::Picoseconds PacedDisplay::previousOf(uint64_t n) const {
  if (n > 0) return vblankAt(n - 1);
  const pc::Picoseconds origin = *origin_;
  return std::max(sampler_.firstStart(), origin - std::min(origin, rate_.frameTime(1)));
}

void PacedDisplay::refresh(const pc::Frame& frame) {
  sampler_.add(frame);
  if (!origin_) origin_ = std::max(from_, frame.time);
  const pc::Picoseconds origin = *origin_;
  const pc::Picoseconds known = to_ ? std::min(sampler_.knownUntil(), *to_) : sampler_.knownUntil();
  const uint64_t settled = known <= origin ? 0
                           : wholeFrames_  ? rate_.wholeFramesIn(known - origin)
                                           : rate_.framesIn(known - origin);
  for (; next_ < settled; ++next_) {
    const pc::Picoseconds at = vblankAt(next_);
    Sample sample = sampler_.sample(previousOf(next_), at);
    if (const auto pending = pending_.find(next_); pending != pending_.end()) {
      sample.folded = std::min(pending->second.folded, sample.shares.size());
      pending_.erase(pending);
    }
    sink_(next_, at, sample, sampler_);
  }
  letGoOfThePast();
}

void PacedDisplay::letGoOfThePast() {
  const pc::Picoseconds known = sampler_.knownUntil();
  if (sampler_.rule() == Sampling::Latest) {
    // A vblank shows the refresh standing at it: those of the vblanks still to come (one is told
    // a little after its time, once the show has gone far enough to count it) and the latest,
    // which may stand at the next.
    std::vector<uint64_t> standing;
    for (uint64_t n = next_; vblankAt(n) < known; ++n) {
      if (const std::optional<uint64_t> number = sampler_.standingAt(vblankAt(n))) {
        standing.push_back(*number);
      }
    }
    sampler_.keepOnly(standing);
    return;
  }
  sampler_.forgetBefore(previousOf(next_));
  // Each vblank still to come whose interval has begun folds the refreshes that ended within
  // it, before its end: their shares are settled and none is its last.
  std::vector<uint64_t> needed;
  for (uint64_t n = next_; previousOf(n) < known; ++n) {
    Pending& pending = pending_[n];
    const pc::Picoseconds previous = previousOf(n);
    const pc::Picoseconds at = vblankAt(n);
    for (const Share& share :
         sampler_.sharesAfter(pending.lastFolded.value_or(0), previous, std::min(at, known))) {
      const pc::Picoseconds end = pc::refreshStart(share.refresh + 1);
      if (share.time == 0 || end >= at || end <= previous) continue;
      if (pending.lastFolded && share.refresh <= *pending.lastFolded) continue;
      if (fold_) fold_(n, sampler_.refresh(share.refresh), share.time, at - previous);
      ++pending.folded;
      pending.lastFolded = share.refresh;
      // The largest share may be the one the vblank shows (the later one on a tie).
      if (!pending.largestFolded || share.time >= pending.largestFolded->time) {
        pending.largestFolded = share;
      }
    }
    if (pending.largestFolded) needed.push_back(pending.largestFolded->refresh);
    // Its last share: the refresh standing at its time, settled once the show has passed it.
    if (!pending.last && at < known) pending.last = sampler_.standingAt(at);
    if (pending.last) needed.push_back(*pending.last);  // else the latest, which is kept
  }
  const std::vector<uint64_t> held = sampler_.pictures();
  for (const uint64_t number : held) {
    if (number != held.back() && std::find(needed.begin(), needed.end(), number) == needed.end()) {
      sampler_.letGoOfPicture(number);
    }
  }
}

}  // namespace host
