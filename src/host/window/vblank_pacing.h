// When the window presents, and what: on each vblank of a display whose presents wait for it, what
// the display sampler answers for that vblank's moment on the machine clock; where they don't (or
// the display's rate is unknown), each refresh at its own moment. Either way the machine clock
// stays tied to the host's real time, never to the count of vblanks.
#pragma once

#include <cstdint>
#include <optional>

#include "host/shared/display_sampler.h"
#include "host/shared/refresh_pacing.h"
#include "pc/display_end.h"
#include "pc/display_timing.h"

namespace host {

// What the pacing drives: the host's clock and the window's presents.
class PresentTarget {
 public:
  virtual ~PresentTarget() = default;
  [[nodiscard]] virtual double nowMs() = 0;
  virtual void sleepUntilMs(double ms) = 0;
  // Shows what the sampler answered for a vblank, the refreshes it names held by sampler; on a
  // display with vsync, returns at the vblank that shows it.
  virtual void present(const Sample& sample, const DisplaySampler& sampler) = 0;
};

// The window's figures, as --stats tells them, from what the sampler answered.
struct PresentFigures {
  uint64_t skipped = 0;  // refreshes never presented (on a display slower than the machine's)
  uint64_t late = 0;  // refreshes first shown a whole vblank (or refresh) or more after their time
  // How far the machine clock has fallen behind real time since the first refresh: at the last
  // refresh, and the most it ever was.
  double driftMs = 0;
  double worstDriftMs = 0;
};

class VblankPacing {
 public:
  // Presents in target on vblanks vblankPeriodMs apart, each what a sampler of rule shows then,
  // or, with 0, each refresh at its own moment, whole.
  VblankPacing(PresentTarget& target, double vblankPeriodMs, Sampling rule = Sampling::Latest);

  // The display changed (another screen, vsync refused): presents from now on as the constructor
  // says.
  void setVblankPeriod(double vblankPeriodMs);
  [[nodiscard]] double vblankPeriodMs() const { return vblankPeriodMs_; }
  [[nodiscard]] Sampling rule() const { return sampler_.rule(); }

  // The refresh has begun: hands it to the sampler, waits until it is due, then presents at each
  // vblank that comes before the next refresh is due, or, without vblanks, once. Only waits when
  // show is false (nothing can be seen).
  void refresh(const pc::Frame& frame, bool show = true);

  // The machine clock stood still (a pause) or jumped (a seek): the next refresh is due at once,
  // and the clocks run together from there; the drift is measured from it, the figures kept.
  void rebase();

  [[nodiscard]] const PresentFigures& figures() const { return figures_; }

 private:
  [[nodiscard]] double nextVblankMs() const;
  // Presents what the sampler shows at machine time at, its interval reaching back to the last
  // vblank's; returns the host's time the present returned at.
  double presentAt(pc::Picoseconds at);
  void noteDrift(pc::Picoseconds start);
  void noteShown(uint64_t refresh, pc::Picoseconds shownAt);

  // The machine's 70.086 Hz refresh in milliseconds.
  static constexpr double kRefreshMs = static_cast<double>(pc::kRefreshNumeratorPs) /
                                       static_cast<double>(pc::kRefreshDenominator) / 1e9;

  PresentTarget& target_;
  double vblankPeriodMs_;
  DisplaySampler sampler_;
  // Two refreshes late are made good at once; a longer stall (a dragged window, a suspended
  // process) makes the machine clock wait rather than race.
  RefreshPacer pacer_{2 * kRefreshMs};
  std::optional<double> lastVblankMs_;  // when the last present returned, at a vblank
  // The machine time of the last vblank presented at: where the next one's interval begins.
  std::optional<pc::Picoseconds> lastVblankAt_;
  bool started_ = false;
  bool rebased_ = false;               // the next refresh is the first after a pause or a seek
  std::optional<uint64_t> lastShown_;  // the last refresh presented, none while unseen
  double firstDueMs_ = 0;
  pc::Picoseconds firstStart_ = 0;
  PresentFigures figures_;
};

}  // namespace host
