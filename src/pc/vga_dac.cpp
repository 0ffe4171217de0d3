// The DAC's ports: 3C8h sets the write index, 3C7h the read index, 3C9h moves the components.
#include "pc/vga.h"

namespace pc {

// Inline in both ways in: a run of OUTs makes hundreds of these one after another.
[[gnu::always_inline]] inline void Vga::writePortWith(WriteSide& write, uint64_t& stores,
                                                      uint16_t port, uint8_t value) {
  switch (port) {
    case kDacWriteIndexPort:
      write.index = value;
      write.component = 0;
      break;
    case kDacReadIndexPort:
      readIndex_ = value;
      readComponent_ = 0;
      break;
    case kDacDataPort:
      // The DAC keeps red and green in a latch and stores the entry with blue; it keeps the low
      // six bits of each.
      switch (write.component) {
        case 0:
          write.red = value & 0x3F;
          write.component = 1;
          break;
        case 1:
          write.green = value & 0x3F;
          write.component = 2;
          break;
        default: {
          uint8_t* entry = dac_.data() + write.index * 3;
          entry[0] = write.red;
          entry[1] = write.green;
          entry[2] = value & 0x3F;
          write.component = 0;
          ++stores;
          ++write.index;  // the adapter advances to the next entry after blue, wrapping at 256
          break;
        }
      }
      break;
    default:
      break;
  }
}

void Vga::writePort(uint16_t port, uint8_t value) {
  writePortWith(write_, dacStores_, port, value);
}

void Vga::writePorts(std::span<const PortWrite> writes) {
  // The write side in locals for the run: through the members, each byte stored into the
  // registers would have the compiler read them afresh.
  WriteSide write = write_;
  uint64_t stores = dacStores_;
  for (const PortWrite& w : writes) writePortWith(write, stores, w.port, w.value);
  write_ = write;
  dacStores_ = stores;
}

uint8_t Vga::readPort(uint16_t port, Picoseconds timeInRefresh) {
  switch (port) {
    case kDacDataPort:
      return readDacData();
    case kInputStatus1Port:
      return readInputStatus1(timeInRefresh);
    case kDacWriteIndexPort:
      return write_.index;
    default:
      return 0xFF;  // an undecoded port floats high
  }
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
