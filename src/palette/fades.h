// Palette effects: fades of the display adapter's palette towards another palette and to black,
// and the negative of a palette.
#pragma once

#include <cstdint>

#include "video/palette.h"

namespace uvra {

// Moves the DAC from start towards target in 32 passes, each a retrace wait, a write of all 256
// entries and SpinDelay(delay); the last pass is 31/32 of the way, so target itself is not
// written. Neither palette is changed; they may be the same palette.
void FadePalette(const Palette& start, const Palette& target, uint16_t delay);

// Writes palette to the DAC at once, then 64 times takes 1 from every component above 0, waits
// SpinDelay(delay) and writes the result: 65 writes, no retrace wait. palette is not changed.
void FadeToBlack(const Palette& palette, uint16_t delay);

// Replaces every component c by 63 - c, kept to 8 bits; the DAC is not touched.
void InvertPalette(Palette& palette);

}  // namespace uvra
