// The show's display end in a browser: each refresh goes to the page's canvas in real time, the
// page's keys go to the PC's keyboard, and the page may end the show.
#pragma once

#include <cstdint>
#include <vector>

#include "host/refresh_pacing.h"
#include "pc/display_end.h"
#include "pc/machine.h"

namespace host {

class WebDisplay final : public pc::DisplayEnd {
 public:
  explicit WebDisplay(pc::Machine& machine) : machine_(machine) {}

  // Waits, giving the browser its turn, until the refresh is due in real time (while the page
  // is hidden the machine clock stands still), then hands its picture to the page, presses the
  // keys pressed on the page meanwhile, and ends the show with 255 if the page asked.
  void refresh(const pc::Frame& frame) override;

 private:
  void waitForRealTime(pc::Picoseconds refreshTime);
  void present(const pc::Frame& frame);
  void pressPageKeys();

  // A browser's timers come late by tens of milliseconds now and then: up to a quarter of a
  // second is made good, a longer stall (a hidden page) stops the clock.
  static constexpr double kMaxLagMs = 250.0;

  pc::Machine& machine_;
  RefreshPacer pacer_{kMaxLagMs};
  // The refresh last presented, as the page reads it; on the heap, where it never moves.
  std::vector<uint32_t> rgba_ = std::vector<uint32_t>(pc::kVideoBytes);
  // The same refresh as the PC gave it, pixels then DAC, to tell whether the next one differs.
  std::vector<uint8_t> shown_;
};

}  // namespace host
