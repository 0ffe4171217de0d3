// The panorama's one 256-colour palette in 6-bit components, and where each part of it lies.
#pragma once

#include <array>
#include <cstdint>

#include "pc/dac_level.h"

namespace paint {

// One palette entry with 6-bit components (0..63), as the VGA DAC holds them.
struct Rgb6 {
  int r = 0;
  int g = 0;
  int b = 0;

  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

using Palette = std::array<Rgb6, 256>;

// A contiguous block of palette entries ordered from darkest to brightest.
struct Ramp {
  int first = 0;
  int count = 0;

  // Returns the palette index of step i, clamped into the ramp.
  constexpr std::uint8_t at(int i) const {
    return static_cast<std::uint8_t>(first + (i < 0 ? 0 : (i >= count ? count - 1 : i)));
  }
  // Returns true if the palette index lies inside this ramp.
  constexpr bool holds(int index) const { return index >= first && index < first + count; }
  // Returns the step of a palette index inside this ramp.
  constexpr int stepOf(int index) const { return index - first; }
};

// Where each part of the scene keeps its colours. Entries past the last ramp stay black.
namespace ramps {
inline constexpr int kBlack = 0;
inline constexpr int kNearBlack = 1;
inline constexpr Ramp kSky{2, 40};
inline constexpr Ramp kStars{42, 4};
inline constexpr Ramp kMoon{46, 8};
inline constexpr Ramp kPlanet{54, 24};
inline constexpr Ramp kRing{78, 8};
inline constexpr std::array<Ramp, 4> kRange{{{86, 16}, {102, 16}, {118, 16}, {134, 16}}};
inline constexpr Ramp kWaterSky{150, 20};
inline constexpr std::array<Ramp, 4> kWaterRange{{{170, 8}, {178, 8}, {186, 8}, {194, 8}}};
inline constexpr Ramp kGlitter{202, 4};
inline constexpr Ramp kRock{206, 12};
inline constexpr Ramp kGlow{218, 6};
inline constexpr Ramp kCloud{224, 14};
inline constexpr Ramp kLantern{238, 6};
inline constexpr int kFirstUnused = 244;
}  // namespace ramps

// Returns the show's single 256-colour palette.
Palette buildPalette();

// Returns the 8-bit value a 6-bit DAC component is stored as, so that value >> 2 restores it: the
// show's own widening.
constexpr std::uint8_t expandTo8Bits(int v) {
  return pc::dacTo8Bit(static_cast<std::uint8_t>(v));
}

// Returns how a colour looks mirrored in the lake: darker, bluer and a little greener.
Rgb6 waterTint(Rgb6 c);

// Returns the index among [first, first + count) whose colour is closest to c.
int nearestIndex(const Palette& palette, Rgb6 c, int first, int count);

}  // namespace paint
