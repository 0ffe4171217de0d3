// Input status register 1 at 3DAh: bit 3 is set while the vertical retrace is under way.
#include "pc/vga.h"

namespace pc {

uint8_t Vga::readInputStatus1(Picoseconds timeInRefresh) {
  // Bit 0 (display disabled) is set with it during the retrace, as blanking covers it.
  return timeInRefresh < kRetraceLengthPs ? (kRetraceBit | 0x01) : 0x00;
}

}  // namespace pc
