// Screens and the screen table, and the whole-screen and rectangle operations on them.
#pragma once

#include <array>
#include <cstdint>

#include "video/palette.h"

namespace uvra {

// A screen is named by the segment at which its 64,000 bytes begin; passing one copies no pixel.
struct Screen {
  uint16_t segment = 0;
  friend bool operator==(const Screen&, const Screen&) = default;
};

inline constexpr uint16_t kScreenWidth = 320;
inline constexpr uint16_t kScreenHeight = 200;
inline constexpr uint16_t kScreenBytes = kScreenWidth * kScreenHeight;

// The visible screen: the video memory of the 320x200x256 mode.
inline constexpr Screen DisplayScreen{0xA000};

// The seven slots, numbered 1 to 7 (index 0 is unused): the handle the rest of the program takes
// from each, and the block allocated for it.
struct ScreenSlots {
  std::array<Screen, 8> handle{};
  std::array<uint8_t*, 8> block{};
};
extern ScreenSlots ScreenTable;

// Target and scratch of the closing transitions; all zero whenever none runs.
extern Palette WorkPalette;

// The bytes of a screen: offset y * 320 + x is the pixel at column x, row y.
[[nodiscard]] uint8_t* ScreenBytes(Screen screen);

// Zeroes the WorkPalette and points all seven slots at the DisplayScreen.
void InitScreens();
// Gives slots 1 to n (n + 1 formed in 8 bits) zero-filled screens of their own from the heap.
void AllocateScreens(uint8_t n);
// Sets all 64,000 bytes of screen to colour.
void ClearScreen(Screen screen, uint8_t colour);
// Copies all 64,000 bytes of source to destination.
void CopyScreen(Screen source, Screen destination);
// Copies the rectangle (x1, y1)-(x2, y2) of source, corners included, to (dx, dy) of destination.
void CopyRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Screen source, int16_t dx, int16_t dy,
              Screen destination);
// Charges the time of bytes that a caller moved itself from source to destination, as one copy
// at the speed of the memory it touched; moves nothing.
void ChargeScreenMove(Screen source, Screen destination, uint32_t bytes);

}  // namespace uvra
