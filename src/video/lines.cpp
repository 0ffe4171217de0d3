#include "video/lines.h"

#include <cstdlib>
#include <cstring>

#include "pc/hardware.h"
#include "pc/runtime.h"
#include "video/drawing_trace.h"

namespace uvra {
namespace {

bool touchesVideo(Screen a, Screen b) {
  return hw::IsVideoMemory(a.segment) || hw::IsVideoMemory(b.segment);
}

uint16_t offsetOf(int16_t x, int16_t y) {
  return static_cast<uint16_t>(y * kScreenWidth + x);
}

}  // namespace

void CopyLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Screen source, Screen destination) {
  TraceDrawing("CopyLine", {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}});
  const uint8_t* from = ScreenBytes(source);
  uint8_t* to = ScreenBytes(destination);
  const auto ax = static_cast<int16_t>(std::abs(static_cast<int16_t>(x2 - x1)));
  const auto ay = static_cast<int16_t>(std::abs(static_cast<int16_t>(y2 - y1)));
  auto e = static_cast<int16_t>(-(ax / 2));  // the error term is 16-bit signed
  // Both comparisons take the coordinates as unsigned 16-bit numbers.
  const int16_t sx = static_cast<uint16_t>(x2) > static_cast<uint16_t>(x1) ? 1 : -1;
  const int16_t sy = static_cast<uint16_t>(y2) > static_cast<uint16_t>(y1) ? 1 : -1;
  int16_t x = x1;
  int16_t y = y1;
  uint32_t copied = 1;
  to[offsetOf(x, y)] = from[offsetOf(x, y)];
  if (ax == 1 && ay == 0) {
    // Two end points side by side in one row: the stepping would never move x, as e stays 0, so
    // the second pixel is copied here and the line ends.
    to[offsetOf(x2, y2)] = from[offsetOf(x2, y2)];
    hw::ChargeTransfer(2, touchesVideo(source, destination));
    return;
  }
  while (x != x2 || y != y2) {
    if (e < 0) {
      x = static_cast<int16_t>(x + sx);
      e = static_cast<int16_t>(e + ay);
    }
    if (y != y2 && e >= 0) {
      y = static_cast<int16_t>(y + sy);
      e = static_cast<int16_t>(e - ax);
    }
    to[offsetOf(x, y)] = from[offsetOf(x, y)];
    ++copied;
  }
  hw::ChargeTransfer(copied, touchesVideo(source, destination));
}

void FillRow(int16_t row, Screen screen, uint8_t colour) {
  TraceDrawing("FillRow", {{"row", row}, {"colour", colour}});
  std::memset(ScreenBytes(screen) + offsetOf(0, row), colour, kScreenWidth);
  hw::ChargeTransfer(kScreenWidth, hw::IsVideoMemory(screen.segment));
}

void FillColumn(int16_t column, Screen screen, uint8_t colour) {
  TraceDrawing("FillColumn", {{"column", column}, {"colour", colour}});
  uint8_t* bytes = ScreenBytes(screen);
  auto at = static_cast<uint16_t>(column);
  for (int k = 0; k < kScreenHeight; ++k) {
    bytes[at] = colour;
    at = static_cast<uint16_t>(at + kScreenWidth);
  }
  hw::ChargeTransfer(kScreenHeight, hw::IsVideoMemory(screen.segment));
}

void CopyRow(int16_t sourceRow, Screen source, int16_t destinationRow, Screen destination) {
  TraceDrawing("CopyRow", {{"from", sourceRow}, {"to", destinationRow}});
  hw::MoveRows(ScreenBytes(destination), offsetOf(0, destinationRow), ScreenBytes(source),
               offsetOf(0, sourceRow), kScreenWidth, 1);
  hw::ChargeTransfer(kScreenWidth, touchesVideo(source, destination));
}

void CopySpan(int16_t x1, int16_t x2, int16_t y, Screen source, int16_t dx, int16_t dy,
              Screen destination) {
  TraceDrawing("CopySpan", {{"x1", x1}, {"x2", x2}, {"y", y}, {"dx", dx}, {"dy", dy}});
  const int w = x2 - x1 + 1;
  if (w <= 0) return;  // a span of width 0 moves nothing, nor does a reversed one
  const uint8_t* from = ScreenBytes(source) + offsetOf(x1, y);
  uint8_t* to = ScreenBytes(destination) + offsetOf(dx, dy);
  // The leftmost pixel of an odd span moves alone and first, then the pairs.
  if (w % 2 != 0) *to++ = *from++;
  std::memcpy(to, from, static_cast<size_t>(w - w % 2));
  hw::ChargeTransfer(static_cast<uint32_t>(w), touchesVideo(source, destination));
}

}  // namespace uvra
