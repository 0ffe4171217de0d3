// What a display shows at each of its vblanks, given the machine's refreshes on the machine clock.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "host/shared/colour.h"
#include "host/shared/frame_rate.h"
#include "pc/display_end.h"

namespace host {

// How a vblank chooses its picture.
enum class Sampling {
  // The latest refresh that started at or before the vblank. On a display of the refresh's rate
  // or more this holds each refresh for a whole number of vblanks and skips none; below it, the
  // refreshes left out are spread as evenly as the two rates allow.
  Latest,
  // The mix, by time, of the refreshes that stood on the machine's display during the interval
  // from the display's previous vblank to this one.
  Blend,
};

// One refresh's part of a vblank interval.
struct Share {
  uint64_t refresh = 0;      // its number
  pc::Picoseconds time = 0;  // how long of the interval it stood
};

// What one vblank shows.
struct Sample {
  // The refresh shown; in a blend, the one with the largest share (the later one on a tie).
  uint64_t refresh = 0;
  // In a blend, the refreshes of the interval in order, their times adding up to interval; an
  // empty interval (the first vblank) is the standing refresh's alone. Empty when picking.
  std::vector<Share> shares;
  pc::Picoseconds interval = 0;
  // In a blend at a display's own pace, the first `folded` shares were handed over as they
  // settled (PacedDisplay's Fold) and their pictures let go of, but the largest; the rest are
  // still held.
  size_t folded = 0;

  // A share's weight, a fraction of 1.
  [[nodiscard]] double weight(const Share& share) const {
    return interval == 0 ? 1.0 : static_cast<double>(share.time) / static_cast<double>(interval);
  }
  // The shares' weights in whole's, each rounded and the last taking what is left, so that they
  // add up to exactly whole.
  [[nodiscard]] std::vector<uint32_t> weightsIn(uint32_t whole) const;
  // The rounded weight in whole's of a share that is not the interval's last.
  [[nodiscard]] static uint32_t weightIn(pc::Picoseconds time, pc::Picoseconds interval,
                                         uint32_t whole);
};

// A refresh held for the vblanks still to come: its pixels and DAC taken together.
struct HeldRefresh {
  uint64_t number = 0;
  pc::Picoseconds start = 0;
  pc::VideoMode mode = pc::VideoMode::Text80x25;
  std::array<uint8_t, pc::kVideoBytes> pixels{};
  std::array<uint8_t, 768> dac{};

  // The refresh as the PC handed it over, as every recording takes one.
  [[nodiscard]] pc::Frame frame() const;
  [[nodiscard]] pc::Picoseconds end() const { return pc::refreshStart(number + 1); }
};

// The one place that decides which refresh a display shows: the window at its real vblanks, a
// simulated display, and every recording at its frame times all ask it. Refreshes are handed to it
// in order as the machine makes them; it keeps the pictures of those a vblank may still need.
class DisplaySampler {
 public:
  explicit DisplaySampler(Sampling rule) : rule_(rule) {}

  [[nodiscard]] Sampling rule() const { return rule_; }
  // Takes a copy of the refresh, the next after the last one handed over.
  void add(const pc::Frame& frame);
  // When the first refresh handed over started.
  [[nodiscard]] pc::Picoseconds firstStart() const { return firstStart_; }
  // When the latest refresh handed over ends: what the sampler knows reaches up to there.
  [[nodiscard]] pc::Picoseconds knownUntil() const;

  // What a vblank at time at shows, the display's previous vblank having been at previous (at or
  // before at; a blend mixes what stood between). Both lie within the refreshes still held, at
  // or after the first refresh's start, and at before knownUntil().
  [[nodiscard]] Sample sample(pc::Picoseconds previous, pc::Picoseconds at) const;
  // A refresh whose picture is still held.
  [[nodiscard]] const HeldRefresh& refresh(uint64_t number) const;
  // Lets go of the refreshes that ended at or before t, always keeping the latest.
  void forgetBefore(pc::Picoseconds t);
  // Lets go of a refresh's picture but keeps its times, so that samples still count its share.
  void letGoOfPicture(uint64_t number);
  // Lets go wholly of every refresh but those numbered and the latest.
  void keepOnly(const std::vector<uint64_t>& numbers);
  // The refresh standing at t: the latest that started at or before it.
  [[nodiscard]] std::optional<uint64_t> standingAt(pc::Picoseconds t) const;
  // Numbers of the refreshes whose pictures are held.
  [[nodiscard]] std::vector<uint64_t> pictures() const;
  // The refreshes held, whether with their pictures or by their times only.
  [[nodiscard]] size_t heldRefreshes() const { return held_.size(); }
  [[nodiscard]] size_t heldPictures() const { return pictured_.size(); }
  // The shares of the interval from previous to at of the refreshes numbered after `after`.
  [[nodiscard]] std::vector<Share> sharesAfter(uint64_t after, pc::Picoseconds previous,
                                               pc::Picoseconds at) const;

