// The interface through which the PC hands each refresh of its display to whoever shows it.
#pragma once

#include <cstdint>
#include <span>

#include "pc/display_timing.h"
#include "pc/memory.h"
#include "pc/vga.h"

namespace pc {

// One refresh as the monitor receives it: the pixels and the palette taken at the same moment.
struct Frame {
  uint64_t number = 0;   // refresh number from power-on; the first handed over is 1
  Picoseconds time = 0;  // when the refresh started
  VideoMode mode = VideoMode::Text80x25;
  // In the graphics mode the video memory and the DAC; in the text mode (which this PC shows
  // cleared) all zero, a black screen.
  std::span<const uint8_t, kVideoBytes> pixels;
  std::span<const uint8_t, 768> dac;
};

class DisplayEnd {
 public:
  virtual ~DisplayEnd() = default;
  // Called at the start of each refresh. May press keys on the machine, or end the program with
  // Machine::exitProgram.
  virtual void refresh(const Frame& frame) = 0;
};

}  // namespace pc
