// The interface through which the PC hands each refresh of its display to whoever shows it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "pc/display_timing.h"
#include "pc/memory.h"
#include "pc/vga.h"

namespace pc {

// How a refresh's picture is taken from the adapter.
enum class Scanout : uint8_t {
  Refresh,  // the whole picture as the beam starts row 0: no copy ever tears
  Beam,     // each row at the moment the beam draws it, as the monitor got it
};

// What a monitor shows of the text mode, which this PC always shows cleared: black.
inline constexpr std::array<uint8_t, kVideoBytes> kBlankPixels{};
inline constexpr std::array<uint8_t, 768> kBlankDac{};

// One refresh as the monitor receives it: the pixels and the palette taken at the same moment,
// or in the beam scanout each row at its own moment.
struct Frame {
  // Refresh number from power-on: refresh n is the picture drawn between the n-th retrace and the
  // next, in both scanouts. The refresh scanout hands it over as the beam starts its row 0, 37
  // lines after the retrace, the first being 1; the beam scanout once drawn, at the start of the
  // next, the first being 0.
  uint64_t number = 0;
  Picoseconds time = 0;  // when the refresh started: its retrace
  VideoMode mode = VideoMode::Text80x25;
  // In the graphics mode the video memory and the DAC; in the text mode (which this PC shows
  // cleared) all zero, a black screen.
  std::span<const uint8_t, kVideoBytes> pixels;
  std::span<const uint8_t, 768> dac;  // row 0's DAC, and every row's when rowDacs is empty
  // Empty, or in the beam scanout when the DAC changed while the rows were drawn: the DAC of each
  // of the 200 rows.
  std::span<const DacRegisters> rowDacs = {};
  // The picture's CRC-32 (the pixels, then each DAC they were drawn with), the trace's Refresh
  // crc32, when the observer or the display end asked for it.
  std::optional<uint32_t> crc = std::nullopt;

  // The DAC that row y (0-199) was drawn with.
  [[nodiscard]] std::span<const uint8_t, 768> dacOfRow(uint32_t y) const {
    return rowDacs.empty() ? dac : std::span<const uint8_t, 768>(rowDacs[y]);
  }
};

class DisplayEnd {
 public:
  virtual ~DisplayEnd() = default;
  // Called for each refresh as it is handed over (see Frame::number). May press keys on the
  // machine, or end the program with Machine::exitProgram.
  virtual void refresh(const Frame& frame) = 0;
  // Whether the refresh numbered number needs its CRC-32 in its frame; the machine computes it
  // once for the trace and the display end.
  [[nodiscard]] virtual bool wantsCrc(uint64_t number) const {
    (void)number;
    return false;
  }
};

}  // namespace pc
