#include "video/adapter.h"

#include <array>

#include "pc/hardware.h"
#include "pc/runtime.h"
#include "pc/vga.h"

namespace uvra {
namespace {

constexpr uint8_t kGraphicsMode = 0x13;
constexpr uint8_t kTextMode = 0x03;

void traceOp(std::string_view op) {
  if (rt::Tracing()) rt::Trace(pc::Event{.op = op});
}

void tracePalette(std::string_view op, const Palette& palette) {
  if (!rt::Tracing()) return;
  pc::Event event{.op = op};
  event.palette = palette.data();
  rt::Trace(event);
}

}  // namespace

void SetGraphicsMode() {
  traceOp("SetGraphicsMode");
  hw::VideoBiosSetMode(kGraphicsMode);
}

void SetTextMode() {
  traceOp("SetTextMode");
  hw::VideoBiosSetMode(kTextMode);
}

void WaitRetrace() {
  // Let a retrace already under way pass, then wait for the next one to begin.
  while ((hw::PortIn(pc::kInputStatus1Port) & pc::kRetraceBit) != 0) {
  }
  while ((hw::PortIn(pc::kInputStatus1Port) & pc::kRetraceBit) == 0) {
  }
  traceOp("WaitRetrace");
}

void SetColor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  if (rt::Tracing()) {
    pc::Event event{.op = "SetColor"};
    event.with("index", index);
    event.rgb = {red, green, blue};
    event.hasRgb = true;
    rt::Trace(event);
  }
  hw::PortOut(pc::kDacWriteIndexPort, index);
  hw::PortOut(pc::kDacDataPort, red);
  hw::PortOut(pc::kDacDataPort, green);
  hw::PortOut(pc::kDacDataPort, blue);
}

void SetPalette(const Palette& palette) {
  tracePalette("SetPalette", palette);
  // Each entry's index, then its three components; the machine makes the 1,024 OUTs as one run.
  std::array<pc::PortWrite, 4 * 256> writes;
  for (size_t k = 0; k < 256; ++k) {
    writes[4 * k] = {pc::kDacWriteIndexPort, static_cast<uint8_t>(k)};
    for (size_t c = 0; c < 3; ++c) writes[4 * k + 1 + c] = {pc::kDacDataPort, palette[3 * k + c]};
  }
  hw::PortOutRun(writes);
}

void GetPalette(Palette& palette) {
  for (int k = 0; k < 256; ++k) {
    hw::PortOut(pc::kDacReadIndexPort, static_cast<uint8_t>(k));
    palette[3 * k] = hw::PortIn(pc::kDacDataPort);
    palette[3 * k + 1] = hw::PortIn(pc::kDacDataPort);
    palette[3 * k + 2] = hw::PortIn(pc::kDacDataPort);
  }
  tracePalette("GetPalette", palette);
}

void SpinDelay(uint16_t n) {
  if (rt::Tracing()) {
    pc::Event event{.op = "SpinDelay"};
    rt::Trace(event.with("n", n));
  }
  // The outer count starts at n + 1 in 16 bits and is tested after each decrement, so a start of
  // 0 (n = 65,535) runs 65,536 passes. The inner 255 iterations of each pass have no body to
  // emulate: only their time is charged.
  const auto start = static_cast<uint16_t>(n + 1);
  const uint32_t passes = start == 0 ? 65'536u : start;
  hw::ChargeSpin(passes);
}

}  // namespace uvra
