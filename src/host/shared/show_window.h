// The window as the show sees it: what a native show asks of the window it plays in, and what
// the window says back. The window (src/host/window) makes one; the show's set-up only uses it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/shared/crt_look.h"
#include "host/shared/display_sampler.h"
#include "pc/display_end.h"
#include "pc/machine.h"

namespace host {

// What the window is asked for on the command line.
struct WindowSettings {
  int scale = 0;  // N x (320 x 240); 0: the default size
  bool fullscreen = false;
  bool vsync = true;  // present on the display's vblank; off: each refresh at its own moment
  Sampling sampling = Sampling::Latest;  // Blend: a vblank mixes the refreshes of its interval
  bool stats = false;       // the show's figures are asked for: say why a pacing falls back
  std::string startFolder;  // where Print Screen saves
  Look look = Look::Auto;   // --look: the window draws chooseLook of its picture's size for it
  // The player: the moment the window starts at (--at), the show run up to it without pacing; and
  // whether the show is recorded (a trace, a capture, screenshots), which holds one run of it, so
  // that a seek back, which plays it afresh, is refused.
  pc::Picoseconds from = 0;
  bool recorded = false;
};

// Thrown out of the machine's run by the window, for the show to be played afresh from its start
// on a fresh machine of the same settings and seed, with the keys the run had pressed and was to
// press (Machine::config().keys): the window runs it up to the moment sought without pacing.
struct PlayAgain {};

// How the window showed the refreshes on its display.
struct WindowFigures {
  int displayHz = 0;     // the display's refresh rate, 0 when it isn't known
  std::string rule;      // how refreshes met vblanks: "hold", "pick", or each at its own moment
  uint64_t skipped = 0;  // refreshes never presented
  double driftMs = 0;    // how far the machine clock ended behind real time
  std::optional<double> firstPresentMs;  // from the process's start to the first picture shown
  std::string presenter;  // what draws the picture: GL and its renderer, or today's fallbacks
  std::string look;       // the look shown, and why where it is not the one asked for
};

// When the process started, as near as the program itself can see: taken while its statics are
// made, before main. The window's first picture is timed from it.
[[nodiscard]] std::chrono::steady_clock::time_point processStart();

// The window the show plays in: a display end that holds the machine clock to real time.
class ShowWindow : public pc::DisplayEnd {
 public:
  // The refreshes shown a whole refresh or more after their time.
  [[nodiscard]] virtual uint64_t presentedLate() const = 0;
  [[nodiscard]] virtual WindowFigures figures() const = 0;
  // The show plays afresh on machine, after the window threw PlayAgain out of the last run.
  virtual void playAfresh(pc::Machine& machine) = 0;
};

// Opens the window for machine; throws std::runtime_error with one clear line when no window can
// be opened.
using WindowOpener = std::function<std::unique_ptr<ShowWindow>(pc::Machine& machine,
                                                               const WindowSettings& settings)>;

}  // namespace host
