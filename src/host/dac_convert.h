// A refresh through its DAC: 64,000 palette indices become 32-bit colours a window can show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/display_end.h"

namespace host {

inline constexpr uint32_t kFrameWidth = 320;
inline constexpr uint32_t kFrameHeight = 200;

// The 256 DAC entries as opaque ARGB8888 (alpha 0xFF in the top byte, then red, green, blue), each
// 6-bit component widened to 8 bits.
using ArgbPalette = std::array<uint32_t, 256>;

[[nodiscard]] ArgbPalette argbPaletteOf(std::span<const uint8_t, 768> dac);

// Writes the frame's pixels as ARGB8888 into out, 320 colours a row, rows pitchBytes apart (at
// least 1,280, a multiple of 4), as a locked texture takes them.
void convertFrame(const pc::Frame& frame, uint32_t* out,
                  std::size_t pitchBytes = kFrameWidth * sizeof(uint32_t));

}  // namespace host
