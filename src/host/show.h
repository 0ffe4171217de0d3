// Builds the PC the options ask for, plugs the host's ends into it, and plays the show on it.
#pragma once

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

// Plays the show; returns the program's exit code. Throws std::runtime_error with one clear line
// when the host can't do what was asked (a trace or capture that can't be written, no display).
[[nodiscard]] int runShow(const Options& options);

}  // namespace host
