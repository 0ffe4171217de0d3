#include <algorithm>
#include <array>
#include <cstdint>

#include "paint/fixed_math.h"
#include "paint/layers.h"
#include "paint/random.h"
#include "paint/scene.h"

namespace paint {

namespace {

// Where a colour lands in the lake: a step on one of the water ramps.
struct WaterTone {
  Ramp ramp;
  int step;
};

// Returns the water step matching step s of a source ramp sampled onto a water ramp.
int mirroredStep(const Ramp& source, const Ramp& water, int s) {
  return static_cast<int>(
      divRound(static_cast<std::int64_t>(s) * (water.count - 1), source.count - 1));
}

// Returns, for every palette index, the water tone that mirrors it.
std::array<WaterTone, 256> buildWaterTones(const Palette& palette) {
  std::array<WaterTone, 256> tones{};
  for (int i = 0; i < 256; ++i) {
    if (ramps::kSky.holds(i)) {
      tones[i] = {ramps::kWaterSky,
                  mirroredStep(ramps::kSky, ramps::kWaterSky, ramps::kSky.stepOf(i))};
      continue;
    }
    bool found = false;
    for (int k = 0; k < 4 && !found; ++k) {
      if (!ramps::kRange[k].holds(i)) continue;
      tones[i] = {ramps::kWaterRange[k], mirroredStep(ramps::kRange[k], ramps::kWaterRange[k],
                                                      ramps::kRange[k].stepOf(i))};
      found = true;
    }
    if (found) continue;
    // Anything else (planet, ring, moon, stars) takes the nearest mirrored sky colour.
    const int nearest = nearestIndex(palette, waterTint(palette[i]), ramps::kWaterSky.first,
                                     ramps::kWaterSky.count);
    tones[i] = {ramps::kWaterSky, ramps::kWaterSky.stepOf(nearest)};
  }
  return tones;
}

// Returns the sideways shift of the mirror image on lake row d (0 at the waterline).
int rippleShift(int d) {
  // Waves crowd together towards the horizon, as distance squeezes them.
  const int phase = 5200 / (d + 9) * 7 + d * 23;
  const int amplitude = 1 + d / 16;
  return static_cast<int>(divRound(static_cast<std::int64_t>(sin1024(phase)) * amplitude, 1024));
}

// Paints the sun's broken golden path on the water below the sunset point.
void paintGlitter(IndexImage& canvas) {
  Random rng(0x911773ULL);
  for (int y = kHorizonRow; y < canvas.height; ++y) {
    const int d = y - kHorizonRow;
    const int halfWidth = 5 + d * 2 / 3;
    const int dashes = 1 + (halfWidth > 14 ? 1 : 0) + (d % 3 == 0 ? 1 : 0);
    for (int n = 0; n < dashes; ++n) {
      const int offset = rng.uniform(-halfWidth, halfWidth);
      const int length = rng.uniform(4, 4 + halfWidth / 3);
      const int fall = std::abs(offset) * 4 / (halfWidth + 1) + d / 30;
      const int step = std::clamp(3 - fall, 0, 3);
      for (int x = kSunX + offset - length / 2; x < kSunX + offset + length / 2; ++x) {
        if (canvas.contains(x, y)) canvas.at(x, y) = ramps::kGlitter.at(step);
      }
    }
  }
}

// Lifts short dashes of the lake by a couple of steps: wave crests catching the sky.
void paintWaveCrests(IndexImage& canvas) {
  constexpr std::array<Ramp, 5> kWaterRamps{ramps::kWaterSky, ramps::kWaterRange[0],
                                            ramps::kWaterRange[1], ramps::kWaterRange[2],
                                            ramps::kWaterRange[3]};
  Random rng(0xc4e57ULL);
  for (int y = kHorizonRow + 2; y < canvas.height; ++y) {
    const int d = y - kHorizonRow;
    const int crests = 2 + d / 10;
    for (int n = 0; n < crests; ++n) {
      const int length = rng.uniform(4, 6 + d / 6);
      const int start = rng.uniform(-length, canvas.width);
      const int lift = rng.chance(30) ? 2 : 1;
      for (int x = std::max(0, start); x < std::min(canvas.width, start + length); ++x) {
        const std::uint8_t here = canvas.at(x, y);
        // Only water brightens; glitter and anything else keeps its colour.
        for (const Ramp& ramp : kWaterRamps) {
          if (ramp.holds(here)) canvas.at(x, y) = ramp.at(ramp.stepOf(here) + lift);
        }
      }
    }
  }
}

}  // namespace

void paintWater(IndexImage& canvas, const Palette& palette) {
  const std::array<WaterTone, 256> tones = buildWaterTones(palette);
  for (int y = kHorizonRow; y < canvas.height; ++y) {
    const int d = y - kHorizonRow;
    const int sourceRow = std::max(0, kHorizonRow - 1 - d);
    const int shift = rippleShift(d);
    // Each row repeats its mirror sample over a few columns: horizontal wave streaks.
    const int streak = 2 + d / 22;
    const int phase = static_cast<int>(hash3(d, 0, 77) % static_cast<unsigned>(streak));
    const int darken = d / 20;
    for (int x = 0; x < canvas.width; ++x) {
      const int sample = (x + phase) / streak * streak - phase + shift;
      const int sx = std::clamp(sample, 0, canvas.width - 1);
      const WaterTone tone = tones[canvas.at(sx, sourceRow)];
      canvas.at(x, y) = tone.ramp.at(tone.step - darken);
    }
  }
  paintWaveCrests(canvas);
  paintGlitter(canvas);
}

}  // namespace paint