 private:
  // A refresh handed over: its times, and its picture while a vblank may still show it.
  struct Held {
    uint64_t number = 0;
    pc::Picoseconds start = 0;
    std::unique_ptr<HeldRefresh> picture;
    [[nodiscard]] pc::Picoseconds end() const { return pc::refreshStart(number + 1); }
  };
  void keepSpare(std::unique_ptr<HeldRefresh> picture);
  [[nodiscard]] std::deque<Held>::const_iterator find(uint64_t number) const;

  Sampling rule_;
  pc::Picoseconds firstStart_ = 0;
  std::deque<Held> held_;
  std::set<uint64_t> pictured_;                      // the refreshes whose pictures are held
  std::vector<std::unique_ptr<HeldRefresh>> spare_;  // let go of, kept for the next refreshes
  IndexedPicture oneDac_;                            // a refresh of several DACs, through one
};

// A display whose vblanks come at a fixed rate, from its first refresh (or a later starting time)
// on: a display end that tells, for each vblank, what it shows, as soon as the refreshes handed
// over settle it. With an end time, the vblanks stop there. A recording of T seconds has
// round(T x rate) vblanks, or with whole frames only those that end within it.
class PacedDisplay final : public pc::DisplayEnd {
 public:
  // Called for vblank number `vblank` (0 first) at machine time at, with the sampler that holds
  // the refreshes it shows.
  using Sink = std::function<void(uint64_t vblank, pc::Picoseconds at, const Sample& sample,
                                  const DisplaySampler& sampler)>;
  // In a blend, called for each refresh whose share of a vblank still to come is settled and is
  // not its last, with the vblank's number, that share's time and the interval's, as soon as the
  // refresh has ended: a display that mixes adds it to that vblank's running sum, and the
  // refresh's picture is let go of (but for the largest share's), so that however slow the
  // display, it holds no more than the refreshes a vblank still shows whole. The vblank's Sample
  // then counts these shares as folded.
  using Fold = std::function<void(uint64_t vblank, const HeldRefresh& refresh, pc::Picoseconds time,
                                  pc::Picoseconds interval)>;

  PacedDisplay(FrameRate rate, Sampling rule, Sink sink, pc::Picoseconds from = 0,
               std::optional<pc::Picoseconds> to = std::nullopt, bool wholeFrames = false);
  void setFold(Fold fold) { fold_ = std::move(fold); }
  void refresh(const pc::Frame& frame) override;
  [[nodiscard]] const DisplaySampler& sampler() const { return sampler_; }

  // The machine time of vblank 0, once the first refresh has come.
  [[nodiscard]] std::optional<pc::Picoseconds> origin() const { return origin_; }

 private:
  FrameRate rate_;
  DisplaySampler sampler_;
  Sink sink_;
  pc::Picoseconds from_;
  std::optional<pc::Picoseconds> to_;
  std::optional<pc::Picoseconds> origin_;
  // The machine times of vblank n and of the one before it (for vblank 0, a period back, but not
  // before the first refresh).
  [[nodiscard]] pc::Picoseconds vblankAt(uint64_t n) const;
  [[nodiscard]] pc::Picoseconds previousOf(uint64_t n) const;
  // Lets go of what the vblanks still to come no longer need; in a blend, folds the shares
  // settled.
  void letGoOfThePast();

  // A vblank still to come whose interval has begun: what of it is folded.
  struct Pending {
    size_t folded = 0;
    std::optional<uint64_t> lastFolded;
    std::optional<Share> largestFolded;  // its picture is kept: the vblank may show it
    std::optional<uint64_t> last;        // its last share's refresh, once the show passed it
  };

  bool wholeFrames_;
  Fold fold_;
  uint64_t next_ = 0;                    // the next vblank to tell
  std::map<uint64_t, Pending> pending_;  // by vblank, from next_ on
};

}  // namespace host
