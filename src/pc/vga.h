// The VGA adapter: video mode, the DAC's 256 palette registers and their ports, the status port.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "pc/display_timing.h"
#include "pc/memory.h"

namespace pc {

enum class VideoMode : uint8_t {
  Text80x25 = 0x03,    // the 80x25 colour text mode
  Graphics320 = 0x13,  // 320x200 with 256 colours, one byte a pixel at A000:0000
};

inline constexpr uint16_t kDacReadIndexPort = 0x3C7;
inline constexpr uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr uint16_t kDacDataPort = 0x3C9;
inline constexpr uint16_t kInputStatus1Port = 0x3DA;
inline constexpr uint8_t kRetraceBit = 0x08;  // bit 3 of input status register 1

using DacRegisters = std::array<uint8_t, 768>;  // 256 entries of red, green, blue, 6 bits each

// One OUT of a run of them to the adapter's ports.
struct PortWrite {
  uint16_t port = 0;
  uint8_t value = 0;
};

class Vga {
 public:
  Vga();

  // The BIOS video service's mode set: clears the mode's memory and loads the default palette.
  void setMode(VideoMode mode, Memory& memory);
  [[nodiscard]] VideoMode mode() const { return mode_; }

  // An OUT to one of the DAC's ports; other ports are not decoded.
  void writePort(uint16_t port, uint8_t value);
  // The OUTs of writes, one after another, as writePort of each in turn.
  void writePorts(std::span<const PortWrite> writes);
  // An IN from one of the adapter's ports; timeInRefresh is how far the current refresh has run.
  [[nodiscard]] uint8_t readPort(uint16_t port, Picoseconds timeInRefresh);

  [[nodiscard]] const DacRegisters& dac() const { return dac_; }
  // Counts the stores into the DAC's registers (an entry's blue, a mode set), so that what was
  // worked out from them stands until the count moves.
  [[nodiscard]] uint64_t dacStores() const { return dacStores_; }

  // Input status register 1, timeInRefresh into a refresh.
  [[nodiscard]] static uint8_t readInputStatus1(Picoseconds timeInRefresh);

 private:
  // The DAC's write side: the entry the next data write goes to, which of red, green, blue it
  // fills, and the components written so far.
  struct WriteSide {
    uint8_t index = 0;
    uint8_t component = 0;
    uint8_t red = 0;
    uint8_t green = 0;
  };
  // An OUT with the write side and the store count taken from where they are given.
  void writePortWith(WriteSide& write, uint64_t& stores, uint16_t port, uint8_t value);
  [[nodiscard]] uint8_t readDacData();

  VideoMode mode_ = VideoMode::Text80x25;
  DacRegisters dac_{};
  uint64_t dacStores_ = 0;
  WriteSide write_;
  uint8_t readIndex_ = 0;
  uint8_t readComponent_ = 0;
};

// What input status register 1 reads at time t of the machine clock, and when it next reads
// otherwise: it follows the refreshes alone.
[[nodiscard]] uint8_t inputStatus1At(Picoseconds t);
[[nodiscard]] Picoseconds inputStatus1ChangesAfter(Picoseconds t);

// The adapter's default 256-colour palette, loaded by every mode set; entry 0 is black.
[[nodiscard]] const DacRegisters& defaultVgaPalette();

}  // namespace pc
