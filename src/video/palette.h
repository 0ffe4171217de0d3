// The palette as the program holds it: 256 entries of red, green, blue, each 0 to 63.
#pragma once

#include <array>
#include <cstdint>

namespace uvra {

// Entry k starts at byte 3k.
using Palette = std::array<uint8_t, 768>;

}  // namespace uvra
