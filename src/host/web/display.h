// The show's display end in a browser: each refresh goes to the page's canvas in real time, the
// page's keys go to the PC's keyboard, and the page may hold the show or end it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "host/shared/colour.h"
#include "host/shared/refresh_pacing.h"
#include "pc/display_end.h"
#include "pc/event.h"
#include "pc/machine.h"

namespace host {

// How the page plays: in real time, or without pacing (headless, or up to the refresh held at).
struct WebPlay {
  bool headless = false;           // as fast as the browser allows, nothing shown
  std::optional<uint64_t> holdAt;  // up to this refresh as fast as that, then shown and held
};

class WebDisplay final : public pc::DisplayEnd {
 public:
  WebDisplay(pc::Machine& machine, WebPlay play) : machine_(machine), play_(play) {}

  // Waits, giving the browser its turn, until the refresh is due in real time (while the page
  // is hidden the machine clock stands still), then hands its picture to the page, holds while
  // the page pauses, presses the keys pressed on the page meanwhile, and ends the show with 255
  // if the page asked. Refreshes played without pacing are neither waited for nor shown.
  void refresh(const pc::Frame& frame) override;
  // The page tells each refresh it shows with its CRC-32, the trace's, which the machine gives.
  [[nodiscard]] bool wantsCrc(uint64_t number) const override { return !unpaced(number); }

  // Tells the page the keys pressed up to now, when they changed since it was last told.
  void tellKeysPressed();

 private:
  // Whether the refresh numbered number is played without pacing, and so neither waited for
  // nor shown.
  [[nodiscard]] bool unpaced(uint64_t number) const {
    return play_.headless || (play_.holdAt && number < *play_.holdAt);
  }
  void waitForRealTime(pc::Picoseconds refreshTime);
  void present(const pc::Frame& frame);
  // Whether the frame is the picture last presented, pixels and DACs alike.
  [[nodiscard]] bool sameAsShown(const pc::Frame& frame) const;
  void pressPageKeys(pc::Picoseconds refreshTime);

  // A browser's timers come late by tens of milliseconds now and then: up to a quarter of a
  // second is made good, a longer stall (a hidden page) stops the clock.
  static constexpr double kMaxLagMs = 250.0;

  pc::Machine& machine_;
  WebPlay play_;
  RefreshPacer pacer_{kMaxLagMs};
  size_t keysTold_ = 0;
  // The refresh last presented, as the page reads it; on the heap, where it never moves.
  std::vector<uint32_t> rgba_ = std::vector<uint32_t>(pc::kVideoBytes);
  IndexedPicture single_;  // a frame whose rows have DACs of their own, through one DAC
  // The refresh last presented, as a page that draws indices reads it: the indices and the
  // palette's 8-bit colours; on the heap too.
  std::vector<uint8_t> indices_ = std::vector<uint8_t>(pc::kVideoBytes);
  std::vector<uint8_t> palette_ = std::vector<uint8_t>(768);
  // The refresh last presented as the PC gave it, the pixels then each DAC they were drawn with,
  // to tell whether the next one differs.
  std::vector<uint8_t> shown_;
};

// What the page learns of the machine's events: where the show's phases end, for its timeline,
// and with trace the trace's very lines.
class PageObserver final : public pc::Observer {
 public:
  explicit PageObserver(bool trace) : trace_(trace) {}
  void onEvent(uint64_t timeUs, const pc::Event& event) override;
  // Only the trace needs the checksums, which cost a pass over the display each.
  [[nodiscard]] bool wantsChecksums() const override { return trace_; }

 private:
  bool trace_;
  std::string_view lastPhase_;  // the pan's frames are one phase, told once
};

}  // namespace host
