// One VGA palette for both pictures, made by libimagequant from one histogram of them.
#pragma once

#include <cstdint>
#include <span>

#include "pack/png_reader.h"
#include "pack/rgb_image.h"
#include "pc/dac_level.h"

namespace pack {

inline constexpr int kMostColours =
    254;  // the rest stay free: an unused colour is the cheapest marker

// The title card's colours, which every palette keeps: the background and closing colour in entry
// 0, the title's (which shows through the reveal) in entry 1.
inline constexpr uint8_t kBlack6 = 0;
inline constexpr uint8_t kDark6 = 3;  // a grey, 6 bits a component

// A DAC component of 6 bits as the 8 bits a screen shows, as the show's own colour seam widens it.
using pc::dacTo8Bit;

struct MadePalette {
  Palette6 palette{};  // entry 0 black, entry 1 dark, 6 bits a component
  int entries = 0;     // entries 0 to entries - 1 are the colours; the rest are zero and unused
};

// A picture, and how much each of its pixels counts beside the other picture's.
struct WeighedPicture {
  const RgbImage* picture = nullptr;
  double weight = 1;
};

// A palette of at most colours entries (2 to kMostColours) that shows all the pictures as well
// as it can, their pixels counted by weight, each component a multiple of 4 in 8 bits so that 6
// bits hold it exactly.
[[nodiscard]] MadePalette makePalette(std::span<const WeighedPicture> pictures, int colours);

}  // namespace pack
