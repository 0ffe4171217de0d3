#include <algorithm>
#include <array>
#include <cstdint>

#include "paint/fixed_math.h"
#include "paint/fractal.h"
#include "paint/layers.h"
#include "paint/scene.h"

namespace paint {

namespace {

// A mountain massif along a range: centre column, half width and extra height in rows.
struct Massif {
  int x;
  int halfWidth;
  int rows;
};

// How one mountain range looks; heights are in 1/16 rows above the waterline.
struct RangeStyle {
  std::uint64_t seed;
  Ramp ramp;
  int baseRows;                   // height of the range between massifs
  std::array<Massif, 3> massifs;  // where it rises higher
  int stretch;                    // columns per height-field cell: near ranges are broader
  int tilt16;    // 1/16 rows the ground climbs per depth row, as seen from the shore
  int contrast;  // percent of the lighting kept; haze flattens the far ranges
  int lift;      // ramp steps added everywhere; haze also brightens
  int mist;      // ramp steps added at the waterline by the mist over the lake
};

constexpr int kDepth = 64;
constexpr int kCell = 64;
// Rows above the waterline that the lake mist reaches.
constexpr int kMistRows = 10;
// Half the width of the notch the ridges leave for the sun's glow.
constexpr int kNotchHalfWidth = 34;
// Lighting levels a face is put in: a few flat planes, not a speckle of every level.
constexpr int kPlanes = 6;

// Farthest first. Fields: seed, ramp, base rows, massifs {x, half width, rows}, stretch,
// tilt, contrast, lift, mist.
constexpr std::array<RangeStyle, 4> kRanges{{
    {0x1a11, ramps::kRange[0], 18, {{{300, 110, 58}, {50, 80, 44}, {470, 70, 36}}}, 2, 2, 55, 3, 3},
    {0x2b22, ramps::kRange[1], 14, {{{110, 70, 40}, {250, 60, 30}, {420, 80, 34}}}, 2, 2, 80, 1, 4},
    {0x3c33, ramps::kRange[2], 8, {{{360, 80, 32}, {20, 60, 30}, {230, 40, 18}}}, 3, 3, 95, 0, 5},
    {0x4d44, ramps::kRange[3], 4, {{{490, 60, 22}, {280, 50, 12}, {60, 50, 16}}}, 4, 3, 100, 0, 6},
}};

// Returns the height in 1/16 rows that a range's outline aims for at column x and depth row z
// (0 along the back crest).
int envelopeAt(const RangeStyle& style, int x, int z) {
  int rows16 = style.baseRows * 16;
  for (const Massif& m : style.massifs) {
    // The massif's ridge runs towards the viewer slanting and winding, not straight at us.
    const int slant = static_cast<int>(hash3(m.x, 0, static_cast<int>(style.seed)) % 5) - 2;
    const int ridgeX = m.x + z * slant * m.halfWidth / (kDepth * 3) +
                       sin1024(z * 13 + m.x) * m.halfWidth / (1024 * 10);
    // A tent with slightly concave flanks: peaks stay pointed, feet spread out.
    const int tent = std::max(0, 1024 - std::abs(x - ridgeX) * 1024 / m.halfWidth);
    rows16 += m.rows * 16 * tent / 1024 * (tent + 1024) / 2048;
  }
  // A notch in every ridge where the sun went down, so its glow meets the darkest rock there.
  const int notch = std::max(0, 1024 - std::abs(x - kSunX) * 1024 / kNotchHalfWidth);
  return rows16 - rows16 * notch / 1024 * 3 / 4;
}

// Returns a height field for one range: the designed outline along the back, falling to the
// waterline at the front, roughened by diamond-square displacement.
HeightField buildRange(const RangeStyle& style) {
  Random rng(style.seed);
  const int cells = kPanoramaWidth / style.stretch + 4;
  // Noise in 1/1024 of the outline height, so the tall massifs get the boldest relief.
  constexpr int kRelief = 1024 * 45 / 100;
  const auto seedAt = [&](int, int) { return rng.uniform(-kRelief, kRelief); };
  HeightField f = diamondSquare(cells, kDepth + 1, kCell, seedAt, kRelief, 60, rng);
  for (int z = 0; z < f.depth; ++z) {
    // Full height along the back crest, sinking into the lake along the front rows.
    const int back = (kDepth - z) * 1024 / kDepth;
    const int profile = 1024 - (1024 - back) * (1024 - back) / 1024;
    for (int x = 0; x < f.width; ++x) {
      const int outline = envelopeAt(style, x * style.stretch, z) * profile / 1024;
      f.cell(x, z) = std::max(0, outline * (1024 + f.cell(x, z)) / 1024);
    }
  }
  return f;
}

// Sub-steps per height-field depth row when rendering, so steep faces are not filled in
// long single-colour strokes.
constexpr int kSubsteps = 4;
constexpr int kRows = kDepth * kSubsteps + 1;

// The range resampled to one value per screen column and render depth step.
struct Surface {
  std::vector<int> heights;  // 1/16 rows above the waterline
  int at(int x, int zs) const {
    x = std::clamp(x, 0, kPanoramaWidth - 1);
    zs = std::clamp(zs, 0, kRows - 1);
    return heights[static_cast<std::size_t>(zs) * kPanoramaWidth + x];
  }
};

// Returns the height field bilinearly resampled to screen columns and render depth steps.
Surface resample(const HeightField& f, const RangeStyle& style) {
  Surface s;
  s.heights.resize(static_cast<std::size_t>(kPanoramaWidth) * kRows);
  for (int zs = 0; zs < kRows; ++zs) {
    const int z = zs / kSubsteps;
    const int fz = zs % kSubsteps;
    for (int x = 0; x < kPanoramaWidth; ++x) {
      const int cell = x / style.stretch;
      const int fx = x % style.stretch;
      const int near = lerpRound(f.at(cell, z), f.at(cell + 1, z), fx, style.stretch);
      const int far = lerpRound(f.at(cell, z + 1), f.at(cell + 1, z + 1), fx, style.stretch);
      s.heights[static_cast<std::size_t>(zs) * kPanoramaWidth + x] =
          lerpRound(near, far, fz, kSubsteps);
    }
  }
  return s;
}

// Returns which surface points lie in the shadow of ground nearer the light (on the left).
std::vector<std::uint8_t> castShadows(const Surface& s) {
  std::vector<std::uint8_t> shadow(static_cast<std::size_t>(kPanoramaWidth) * kRows, 0);
  // Shadows fall away from the sun on both sides of it.
  for (int zs = 0; zs < kRows; ++zs) {
    for (const int direction : {1, -1}) {
      int line = 0;
      for (int x = kSunX; x >= 0 && x < kPanoramaWidth; x += direction) {
        const int h = s.at(x, zs);
        // The shadow line sinks 0.6 rows per column: a low evening sun.
        line -= 16 * 3 / 5;
        if (h < line) shadow[static_cast<std::size_t>(zs) * kPanoramaWidth + x] = 1;
        line = std::max(line, h);
      }
    }
  }
  return shadow;
}

// Returns the ramp step for the ground at (x, zs): sunlit from the left and a little from
// behind, flattened and brightened by the range's haze.
int shadeAt(const Surface& s, const RangeStyle& style, int x, int zs, bool shadowed,
            int glowHeight) {
  // Slopes in 1/1024 rows per column (sx) and per cell of depth (sz, positive rising towards
  // the viewer), each measured across a few steps to keep the shading calm.
  const std::int64_t sx = static_cast<std::int64_t>(s.at(x + 2, zs) - s.at(x - 2, zs)) * 16;
  const std::int64_t sz =
      static_cast<std::int64_t>(s.at(x, zs + kSubsteps) - s.at(x, zs - kSubsteps)) * 32 /
      style.stretch;
  // Normal (-sx, 1, -sz) against light from the sun's side, above and behind: faces turned
  // to the sun are lit, those turned away shadowed.
  const std::int64_t toward = std::clamp((x - kSunX) * 1024 / 40, -1024, 1024);
  const std::int64_t dot = sx * 800 * toward / 1024 + 1024 * 420 - sz * 300;
  const std::int64_t length = isqrt(sx * sx + 1024 * 1024 + sz * sz);
  const int top = style.ramp.count - 1;
  int level = static_cast<int>(std::max<std::int64_t>(0, dot / std::max<std::int64_t>(1, length)));
  if (shadowed) level = level / 4;
  level = std::min(level, 1023) * kPlanes / 1024 * 1024 / (kPlanes - 1);
  int step = 2 + level * (top - 2) / 1024;
  const int mid = top / 2;
  step = mid + (step - mid) * style.contrast / 100 + style.lift;
  // Alpenglow: the last light lingers on the high sunlit faces.
  if (!shadowed && level > 560 && s.at(x, zs) > glowHeight) {
    step += 1 + (s.at(x, zs) - glowHeight) * 3 / std::max(1, glowHeight);
  }
  return std::clamp(step, 0, top);
}

// Draws one range with a floating-horizon renderer: depth steps front to back, each column
// drawing only what rises above everything already drawn in front of it.
void drawRange(IndexImage& canvas, const RangeStyle& style) {
  const Surface surface = resample(buildRange(style), style);
  const std::vector<std::uint8_t> shadow = castShadows(surface);
  int highest = 0;
  for (int x = 0; x < kPanoramaWidth; ++x) highest = std::max(highest, envelopeAt(style, x, 0));
  const int glowHeight = highest * 55 / 100;
  for (int x = 0; x < kPanoramaWidth; ++x) {
    int drawnTop = kHorizonRow;
    for (int zs = kRows - 1; zs >= 0; --zs) {
      const int climb = surface.at(x, zs) + (kRows - 1 - zs) * style.tilt16 / kSubsteps;
      const int y = std::max(0, kHorizonRow - 1 - climb / 16);
      if (y >= drawnTop) continue;
      const bool shadowed = shadow[static_cast<std::size_t>(zs) * kPanoramaWidth + x] != 0;
      const int step = shadeAt(surface, style, x, zs, shadowed, glowHeight);
      for (int row = y; row < drawnTop; ++row) {
        // Mist lies on the lake: the last rows above the water fade towards the lit tones.
        const int mist = std::max(0, kMistRows - (kHorizonRow - 1 - row)) * style.mist / kMistRows;
        canvas.at(x, row) = style.ramp.at(step + mist);
      }
      drawnTop = y;
    }
  }
}

}  // namespace

void paintMountains(IndexImage& canvas) {
  for (const RangeStyle& style : kRanges) drawRange(canvas, style);
}

}  // namespace paint
