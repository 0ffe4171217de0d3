#include <algorithm>
#include <array>
#include <cstdint>

#include "paint/fixed_math.h"
#include "paint/layers.h"
#include "paint/scene.h"

namespace paint {

namespace {

// A 3-D integer vector: x to the right, y down the screen, z towards the viewer.
struct Vec3 {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t z = 0;
};

// Returns the dot product of a and b.
std::int64_t dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A sphere on screen; rows are scaled by 6/5 so it looks round on a 4:3 monitor.
struct Sphere {
  int cx;
  int cy;
  int radius;
};

// Returns the offset of a pixel centre from the sphere centre in 1/16 pixels, rows scaled to
// square pixels.
Vec3 screenOffset(const Sphere& s, int x, int y) {
  return {(x - s.cx) * 16 + 8, ((y - s.cy) * 16 + 8) * 6 / 5, 0};
}

// Sets p to the visible surface point under a pixel and returns true, or returns false
// outside the disc.
bool surfacePoint(const Sphere& s, int x, int y, Vec3& p) {
  p = screenOffset(s, x, y);
  const std::int64_t r = s.radius * 16;
  const std::int64_t d2 = r * r - p.x * p.x - p.y * p.y;
  if (d2 <= 0) return false;
  p.z = isqrt(d2);
  return true;
}

// Sunlight directions, about 1024 long: from the lower left, where the sun went down.
constexpr Vec3 kGiantLight{-760, 430, 490};
constexpr Vec3 kMoonLight{-900, 380, -180};

constexpr Sphere kGiant{424, 50, 40};
constexpr Sphere kMoon{104, 26, 8};

// The ring plane: its in-screen axis is tilted by kRingTilt degrees, and it is seen from
// slightly above, at an inclination whose sine is 1/4 (so the ring looks four times wider
// than tall). Radii are in 1/16 of the giant's radius.
constexpr int kRingTilt = -16;
constexpr int kRingInner = 22;
constexpr int kRingOuter = 37;
constexpr std::int64_t kInclineSin = 256;
constexpr std::int64_t kInclineCos = 991;

// Returns p rotated from screen axes into the ring's axes: u along the ring's long axis,
// v across it on screen, z unchanged.
Vec3 toRingAxes(const Vec3& p) {
  const std::int64_t c = cos1024(kRingTilt);
  const std::int64_t s = sin1024(kRingTilt);
  return {(p.x * c + p.y * s) / 1024, (-p.x * s + p.y * c) / 1024, p.z};
}

// Returns the ring brightness step at ring radius r16 (in 1/16 radii), or -1 in a gap.
int ringStep(std::int64_t r16) {
  if (r16 < kRingInner || r16 >= kRingOuter) return -1;
  // Bright inner bands, a dark gap, then a fainter wide outer band.
  static constexpr std::array<int, 15> kBands{5, 6, 7, 7, 5, 6, 6, -1, 3, 4, 4, 3, 4, 2, 2};
  return kBands[static_cast<std::size_t>(r16 - kRingInner)];
}

// Returns the ring step where a point in ring axes meets the ring plane along the light, or
// -1 if that ray misses the ring: used for the ring's shadow on the planet.
int ringAlongLight(const Vec3& p) {
  const Vec3 light = toRingAxes(kGiantLight);
  // The plane holds the u axis and (0, sin, cos); its normal is (0, -cos, sin).
  const std::int64_t np = -kInclineCos * p.y + kInclineSin * p.z;
  const std::int64_t nl = -kInclineCos * light.y + kInclineSin * light.z;
  if (nl == 0 || (np > 0) == (nl > 0)) return -1;
  const Vec3 hit{p.x - light.x * np / nl, p.y - light.y * np / nl, p.z - light.z * np / nl};
  return ringStep(isqrt(dot(hit, hit)) / kGiant.radius);
}

// Returns true if the ray from a point towards the light passes through the giant.
bool planetBlocksLight(const Vec3& p) {
  const Vec3 light = toRingAxes(kGiantLight);
  const std::int64_t r = kGiant.radius * 16;
  const std::int64_t b = dot(p, light);
  const std::int64_t ll = dot(light, light);
  const std::int64_t disc = b * b - ll * (dot(p, p) - r * r);
  return disc >= 0 && -b + isqrt(disc) > 0;
}

// Returns the step of the giant's surface: latitude bands that curve with the sphere, a soft
// terminator, a bright rim of atmosphere on the sunlit limb, and the rings' shadow.
int giantStep(const Vec3& p) {
  const std::int64_t r = kGiant.radius * 16;
  const std::int64_t light = dot(p, kGiantLight) / r;  // -1024..1024
  const Vec3 q = toRingAxes(p);
  // Latitude along the pole, which is the ring plane's normal.
  const std::int64_t lat = (kInclineCos * q.y - kInclineSin * q.z) / 1024;
  const int band16 = static_cast<int>(lat * 32 / r);
  const int wave = sin1024(static_cast<int>(q.x * 360 / r) + band16 * 47) / 512;
  static constexpr std::array<int, 32> kBandShade{0,  1, 1, 2, 2, 1, 0, -1, -2, -2, -1,
                                                  0,  1, 2, 3, 3, 2, 0, -1, -3, -3, -2,
                                                  -1, 1, 2, 2, 1, 0, 0, -1, -1, 0};
  const int band = kBandShade[static_cast<unsigned>(band16 + wave + 64) % 32];
  const int top = ramps::kPlanet.count - 1;
  if (light < -200) return light > -520 ? 1 : 0;
  int step = static_cast<int>((light + 200) * (top - 2) / 1224) + 1 + band * 2 / 3;
  // Limb: the lit edge glows where the line of sight grazes the atmosphere.
  if (p.z * 6 < r && light > 200) step += 3;
  if (light > -100 && ringAlongLight(q) >= 0) step -= 6;
  return std::clamp(step, 0, top);
}

// Returns the ring step at a pixel, or -1 where there is no ring; front is set when the ring
// passes in front of the planet there.
int ringAt(int x, int y, bool& front) {
  const Vec3 q = toRingAxes(screenOffset(kGiant, x, y));
  const std::int64_t across = q.y * kInclineCos / kInclineSin;
  const std::int64_t r16 = isqrt(q.x * q.x + across * across) / kGiant.radius;
  front = q.y > 0;
  const int step = ringStep(r16);
  if (step < 0) return -1;
  // The ring point in 3-D: on the plane, its depth follows its position across the ring.
  const Vec3 point{q.x, q.y, q.y * kInclineCos / kInclineSin};
  return planetBlocksLight(point) ? 0 : step;
}

}  // namespace

void paintPlanets(IndexImage& canvas) {
  const int reach = kGiant.radius * kRingOuter / 16 + 2;
  for (int y = std::max(0, kGiant.cy - reach); y < std::min(kHorizonRow, kGiant.cy + reach); ++y) {
    for (int x = std::max(0, kGiant.cx - reach); x < std::min(canvas.width, kGiant.cx + reach);
         ++x) {
      bool front = false;
      const int ring = ringAt(x, y, front);
      Vec3 p;
      if (surfacePoint(kGiant, x, y, p) && !(ring >= 0 && front)) {
        canvas.at(x, y) = ramps::kPlanet.at(giantStep(p));
      } else if (ring >= 0) {
        canvas.at(x, y) = ramps::kRing.at(ring);
      }
    }
  }
  for (int y = kMoon.cy - kMoon.radius; y <= kMoon.cy + kMoon.radius; ++y) {
    for (int x = kMoon.cx - kMoon.radius; x <= kMoon.cx + kMoon.radius; ++x) {
      Vec3 p;
      if (!surfacePoint(kMoon, x, y, p)) continue;
      const std::int64_t light = dot(p, kMoonLight) / (kMoon.radius * 16);
      const int step =
          std::clamp(static_cast<int>((light + 100) * 8 / 700), 0, ramps::kMoon.count - 1);
      canvas.at(x, y) = ramps::kMoon.at(step);
    }
  }
}

}  // namespace paint
