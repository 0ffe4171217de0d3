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

  // Mountain ranges, farthest first: each ramp runs from its shadow to its sunlit face;
  // the far ranges sink into the horizon haze, the near ones are darker and crisper.
  fillRamp(p, ramps::kRange[0], {{0, {30, 16, 36}}, {8, {40, 22, 38}}, {15, {56, 36, 38}}});
  fillRamp(p, ramps::kRange[1], {{0, {19, 10, 31}}, {8, {32, 16, 34}}, {15, {54, 30, 32}}});
  fillRamp(p, ramps::kRange[2], {{0, {10, 6, 22}}, {8, {24, 12, 32}}, {15, {52, 28, 34}}});
  fillRamp(p, ramps::kRange[3], {{0, {4, 4, 12}}, {8, {12, 8, 22}}, {15, {40, 22, 34}}});

  fillMirroredRamp(p, ramps::kWaterSky, ramps::kSky);
  for (int k = 0; k < 4; ++k) fillMirroredRamp(p, ramps::kWaterRange[k], ramps::kRange[k]);
  fillRamp(p, ramps::kGlitter, {{0, {44, 30, 22}}, {3, {63, 58, 44}}});

  // Foreground rock: almost black violet, with a warm rim where the glow catches edges.
  fillRamp(p, ramps::kRock,
           {{0, {1, 1, 4}}, {7, {8, 5, 12}}, {8, {20, 10, 16}}, {11, {50, 30, 22}}});
  // Glowing bulbs of the shore reeds.
  fillRamp(p, ramps::kGlow, {{0, {4, 16, 20}}, {3, {16, 44, 44}}, {5, {46, 63, 58}}});
  return p;
}

}  // namespace paint
