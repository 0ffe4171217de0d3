// The display adapter as the program drives it: the two video modes, the retrace wait, the
// palette registers, and the busy-wait delay.
#pragma once

#include <cstdint>

#include "video/palette.h"

namespace uvra {

// The BIOS mode set to 320x200 with 256 colours: memory cleared to 0, default palette.
void SetGraphicsMode();
// The BIOS mode set to the 80x25 colour text mode, cleared.
void SetTextMode();
// Returns at the start of the display's next vertical retrace, never in one already under way.
void WaitRetrace();
// Writes one DAC entry: index to 3C8h, then red, green and blue to 3C9h.
void SetColor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// Writes all 256 DAC entries, the index before each entry; does not wait for the retrace.
void SetPalette(const Palette& palette);
// Reads all 256 DAC entries, the read index before each entry.
void GetPalette(Palette& palette);
// A busy wait of n + 1 passes (the count formed in 16 bits) of 255 empty iterations.
void SpinDelay(uint16_t n);

}  // namespace uvra
