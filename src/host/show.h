// Builds the PC the options ask for, plugs the host's ends into it, and plays the show on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/options.h"
#include "pc/display_end.h"
#include "pc/machine.h"

namespace host {

// The machine's settings from the options: speed, heap, seed, key script, the two kinds.
[[nodiscard]] pc::MachineConfig machineConfigFor(const Options& options);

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

// The window the show plays in, as runShow sees it: a display end that holds the machine clock to
// real time.
class ShowWindow : public pc::DisplayEnd {
 public:
  // The refreshes shown a whole refresh or more after their time.
  [[nodiscard]] virtual uint64_t presentedLate() const = 0;
};

// Opens the window for machine; throws std::runtime_error with one clear line when no window can
// be opened.
using WindowOpener =
    std::function<std::unique_ptr<ShowWindow>(pc::Machine& machine, const Options& options)>;

// Plays the show, in the window that openWindow opens unless the options say headless; returns the
// program's exit code. Throws std::runtime_error with one clear line when the host can't do what
// was asked (a trace or capture that can't be written, no display, no window in this build).
[[nodiscard]] int runShow(const Options& options, const WindowOpener& openWindow = {});

}  // namespace host
