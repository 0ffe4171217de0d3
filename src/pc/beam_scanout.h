// The beam scanout: each row of a refresh taken at the moment the beam draws it, from the video
// memory and the DAC as they stand then, so that a copy the beam overtakes tears the picture.
#pragma once

#include <array>
#include <cstdint>

#include "pc/display_end.h"
#include "pc/display_timing.h"
#include "pc/memory.h"
#include "pc/vga.h"

namespace pc {

class Machine;

// Builds one refresh's picture row by row as the machine clock passes the rows' moments. The
// machine calls it before anything it draws from changes: video memory through transfers, the
// DAC and the mode through the adapter.
class BeamScanout {
 public:
  // Starts with the beam at the top of the refresh that started at power-on, seeing video.
  explicit BeamScanout(const uint8_t* video);

  // The refresh number, starting at start, is under way; its rows are still to be taken.
  void begin(uint64_t number, Picoseconds start);

  // Takes every row of the refresh under way whose moment is at or before t.
  void takeRowsUpTo(Picoseconds t, const Vga& vga);

  // The DAC or the video mode is about to change at t: rows due by then are taken first.
  void beforeAdapterWrite(Picoseconds t, const Vga& vga) {
    takeRowsUpTo(t, vga);
    dacMayDiffer_ = true;
  }

  // Moves the machine's clock on by duration for a transfer of bytes that touches video memory
  // and has been made in memory already. Its bytes land in address order at an even pace over
  // the duration, and the clock is moved on in pieces split at the row moments it passes, so
  // that each row taken on the way shows the bytes landed by then.
  void transfer(Machine& machine, Picoseconds duration, uint32_t bytes);

  // The picture of the refresh under way, as far as its rows have been taken.
  [[nodiscard]] Frame frame(VideoMode mode) const;

 private:
  [[nodiscard]] Picoseconds nextRowMoment() const;
  void takeRow(uint32_t y, const Vga& vga);
  void land(uint32_t from, uint32_t to);

  const uint8_t* video_;
  std::array<uint8_t, kVideoBytes> landed_{};  // video memory as the beam sees it
  std::array<uint8_t, kVideoBytes> pixels_{};  // the rows taken so far
  std::array<DacRegisters, kScanRows> rowDacs_{};
  DacRegisters firstDac_{};  // the DAC row 0 was drawn with
  DacRegisters lastDac_{};   // the DAC the last row taken was drawn with
  uint64_t number_ = 0;
  Picoseconds start_ = 0;
  uint32_t nextRow_ = 0;
  bool banded_ = false;        // some row was drawn with another DAC than row 0
  bool dacMayDiffer_ = false;  // the adapter was written since the last row was taken
  bool inFlight_ = false;      // a transfer is landing
};

}  // namespace pc
