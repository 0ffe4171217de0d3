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

// Returns the sky ramp position in 1/16 steps for a sky pixel.
int skyStep16(int x, int y) {
  const int top = ramps::kSky.count - 1;
  const std::int64_t h = kHorizonRow - 1 - y;
  // General twilight: the whole sky brightens towards the horizon, a little faster low down.
  const std::int64_t t = std::clamp<std::int64_t>(142 - h, 0, 142);
  const int twilight = static_cast<int>(t * (3 * 142 + t) * 31 / (4 * 142 * 142));
  // Sun glow: elliptical contours centred where the sun set, much wider than tall.
  const std::int64_t ex = static_cast<std::int64_t>(x - kSunX) * 1024 / 230;
  const std::int64_t ey = h * 1024 / 120;
  const std::int64_t e = isqrt(ex * ex + ey * ey);
  const std::int64_t glowFade = std::max<std::int64_t>(0, 1024 - e);
  const int glow16 = static_cast<int>(glowFade * top * 16 / 1024);
  return std::clamp(twilight * 16 + glow16 * (top - twilight) / top, 0, top * 16);
}

// The 4x4 Bayer threshold matrix, in 1/16 steps.
constexpr std::array<std::array<int, 4>, 4> kBayer{
    {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};

// Sky steps from which the ramp is ordered-dithered: only the bright glow, where neighbouring
// colours differ most, gets it.
constexpr int kDitherFromStep = 27;

// A thin streak of cloud: centre, half length in columns and thickness in rows.
struct Cloud {
  int x;
  int y;
  int halfLength;
  int rows;
};

constexpr std::array<Cloud, 14> kClouds{{
    {150, 92, 70, 3},
    {230, 86, 48, 2},
    {96, 80, 40, 2},
    {190, 100, 90, 2},
    {300, 95, 60, 2},
    {40, 98, 50, 2},
    {380, 104, 70, 2},
    {470, 90, 46, 2},
    {130, 108, 60, 1},
    {205, 66, 64, 2},
    {120, 58, 38, 1},
    {412, 72, 58, 2},
    {300, 52, 30, 1},
    {455, 80, 40, 1},
}};

// Paints one cloud streak: the ends taper raggedly; the underside catches the sunset and
// takes a brighter sky tone, the top a darker one.
void paintCloud(IndexImage& canvas, const Cloud& c) {
  for (int row = 0; row < c.rows; ++row) {
    const int y = c.y + row;
    // Upper rows are shorter, so the streak has a flat, lit base.
    const int length = c.halfLength * (c.rows + 1 - (c.rows - 1 - row)) / (c.rows + 1);
    for (int dx = -length; dx <= length; ++dx) {
      const int x = c.x + dx;
      const int ragged = static_cast<int>(hash3(x / 4, y, 31) % 16);
      if (std::abs(dx) * 16 > length * 16 - ragged * 3 || !canvas.contains(x, y)) continue;
      const int lit = row == c.rows - 1 ? 4 : -2;
      canvas.at(x, y) = ramps::kSky.at(skyStep(x, y + 6) + lit);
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
      const int s16 = skyStep16(x, y);
      const int step = s16 / 16 >= kDitherFromStep ? (s16 + kBayer[y % 4][x % 4]) / 16 : s16 / 16;
      canvas.at(x, y) = ramps::kSky.at(step);
    }
  }
}

void paintStars(IndexImage& canvas) {
  Random rng(0x57a125ULL);
  for (int n = 0; n < 560; ++n) {
    const int x = rng.uniform(1, canvas.width - 2);
    const int y = rng.uniform(1, kHorizonRow - 20);
    const int brightness = rng.uniform(0, 99);
    // Stars drown in the glow: keep them where the sky is dark, and only bright ones lower.
    const int step = skyStep(x, y);
    if (step > 14 || rng.uniform(0, 14) < step) continue;
    const int level = brightness < 60 ? 0 : brightness < 85 ? 1 : brightness < 96 ? 2 : 3;
    canvas.at(x, y) = ramps::kStars.at(level);
    if (level == 3) {
      // The brightest few get a small cross, as a lens would show them.
      canvas.at(x - 1, y) = ramps::kStars.at(0);
      canvas.at(x + 1, y) = ramps::kStars.at(0);
      canvas.at(x, y - 1) = ramps::kStars.at(0);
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

}  // namespace paint
