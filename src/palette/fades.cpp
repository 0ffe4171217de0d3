#include "palette/fades.h"

#include <cstddef>

#include "video/adapter.h"

namespace uvra {
namespace {

constexpr int kFadePasses = 32;          // passes of FadePalette, pass j being j/32 of the way
constexpr int kHalfFadeStep = 16;        // half of 32: rounds each pass's share to the nearest
constexpr int kDarkenPasses = 64;        // passes of FadeToBlack, enough for any 6-bit component
constexpr uint8_t kBrightestLevel = 63;  // the largest 6-bit component

// The share of d added in pass j: j * d / 32 rounded to the nearest integer, halves away from
// zero. Computed in integers it is exact for every byte difference.
int ShareOfPass(int j, int d) {
  const int magnitude = (j * (d < 0 ? -d : d) + kHalfFadeStep) / kFadePasses;
  return d < 0 ? -magnitude : magnitude;
}

}  // namespace

void FadePalette(const Palette& start, const Palette& target, uint16_t delay) {
  Palette output;
  for (int j = 0; j < kFadePasses; ++j) {
    // Each pass is computed afresh from the start palette, so no rounding error builds up.
    for (std::size_t i = 0; i < output.size(); ++i) {
      const int d = target[i] - start[i];
      output[i] = static_cast<uint8_t>(start[i] + ShareOfPass(j, d));
    }
    WaitRetrace();
    SetPalette(output);
    SpinDelay(delay);
  }
}

void FadeToBlack(const Palette& palette, uint16_t delay) {
  Palette working = palette;
  SetPalette(working);
  for (int p = 1; p <= kDarkenPasses; ++p) {
    for (uint8_t& component : working) {
      if (component > 0) --component;
    }
    SpinDelay(delay);
    SetPalette(working);
  }
}

void InvertPalette(Palette& palette) {
  for (uint8_t& component : palette) component = static_cast<uint8_t>(kBrightestLevel - component);
}

}  // namespace uvra
