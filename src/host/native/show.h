// Builds the PC the options ask for, plugs the host's ends into it, and plays the show on it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/native/command_line.h"
#include "host/shared/display_sampler.h"
#include "host/shared/show_window.h"
#include "pc/display_end.h"
#include "pc/machine.h"

namespace host {

// How a display or a recording at a rate chooses its pictures: the mix of --frame-blend, else the
// latest refresh.
[[nodiscard]] inline Sampling samplingFor(const Options& options) {
  return options.frameBlend ? Sampling::Blend : Sampling::Latest;
}

// What the window is asked for: its size, fullscreen, vsync, the sampling, where Print Screen
// saves.
[[nodiscard]] WindowSettings windowSettingsFor(const Options& options);

// Hands each refresh to several display ends in turn, and ends the show when a stop signal came.
class DisplayFanout final : public pc::DisplayEnd {
 public:
  explicit DisplayFanout(pc::Machine& machine) : machine_(machine) {}
  void add(pc::DisplayEnd* end) { ends_.push_back(end); }
  void refresh(const pc::Frame& frame) override;

 private:
  pc::Machine& machine_;
  std::vector<pc::DisplayEnd*> ends_;
};

// What one show took: its own time, and this computer's.
struct ShowStats {
  pc::Picoseconds virtualTime = 0;  // the machine clock when the program ended
  uint64_t refreshesShown = 0;
  std::optional<uint64_t> presentedLate;  // the window's refreshes shown after their time
  std::optional<WindowFigures> window;
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user and system time of the process while the show ran
  // The look the recording and the screenshots were drawn with, when there are any.
  std::optional<LookVariant> recordingLook;
  std::optional<LookVariant> screenshotLook;
};

// The stats as the one line --stats writes, without the line break.
[[nodiscard]] std::string formatStats(const ShowStats& stats);

// Plays the show, in the window that openWindow opens unless the options say headless; returns the
// program's exit code, and fills stats when given. With --stats, writes their line to standard
// error at the end. Throws std::runtime_error with one clear line when the host can't do what was
// asked (a trace or capture that can't be written, no display, no window in this build).
[[nodiscard]] int runShow(const Options& options, ShowStats* stats = nullptr,
                          const WindowOpener& openWindow = {});

}  // namespace host
