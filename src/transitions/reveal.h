// The eleven reveal transitions that bring the picture of one screen onto another step by step.
#pragma once

#include <cstdint>

#include "video/screens.h"

namespace uvra {

// The reveal kinds, numbered from 1.
inline constexpr uint8_t kRevealKinds = 11;

// Brings source onto destination in the way kind 1 to 11 selects; any other kind does nothing.
// Kinds 9 and 11 leave row 199 (and kind 11 column 319 too) as the destination held them.
void Reveal(Screen source, Screen destination, uint8_t kind);

// Kind 8, slide up: in pass k the top k source rows land on the bottom k destination rows.
void RevealSlide(Screen source, Screen destination);
// Kind 9, rolling fold: a fold of height rows (1 to 99) mirrors source rows upside down, grows at
// the top edge, travels down and runs out at the bottom, leaving rows 0 to 198 behind it.
void RevealFold(Screen source, Screen destination, int16_t height);
// Kind 10, alternating bars: eight bars of 40 columns, the even ones filling from the top down
// and the odd ones from the bottom up.
void RevealBars(Screen source, Screen destination);
// Kind 11, corner quadrants: the four quarters around source pixel (159, 99) slide in from the
// corners until they meet; column 319 and row 199 are left alone.
void RevealQuadrants(Screen source, Screen destination);

}  // namespace uvra
