#include "host/dac_convert.h"

#include "host/png_writer.h"

namespace host {

ArgbPalette argbPaletteOf(std::span<const uint8_t, 768> dac) {
  ArgbPalette palette{};
  for (size_t k = 0; k < palette.size(); ++k) {
    palette[k] = 0xFF00'0000u | uint32_t{dacTo8Bit(dac[3 * k])} << 16 |
                 uint32_t{dacTo8Bit(dac[3 * k + 1])} << 8 | dacTo8Bit(dac[3 * k + 2]);
  }
  return palette;
}

void convertFrame(const pc::Frame& frame, uint32_t* out, std::size_t pitchBytes) {
  const ArgbPalette palette = argbPaletteOf(frame.dac);
  const uint8_t* pixels = frame.pixels.data();
  const std::size_t pitch = pitchBytes / sizeof(uint32_t);
  for (uint32_t y = 0; y < kFrameHeight; ++y) {
    const uint8_t* from = pixels + y * kFrameWidth;
    uint32_t* to = out + y * pitch;
    for (uint32_t x = 0; x < kFrameWidth; ++x) to[x] = palette[from[x]];
  }
}

}  // namespace host
