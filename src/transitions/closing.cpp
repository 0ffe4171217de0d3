#include "transitions/closing.h"

#include "palette/fades.h"
#include "video/adapter.h"
#include "video/lines.h"

namespace uvra {
namespace {

constexpr int16_t kColumnPasses = 160;     // two columns a pass, one from each edge
constexpr int16_t kRowPasses = 100;        // two rows a pass, one from each edge
constexpr uint16_t kFillDelay = 150;       // SpinDelay after each pass of kinds 1 and 2
constexpr uint16_t kBlackFadeDelay = 10;   // SpinDelay after each fade pass of kind 3
constexpr uint16_t kThroughFadeDelay = 0;  // SpinDelay after each fade pass of kinds 4 and 5
constexpr uint16_t kDarkenDelay = 20;      // SpinDelay in each darkening pass of kinds 4 and 5
constexpr uint8_t kWhiteLevel = 63;        // every component of the all-white palette

// Kind 1: even columns from the left edge rightwards, odd ones from the right edge leftwards.
void CloseByColumns(Screen screen, uint8_t colour) {
  for (int16_t i = 0; i < kColumnPasses; ++i) {
    FillColumn(static_cast<int16_t>(2 * i), screen, colour);
    FillColumn(static_cast<int16_t>(319 - 2 * i), screen, colour);
    SpinDelay(kFillDelay);
  }
}

// Kind 2: even rows from the top down, odd ones from the bottom up.
void CloseByRows(Screen screen, uint8_t colour) {
  for (int16_t i = 0; i < kRowPasses; ++i) {
    FillRow(static_cast<int16_t>(2 * i), screen, colour);
    FillRow(static_cast<int16_t>(199 - 2 * i), screen, colour);
    SpinDelay(kFillDelay);
  }
}

// Kind 3: the WorkPalette is all zero whenever no closing runs, so this fades to black.
void CloseByFadeToBlack(Screen screen, uint8_t colour) {
  Palette saved;
  GetPalette(saved);
  FadePalette(saved, WorkPalette, kBlackFadeDelay);
  ClearScreen(screen, colour);
  SetPalette(saved);
}

// Kinds 4 and 5, once the WorkPalette holds the palette to pass through: fade towards it, show it
// exactly, darken it to black, clear the screen while the display is black, put saved back.
void CloseThroughWorkPalette(const Palette& saved, Screen screen, uint8_t colour) {
  FadePalette(saved, WorkPalette, kThroughFadeDelay);
  FadeToBlack(WorkPalette, kDarkenDelay);
  WorkPalette.fill(0);
  ClearScreen(screen, colour);
  SetPalette(saved);
}

// Kind 4: through white.
void CloseThroughWhite(Screen screen, uint8_t colour) {
  Palette saved;
  GetPalette(saved);
  WorkPalette.fill(kWhiteLevel);
  CloseThroughWorkPalette(saved, screen, colour);
}

// Kind 5: through the negative of the palette on display.
void CloseThroughNegative(Screen screen, uint8_t colour) {
  Palette saved;
  GetPalette(saved);
  WorkPalette = saved;
  InvertPalette(WorkPalette);
  CloseThroughWorkPalette(saved, screen, colour);
}

}  // namespace

void CloseScreen(Screen screen, uint8_t colour, uint8_t kind) {
  switch (kind) {
    case 1:
      CloseByColumns(screen, colour);
      break;
    case 2:
      CloseByRows(screen, colour);
      break;
    case 3:
      CloseByFadeToBlack(screen, colour);
      break;
    case 4:
      CloseThroughWhite(screen, colour);
      break;
    case 5:
      CloseThroughNegative(screen, colour);
      break;
    default:
      break;  // no other kind does anything
  }
}

}  // namespace uvra
