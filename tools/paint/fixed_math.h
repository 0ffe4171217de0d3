// The painter's integer arithmetic: square roots, sines and rounding, the same on every machine.
#pragma once

#include <cstdint>

namespace paint {

// Returns floor(sqrt(v)) for v >= 0 and 0 for negative v.
std::int64_t isqrt(std::int64_t v);

// Returns sin(degrees) scaled to [-1024, 1024] using Bhaskara's rational approximation.
int sin1024(int degrees);

// Returns cos(degrees) scaled to [-1024, 1024] using the same approximation as sin1024.
int cos1024(int degrees);

// Returns num / den rounded to the nearest integer, halves away from zero; den must be positive.
std::int64_t divRound(std::int64_t num, std::int64_t den);

// Returns the integer between a and b at fraction num / den, rounded to nearest.
int lerpRound(int a, int b, std::int64_t num, std::int64_t den);

// Returns the ordered-dither threshold (0..15) of pixel (x, y): the 4x4 Bayer matrix, so that a
// share of k sixteenths lit is a regular, evenly spread scatter.
int bayer16(int x, int y);

}  // namespace paint
