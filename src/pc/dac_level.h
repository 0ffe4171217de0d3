// What a DAC level looks like on a screen of today: the one widening of the palette's 6-bit
// components to the 8 bits every display, recording and tool takes.
#pragma once

#include <cstdint>

namespace pc {

// A DAC component (6 bits) as 8 bits, so that 63 becomes 255: (v << 2) | (v >> 4), never more
// than half a step from v × 255 / 63.
[[nodiscard]] constexpr uint8_t dacTo8Bit(uint8_t v) {
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

}  // namespace pc
