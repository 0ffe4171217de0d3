#include "paint/palette.h"

#include <algorithm>
#include <initializer_list>

#include "paint/fixed_math.h"

namespace paint {

namespace {

// A colour pinned to one step of a ramp; steps between stops are interpolated.
struct Stop {
  int step;
  Rgb6 colour;
};

// Fills a ramp by linear interpolation between stops given in increasing step order.
void fillRamp(Palette& palette, const Ramp& ramp, std::initializer_list<Stop> stops) {
  const Stop* prev = stops.begin();
  for (const Stop* next = stops.begin(); next != stops.end(); prev = next, ++next) {
    const int span = std::max(1, next->step - prev->step);
    for (int s = prev->step; s <= next->step; ++s) {
      const int t = s - prev->step;
      palette[ramp.at(s)] = {lerpRound(prev->colour.r, next->colour.r, t, span),
                             lerpRound(prev->colour.g, next->colour.g, t, span),
                             lerpRound(prev->colour.b, next->colour.b, t, span)};
    }
  }
}

// Fills a ramp with every second colour of a source ramp seen through the lake's tint.
void fillMirroredRamp(Palette& palette, const Ramp& target, const Ramp& source) {
  for (int i = 0; i < target.count; ++i) {
    const int s = i * (source.count - 1) / std::max(1, target.count - 1);
    palette[target.at(i)] = waterTint(palette[source.at(s)]);
  }
}

}  // namespace

Rgb6 waterTint(Rgb6 c) {
  return {std::min(63, (c.r * 9) / 16), std::min(63, (c.g * 11) / 16 + 1),
          std::min(63, (c.b * 13) / 16 + 3)};
}

int nearestIndex(const Palette& palette, Rgb6 c, int first, int count) {
  int best = first;
  int bestDistance = 1 << 30;
  for (int i = first; i < first + count; ++i) {
    const Rgb6 p = palette[i];
    // Green weighs most and blue least, roughly as the eye sees differences.
    const int d = 3 * (p.r - c.r) * (p.r - c.r) + 4 * (p.g - c.g) * (p.g - c.g) +
                  2 * (p.b - c.b) * (p.b - c.b);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

Palette buildPalette() {
  Palette p{};
  p[ramps::kNearBlack] = {0, 0, 3};

  // Dusk sky: deep indigo overhead through violet and rose to a gold horizon glow.
  fillRamp(p, ramps::kSky,
           {{0, {1, 1, 7}},
            {8, {5, 3, 17}},
            {16, {15, 6, 27}},
            {24, {33, 10, 32}},
            {30, {48, 17, 30}},
            {35, {58, 32, 24}},
            {39, {63, 54, 34}}});
  // Stars are neutral greys, which also keeps the stored palette small.
  fillRamp(p, ramps::kStars, {{0, {26, 26, 26}}, {3, {63, 63, 63}}});
  // The small moon: cold stone, shadowed to nearly the sky's darkness.
  fillRamp(p, ramps::kMoon, {{0, {6, 5, 14}}, {4, {30, 28, 36}}, {7, {60, 58, 56}}});
  // The ringed giant: night side near the sky's indigo, lit limb pale jade.
  fillRamp(p, ramps::kPlanet,
           {{0, {4, 3, 12}},
            {7, {9, 12, 24}},
            {14, {18, 30, 36}},
            {20, {36, 48, 44}},
            {23, {56, 62, 52}}});
  fillRamp(p, ramps::kRing, {{0, {14, 10, 22}}, {4, {40, 30, 36}}, {7, {62, 52, 44}}});

  // Mountain ranges, farthest first: each ramp runs from its shadow to its sunlit face. Air
  // between them: the far ranges are lighter, bluer and flatter, the near ones darker and
  // crisper, with the warmest light on the faces turned to the sun.
  fillRamp(p, ramps::kRange[0], {{0, {30, 24, 44}}, {8, {38, 30, 48}}, {15, {54, 42, 50}}});
  fillRamp(p, ramps::kRange[1], {{0, {19, 13, 34}}, {8, {30, 18, 38}}, {15, {54, 32, 36}}});
  fillRamp(p, ramps::kRange[2], {{0, {9, 6, 22}}, {8, {22, 11, 30}}, {15, {56, 30, 30}}});
  fillRamp(p, ramps::kRange[3], {{0, {3, 3, 10}}, {8, {11, 6, 18}}, {15, {50, 26, 24}}});

  fillMirroredRamp(p, ramps::kWaterSky, ramps::kSky);
  for (int k = 0; k < 4; ++k) fillMirroredRamp(p, ramps::kWaterRange[k], ramps::kRange[k]);
  fillRamp(p, ramps::kGlitter, {{0, {44, 30, 22}}, {3, {63, 58, 44}}});

  // Foreground rock: almost black violet, with a warm rim where the glow catches edges.
  fillRamp(p, ramps::kRock,
           {{0, {1, 1, 4}}, {7, {8, 5, 12}}, {8, {20, 10, 16}}, {11, {50, 30, 22}}});
  // Glowing bulbs of the shore reeds.
  fillRamp(p, ramps::kGlow, {{0, {4, 16, 20}}, {3, {16, 44, 44}}, {5, {46, 63, 58}}});
  // Clouds: shadowed bodies darker than the sky behind them, through rose to the gold of the
  // undersides the sun still reaches.
  fillRamp(p, ramps::kCloud,
           {{0, {6, 4, 16}},
            {3, {14, 7, 26}},
            {6, {30, 12, 36}},
            {9, {50, 22, 34}},
            {11, {60, 38, 30}},
            {13, {63, 54, 38}}});
  // Lanterns and windows: a warm ember to a near-white flame.
  fillRamp(p, ramps::kLantern, {{0, {24, 8, 6}}, {3, {54, 28, 8}}, {5, {63, 58, 36}}});
  return p;
}

}  // namespace paint
