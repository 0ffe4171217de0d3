/*
 * Computes roots, sines, rounded quotients and dither thresholds in integers alone, with sin1024
 * and lerpRound both rounding through divRound.
 */
#include "paint/fixed_math.h"

#include <array>
#include <cstddef>

namespace paint {

std::int64_t isqrt(std::int64_t v) {
  if (v <= 0) return 0;
  // Newton's method from an overestimate converges downwards onto floor(sqrt(v)).
  std::int64_t x = v;
  std::int64_t y = (x + 1) / 2;
  while (y < x) {
    x = y;
    y = (x + v / x) / 2;
  }
  return x;
}

int sin1024(int degrees) {
  int d = degrees % 360;
  if (d < 0) d += 360;
  const int sign = d >= 180 ? -1 : 1;
  if (d >= 180) d -= 180;
  // For 210 degrees, d is 30 and sign -1; p is 4500, and 18432000 / 36000 gives -512.
  const std::int64_t p = static_cast<std::int64_t>(d) * (180 - d);
  return sign * static_cast<int>(divRound(4 * p * 1024, 40500 - p));
}

int cos1024(int degrees) {
  return sin1024(degrees + 90);
}

std::int64_t divRound(std::int64_t num, std::int64_t den) {
  // Integer division truncates towards zero, so a negative num is negated first: -7 / 2 becomes
  // -(8 / 2) = -4.
  return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

int lerpRound(int a, int b, std::int64_t num, std::int64_t den) {
  return a + static_cast<int>(divRound(static_cast<std::int64_t>(b - a) * num, den));
}

int bayer16(int x, int y) {
  static constexpr std::array<std::array<int, 4>, 4> kBayer{
      {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
  // The mask repeats the matrix every 4 pixels, negative coordinates included: -1 picks index 3.
  return kBayer[static_cast<std::size_t>(y & 3)][static_cast<std::size_t>(x & 3)];
}

}  // namespace paint
