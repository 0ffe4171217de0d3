#include "sequence/title_card.h"

#include "pc/runtime.h"
#include "video/adapter.h"
#include "video/drawing_trace.h"

namespace uvra {
namespace {

constexpr uint16_t kRomFontSegment = 0xF000;  // the ROM BIOS 8x8 character table, read in place
constexpr uint16_t kRomFontOffset = 0xFA6E;
constexpr int kRomFontCodes = 128;    // the table covers codes 0 to 127
constexpr int kCellSize = 8;          // glyph rows, and columns of a cell
constexpr uint8_t kFadeTop = 63;      // full white
constexpr uint16_t kFadeStepMs = 10;  // the run time's delay after each step of the fades

// Whether the 8x8 cell with its top left corner at (left, top) lies wholly inside the screen.
bool CellInside(int left, int top) {
  return left >= 0 && left + kCellSize <= kScreenWidth && top >= 0 &&
         top + kCellSize <= kScreenHeight;
}

// One step of a fade: the next retrace, DAC entry 1 to the grey level, the run time's delay.
void TitleFadeStep(uint8_t level) {
  WaitRetrace();
  SetColor(kTitleColour, level, level, level);
  rt::Delay(kFadeStepMs);
}

}  // namespace

void DrawRomText(int16_t x, int16_t y, Screen screen, const uint8_t* text, uint8_t colour) {
  TraceDrawing("DrawRomText", {{"x", x}, {"y", y}, {"colour", colour}});
  const uint8_t* font = rt::Absolute(kRomFontSegment, kRomFontOffset);
  uint8_t* bytes = ScreenBytes(screen);
  const uint8_t length = text[0];
  for (int i = 1; i <= length; ++i) {
    const uint8_t c = text[i];
    // The column of bit 0; formed in int, so that a cell far off the screen can't wrap onto it.
    const int right = x + kCellSize * i;
    if (c >= kRomFontCodes || !CellInside(right - (kCellSize - 1), y)) continue;
    for (int j = 0; j < kCellSize; ++j) {
      const uint8_t b = font[kCellSize * c + j];
      for (int k = 0; k < kCellSize; ++k) {
        if ((b >> k) & 1) bytes[(y + j) * kScreenWidth + right - k] = colour;
      }
    }
  }
}

void ShowTitleCard() {
  DrawRomText(kTitleX, kTitleY, DisplayScreen, kTitleText.data(), kTitleColour);
  DrawRomText(kStrokeX, kStrokeY, DisplayScreen, kStrokeText.data(), kTitleColour);
  for (int level = 1; level <= kFadeTop; ++level) TitleFadeStep(static_cast<uint8_t>(level));
}

void HideTitleCard() {
  for (int level = kFadeTop - 1; level >= 0; --level) TitleFadeStep(static_cast<uint8_t>(level));
}

}  // namespace uvra
