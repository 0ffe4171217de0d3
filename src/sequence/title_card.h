// The title card: the title in the ROM's 8x8 characters, faded in from black to white while the
// pictures load and back to black after them, and DrawRomText, the one way the intro draws text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "video/screens.h"

namespace uvra {

// A length-prefixed text as the program holds it: one length byte, then the character codes.
template <size_t N>
consteval std::array<uint8_t, N> LengthPrefixed(const char (&chars)[N]) {
  static_assert(N >= 1 && N <= 256, "a length-prefixed text holds 0 to 255 characters");
  std::array<uint8_t, N> text{};
  text[0] = static_cast<uint8_t>(N - 1);
  for (size_t i = 0; i + 1 < N; ++i) text[i + 1] = static_cast<uint8_t>(chars[i]);
  return text;
}

inline constexpr auto kTitleText = LengthPrefixed("KALMORIAN UVRA");  // length 14, then the title
inline constexpr auto kStrokeText = LengthPrefixed("/");  // length 1: the slash across the L
static_assert(kTitleText[0] == 14 && kStrokeText[0] == 1);

inline constexpr int16_t kTitleX = 104;   // the title's first cell starts one column right of this
inline constexpr int16_t kTitleY = 96;    // the top row of its cells
inline constexpr int16_t kStrokeX = 120;  // puts the stroke in the cell of the title's L
inline constexpr int16_t kStrokeY = 96;   // the same rows as the title
inline constexpr uint8_t kTitleColour = 1;  // the DAC entry of the title, black until it fades in

// Draws text (length-prefixed) in the ROM's 8x8 characters: character i (from 1) in the cell of
// columns x + 8i - 7 to x + 8i, rows y to y + 7, bit 0 of each glyph row on column x + 8i. Only
// set bits are written, in colour. A code from 128 up and a cell that would reach outside the
// screen draw nothing, so nothing is ever written outside the screen.
void DrawRomText(int16_t x, int16_t y, Screen screen, const uint8_t* text, uint8_t colour);

// Draws the title and its stroke on the display in colour 1 (black), then fades DAC entry 1 up
// through the grey levels 1 to 63, one a refresh.
void ShowTitleCard();

// Fades DAC entry 1 back down through the grey levels 62 to 0, one a refresh; the title's pixels
// stay in the display memory.
void HideTitleCard();

}  // namespace uvra
