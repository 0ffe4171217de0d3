// A long recording's progress on the terminal: one line, rewritten in place, of how much of the
// show's machine time is recorded so far.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "pc/display_timing.h"

namespace host {

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Tells of the recording name on out, and only when out is a terminal; nothing in the first
  // second, so that short work stays silent.
  ProgressLine(std::string name, std::FILE* out, bool terminal,
               Clock clock = std::chrono::steady_clock::now);
  // The line for standard error, when it is a terminal.
  explicit ProgressLine(std::string name);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { end(); }

  // The show recorded up to machine time t, in frames.
  void update(pc::Picoseconds t, uint64_t frames);
  // Clears the line, so that what is written next starts on a clean one.
  void end();

 private:
  std::string name_;
  std::FILE* out_;
  bool terminal_;
  Clock clock_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point told_{};
  bool shown_ = false;
};

}  // namespace host
