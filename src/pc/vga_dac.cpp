// The DAC's ports: 3C8h sets the write index, 3C7h the read index, 3C9h moves the components.
#include "pc/vga.h"

namespace pc {

void Vga::writePort(uint16_t port, uint8_t value) {
  switch (port) {
    case kDacWriteIndexPort:
      writeIndex_ = value;
      writeComponent_ = 0;
      break;
    case kDacReadIndexPort:
      readIndex_ = value;
      readComponent_ = 0;
      break;
    case kDacDataPort:
      writeDacData(value);
      break;
    default:
      break;
  }
}

uint8_t Vga::readPort(uint16_t port, Picoseconds timeInRefresh) {
  switch (port) {
    case kDacDataPort:
      return readDacData();
    case kInputStatus1Port:
      return readInputStatus1(timeInRefresh);
    case kDacWriteIndexPort:
      return writeIndex_;
    default:
      return 0xFF;  // an undecoded port floats high
  }
}

void Vga::writeDacData(uint8_t value) {
  // The DAC keeps three written components in a latch and stores the entry after blue; it keeps
  // the low six bits of each.
  writeLatch_[writeComponent_] = value & 0x3F;
  if (++writeComponent_ < 3) return;
  writeComponent_ = 0;
  for (int c = 0; c < 3; ++c) dac_[writeIndex_ * 3 + c] = writeLatch_[c];
  ++dacStores_;
  ++writeIndex_;  // the adapter advances to the next entry after blue, wrapping at 256
}

uint8_t Vga::readDacData() {
  const uint8_t value = dac_[readIndex_ * 3 + readComponent_];
  if (++readComponent_ == 3) {
    readComponent_ = 0;
    ++readIndex_;
  }
  return value;
}

}  // namespace pc
