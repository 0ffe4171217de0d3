#include "video/screens.h"

#include <cstring>

#include "pc/hardware.h"
#include "pc/runtime.h"
#include "video/drawing_trace.h"

// The program's screens are the PC's mode 13h picture, and its display screen that mode's video
// memory.
static_assert(uvra::kScreenWidth == pc::kVideoWidth && uvra::kScreenHeight == pc::kVideoHeight);
static_assert(uvra::kScreenBytes == pc::kVideoBytes);
static_assert(uvra::DisplayScreen.segment == pc::kVideoSegment);

namespace uvra {
namespace {

// Where AllocateScreens obtains its blocks, as the error report shows it.
constexpr rt::CallSite kAllocateScreenCall{0x0002, 0x0049};

bool touchesVideo(Screen a, Screen b) {
  return hw::IsVideoMemory(a.segment) || hw::IsVideoMemory(b.segment);
}

}  // namespace

ScreenSlots ScreenTable;
Palette WorkPalette;

uint8_t* ScreenBytes(Screen screen) {
  return hw::Segment(screen.segment);
}

void InitScreens() {
  WorkPalette.fill(0);
  for (int slot = 1; slot <= 7; ++slot) ScreenTable.handle[slot] = DisplayScreen;
}

void AllocateScreens(uint8_t n) {
  if (rt::Tracing()) {
    pc::Event event{.op = "AllocateScreens"};
    rt::Trace(event.with("n", n));
  }
  // The count plus one, in eight bits: 255 allocates nothing.
  const auto limit = static_cast<uint8_t>(n + 1);
  for (uint8_t k = 1; k <= 7; ++k) {
    if (limit <= k) continue;
    uint8_t* block = rt::GetMem(kScreenBytes, kAllocateScreenCall);
    ScreenTable.block[k] = block;
    ScreenTable.handle[k] = Screen{hw::SegmentOf(block)};
    ClearScreen(ScreenTable.handle[k], 0);
  }
}

void ClearScreen(Screen screen, uint8_t colour) {
  TraceDrawing("ClearScreen", {{"colour", colour}});
  std::memset(ScreenBytes(screen), colour, kScreenBytes);
  hw::ChargeTransfer(kScreenBytes, hw::IsVideoMemory(screen.segment));
}

void CopyScreen(Screen source, Screen destination) {
  TraceDrawing("CopyScreen", {});
  std::memcpy(ScreenBytes(destination), ScreenBytes(source), kScreenBytes);
  hw::ChargeTransfer(kScreenBytes, touchesVideo(source, destination));
}

void CopyRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Screen source, int16_t dx, int16_t dy,
              Screen destination) {
  TraceDrawing("CopyRect",
               {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}, {"dx", dx}, {"dy", dy}});
  const int w = x2 - x1 + 1;
  const int h = y2 - y1 + 1;
  if (w <= 0 || h <= 0) return;  // an empty rectangle moves nothing
  // Offsets are 16-bit, as within one segment.
  auto s = static_cast<uint16_t>(y1 * kScreenWidth + x1);
  auto d = static_cast<uint16_t>(dy * kScreenWidth + dx);
  const uint8_t* from = ScreenBytes(source);
  uint8_t* to = ScreenBytes(destination);
  // Each row is one block move (pairs of bytes and, for an odd width, one byte more); the rows
  // lie 320 bytes apart in both screens.
  for (int row = 0; row < h; ++row) {
    std::memcpy(to + d, from + s, static_cast<size_t>(w));
    s = static_cast<uint16_t>(s + kScreenWidth);
    d = static_cast<uint16_t>(d + kScreenWidth);
  }
  hw::ChargeTransfer(static_cast<uint32_t>(w * h), touchesVideo(source, destination));
}

void ChargeScreenMove(Screen source, Screen destination, uint32_t bytes) {
  TraceDrawing("ChargeScreenMove", {{"bytes", bytes}});
  hw::ChargeTransfer(bytes, touchesVideo(source, destination));
}

}  // namespace uvra
