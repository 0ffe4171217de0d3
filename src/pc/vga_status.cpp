// Input status register 1 at 3DAh: bit 3 is set while the vertical retrace is under way.
#include "pc/vga.h"

namespace pc {

uint8_t Vga::readInputStatus1(Picoseconds timeInRefresh) {
  // Bit 0 (display disabled) is set with it during the retrace, as blanking covers it.
  return timeInRefresh < kRetraceLengthPs ? (kRetraceBit | 0x01) : 0x00;
}

uint8_t inputStatus1At(Picoseconds t) {
  return Vga::readInputStatus1(t - refreshStart(refreshAt(t)));
}

Picoseconds inputStatus1ChangesAfter(Picoseconds t) {
  const uint64_t refresh = refreshAt(t);
  const Picoseconds retraceEnd = refreshStart(refresh) + kRetraceLengthPs;
  return t < retraceEnd ? retraceEnd : refreshStart(refresh + 1);
}

}  // namespace pc
