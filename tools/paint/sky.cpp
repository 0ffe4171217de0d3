#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "paint/fixed_math.h"
#include "paint/layers.h"
#include "paint/random.h"
#include "paint/scene.h"

namespace paint {

namespace {

// Returns smooth value noise in 0..1024 at (x, y): hashed lattice values every cell columns and
// cellRows rows, blended bilinearly.
int valueNoise(int x, int y, int cell, int cellRows, int seed) {
  const int cx = x / cell;
  const int cy = y / cellRows;
  const int fx = x % cell;
  const int fy = y % cellRows;
  const auto corner = [&](int i, int j) {
    return static_cast<int>(hash3(cx + i, cy + j, seed) % 1025);
  };
  const int top = lerpRound(corner(0, 0), corner(1, 0), fx, cell);
  const int bottom = lerpRound(corner(0, 1), corner(1, 1), fx, cell);
  return lerpRound(top, bottom, fy, cellRows);
}

// The star band's centre row at column x: it falls from the top edge over the sunset's side of
// the sky to the upper left, so that every top row crosses it.
int bandCentreRow(int x) {
  return 44 - x * 50 / 320;
}

// Returns the star band's brightening in 1/16 sky steps at a pixel: a soft-edged river of
// faint light, clumped and split by a darker lane of dust.
int bandLight16(int x, int y) {
  constexpr int kHalfRows = 11;
  const int dy = std::abs(y - bandCentreRow(x));
  if (dy >= kHalfRows) return 0;
  const int across = 1024 - dy * dy * 1024 / (kHalfRows * kHalfRows);
  const int clumps = 384 + valueNoise(x + 64, y + 64, 24, 6, 0x6a1) * 5 / 8;
  const int lane =
      std::abs(y - bandCentreRow(x) - 2 + (valueNoise(x, 0, 40, 1, 0x6a2) - 512) / 160);
  const int dust = lane < 2 ? 420 : 1024;
  return across * clumps / 1024 * dust / 1024 * 9 * 16 / 1024;
}

// Returns the sky ramp position in 1/16 steps for a sky pixel.
int skyStep16(int x, int y) {
  const int top = ramps::kSky.count - 1;
  const std::int64_t h = kHorizonRow - 1 - y;
  // General twilight: the whole sky brightens towards the horizon, a little faster low down,
  // and overhead a little towards the side where the sun went down.
  const std::int64_t t = std::clamp<std::int64_t>(142 - h, 0, 142);
  const int twilight = static_cast<int>(t * (3 * 142 + t) * 31 / (4 * 142 * 142));
  const int sunSide = std::max(0, 240 - std::abs(x - kSunX)) * 2 * 16 / 240;
  // Sun glow: elliptical contours centred where the sun set, much wider than tall.
  const std::int64_t ex = static_cast<std::int64_t>(x - kSunX) * 1024 / 230;
  const std::int64_t ey = h * 1024 / 120;
  const std::int64_t e = isqrt(ex * ex + ey * ey);
  const std::int64_t glowFade = std::max<std::int64_t>(0, 1024 - e);
  const int glow16 = static_cast<int>(glowFade * top * 16 / 1024);
  const int base = twilight * 16 + sunSide + glow16 * (top - twilight) / top;
  // The star band shows only where the sky is still dark.
  const int band = bandLight16(x, y) * std::max(0, 16 * 18 - base) / (16 * 18);
  return std::clamp(base + band, 0, top * 16);
}

// Sky steps from which neighbouring ramp entries differ enough to need mixing at the band
// edges; the darker sky has entries to spare and keeps clean bands.
constexpr int kDitherFromStep = 22;
// The most a band edge mixes in of its neighbour, in sixteenths: a sparse ordered scatter that
// thickens towards the edge and never reaches an even checkerboard.
constexpr int kEdgeMix = 6;

// Returns the sky step at a pixel: the band of s16, with a sparse ordered scatter of the next
// band in its last sixteenths and of the previous band in its first.
int ditheredStep(int s16, int x, int y) {
  const int step = s16 / 16;
  if (step < kDitherFromStep) return step;
  const int fraction = s16 % 16;
  const int threshold = bayer16(x, y);
  if (threshold < fraction - (15 - kEdgeMix)) return step + 1;
  if (threshold < kEdgeMix - fraction) return step - 1;
  return step;
}

// A cloud: centre column, base row, half length in columns and height in rows at its middle,
// and its layer: 0 for the near clouds high overhead, 1 for the far ones low over the ranges,
// 2 for the thin high wisps.
struct Cloud {
  int x;
  int y;
  int halfLength;
  int rows;
  int layer;
};

constexpr std::array<Cloud, 21> kClouds{{
    // Near: large, with dark tops and bright undersides.
    {72, 64, 50, 12, 0},
    {244, 72, 58, 14, 0},
    {156, 50, 32, 9, 0},
    {306, 58, 30, 9, 0},
    {500, 112, 40, 9, 0},
    // Far: small, thin and pale, crowded over the ranges.
    {124, 100, 34, 3, 1},
    {206, 95, 42, 4, 1},
    {36, 104, 28, 3, 1},
    {292, 101, 30, 3, 1},
    {168, 109, 56, 3, 1},
    {380, 108, 36, 3, 1},
    {470, 100, 30, 2, 1},
    {88, 86, 22, 2, 1},
    // Wisps: long threads high up, the top ones cut by the picture's edge.
    {44, 3, 80, 2, 2},
    {210, 1, 96, 2, 2},
    {130, 14, 62, 2, 2},
    {290, 10, 46, 1, 2},
    {20, 22, 40, 1, 2},
    {236, 26, 52, 1, 2},
    {410, 4, 90, 2, 2},
    {350, 18, 40, 1, 2},
}};

// Returns the cloud ramp step for a cloud pixel r rows above the base of a cloud of height
// `height` at that column: lit from below by the sun, the more the nearer the sun it lies.
int cloudStep(const Cloud& c, int x, int r, int height) {
  const int sunward = std::max(0, 1024 - std::abs(x - kSunX) * 1024 / 280);
  const int lit = 1024 - r * 1024 / std::max(1, height);  // 1024 at the base
  switch (c.layer) {
    case 0:
      return (lit * lit / 1024) * (5 + sunward * 8 / 1024) / 1024;
    case 1:
      return 3 + lit * (2 + sunward * 7 / 1024) / 1024;
    default:
      return 2 + lit * (1 + sunward * 5 / 1024) / 1024;
  }
}

// Paints one cloud: a lens with a lumpy crown and a flatter base, tapering to points at its
// ends; wisps bow along their length.
void paintCloud(IndexImage& canvas, const Cloud& c) {
  for (int dx = -c.halfLength; dx <= c.halfLength; ++dx) {
    const int x = c.x + dx;
    const int u = std::abs(dx) * 1024 / c.halfLength;
    const int body = 1024 - u * u / 1024;
    const int lumps =
        c.layer == 2 ? 1024 : 560 + valueNoise(x + 512, c.y * 7, 7, 1, c.x) * 464 / 1024;
    const int height = (c.rows * body * lumps / 1024 + 512) / 1024;
    const int bow = c.layer == 2 ? dx * dx / (c.halfLength * 14) : (1024 - body) * 2 / 1024;
    const int base = c.y - bow;
    for (int r = 0; r < height; ++r) {
      const int y = base - r;
      if (!canvas.contains(x, y)) continue;
      canvas.at(x, y) = ramps::kCloud.at(cloudStep(c, x, r, height));
    }
  }
}

}  // namespace

int skyStep(int x, int y) {
  return skyStep16(x, y) / 16;
}

void paintSky(IndexImage& canvas) {
  for (int y = 0; y < kHorizonRow; ++y) {
    for (int x = 0; x < canvas.width; ++x) {
      canvas.at(x, y) = ramps::kSky.at(ditheredStep(skyStep16(x, y), x, y));
    }
  }
}

void paintStars(IndexImage& canvas) {
  Random rng(0x57a125ULL);
  for (int n = 0; n < 900; ++n) {
    const int x = rng.uniform(1, canvas.width - 2);
    const int y = rng.uniform(0, kHorizonRow - 20);
    const int brightness = rng.uniform(0, 99);
    // Stars drown in the glow: keep them where the sky is dark, and only bright ones lower.
    const int step = skyStep(x, y);
    if (step > 14 || rng.uniform(0, 14) < step) continue;
    // The star band is thick with them; elsewhere only one in two stays.
    if (bandLight16(x, y) == 0 && rng.chance(50)) continue;
    const int level = brightness < 60 ? 0 : brightness < 85 ? 1 : brightness < 96 ? 2 : 3;
    canvas.at(x, y) = ramps::kStars.at(level);
    if (level == 3) {
      // The brightest few get a small cross, as a lens would show them.
      canvas.at(x - 1, y) = ramps::kStars.at(0);
      canvas.at(x + 1, y) = ramps::kStars.at(0);
      if (y > 0) canvas.at(x, y - 1) = ramps::kStars.at(0);
      canvas.at(x, y + 1) = ramps::kStars.at(0);
    }
  }
}

void paintMeteor(IndexImage& canvas) {
  // Falls down to the left, two columns per row, its tail fading behind it.
  constexpr int kHeadX = 262;
  constexpr int kHeadY = 34;
  for (int i = 0; i < 16; ++i) {
    const int x = kHeadX + i;
    const int y = kHeadY - i / 2;
    canvas.at(x, y) = ramps::kStars.at(3 - i * 4 / 16);
  }
}

void paintClouds(IndexImage& canvas) {
  for (const Cloud& c : kClouds) paintCloud(canvas, c);
}

void paintSunRim(IndexImage& canvas) {
  // The last of the sun: a disc behind the foothills whose top shows in the ridges' notch, white at
  // its heart and gold at its edge; the ranges painted after it cut it to a sliver.
  constexpr int kRadius = 7;
  constexpr int kCentreRow = kHorizonRow - 15;
  for (int y = kCentreRow - kRadius; y < kHorizonRow; ++y) {
    for (int x = kSunX - 2 * kRadius; x <= kSunX + 2 * kRadius; ++x) {
      // Columns count double: the disc is round on a 4:3 screen's tall pixels.
      const int dx = (x - kSunX) * 5;
      const int dy = (y - kCentreRow) * 6;
      const int d2 = dx * dx + dy * dy;
      const int r2 = 36 * kRadius * kRadius;
      if (d2 < r2 / 2) {
        canvas.at(x, y) = ramps::kStars.at(3);
      } else if (d2 < r2) {
        canvas.at(x, y) = ramps::kLantern.at(5);
      }
    }
  }
}

}  // namespace paint
