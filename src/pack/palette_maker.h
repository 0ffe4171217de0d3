// One VGA palette for both pictures, made from one histogram of them by the quantiser (natively
// libimagequant, on the page image-q) under the palette's rules, which every quantiser shares.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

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

// The 6-bit component whose 8-bit form (dacTo8Bit) lies nearest an 8-bit one.
[[nodiscard]] constexpr uint8_t nearestDacLevel(uint8_t eight) {
  return static_cast<uint8_t>((eight * 63 + 127) / 255);
}

// A colour of 8-bit red, green, blue.
using Rgb8 = std::array<uint8_t, 3>;

// A colour of the pictures, and what its pixels count for together (a whole number, so that the
// pictures' weights survive).
struct HistogramEntry {
  Rgb8 colour{};
  unsigned count = 0;
};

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
// as it can, their pixels counted by weight: paletteFrom of what findColours finds for them.
[[nodiscard]] MadePalette makePalette(std::span<const WeighedPicture> pictures, int colours);

// The quantiser's one step: at most colours colours (2 to kMostColours) that show the
// histogram's pixels as well as it can, keeping the fixed colours among them where it can; each
// component of 8 bits, any value. Built from libimagequant natively and from image-q on the page
// (a function the page's packer script gives the module). Throws PackError when it fails.
[[nodiscard]] std::vector<Rgb8> findColours(std::span<const HistogramEntry> histogram, int colours,
                                            std::span<const Rgb8> fixed);

// The palette's rules over whatever a quantiser found: black in entry 0, the title's dark grey in
// entry 1, then each found colour at its nearest 6-bit level in the order found, none twice, at
// most colours entries (2 to kMostColours) in all.
[[nodiscard]] MadePalette paletteFrom(std::span<const Rgb8> found, int colours);

}  // namespace pack
