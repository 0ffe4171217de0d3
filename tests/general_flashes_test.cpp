// The general flash measure on small pictures whose luminance follows a rule over time.
#include "host/shared/general_flashes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kPixels = 100;
constexpr uint64_t kFrameUs = 10'000;  // pictures 100 a second

// A picture's luminance at a moment: pixel i of kPixels at t seconds.
using Rule = float (*)(std::size_t i, double t);

host::FlashMeter measured(Rule rule, double seconds) {
  host::FlashMeter meter(kPixels);
  std::vector<float> picture(kPixels);
  for (uint64_t us = 0; us <= static_cast<uint64_t>(seconds * 1e6); us += kFrameUs) {
    for (std::size_t i = 0; i < kPixels; ++i) picture[i] = rule(i, static_cast<double>(us) / 1e6);
    meter.add(us, picture);
  }
  return meter;
}

// Black and white swapped `swaps` times a second over the first `area` pixels, the rest black.
template <int swaps, std::size_t area = kPixels, int lowPercent = 0, int highPercent = 100>
float swapping(std::size_t i, double t) {
  const bool high = i < area && static_cast<int64_t>(std::floor(t * swaps)) % 2 == 1;
  return static_cast<float>(high ? highPercent : lowPercent) / 100.0F;
}

TEST(GeneralFlashesTest, FlashesASecondOverAQuarterOfThePictureAgainstTheThreshold) {
  struct Case {
    const char* name;
    Rule rule;
    double worst;  // flashes in the worst second
  };
  const Case kCases[] = {
      {"swapped 8 times a second (4 Hz)", swapping<8>, 4.0},
      {"swapped 7 times a second", swapping<7>, 3.5},
      {"swapped 6 times a second: three flashes, not more", swapping<6>, 3.0},
      {"swapped 4 times a second (2 Hz)", swapping<4>, 2.0},
      {"one fade from black to white",
       [](std::size_t, double t) { return float(std::min(t, 1.0)); }, 0.5},
      {"a fade to white and back in a second",
       [](std::size_t, double t) { return float(t < 0.5 ? 2 * t : std::max(0.0, 2 - 2 * t)); },
       1.0},
      {"a wipe: each pixel turns white once, one after another",
       [](std::size_t i, double t) { return t * 50 > double(i) ? 1.0F : 0.0F; }, 0.5},
      {"swapped 8 times a second over a fifth of the picture", swapping<8, 20>, 0.0},
      {"swapped 8 times a second over a quarter of the picture", swapping<8, 25>, 4.0},
      {"0.85 and 1.0 swapped 8 times a second: the darker is too bright", swapping<8, kPixels, 85>,
       0.0},
      {"0.79 and 0.95 swapped 8 times a second", swapping<8, kPixels, 79, 95>, 4.0},
      {"0 and 0.09 swapped 8 times a second: too small a change", swapping<8, kPixels, 0, 9>, 0.0},
      {"a flicker of 0.04 around 0.5 each picture",
       [](std::size_t, double t) {
         return 0.5F + (std::lround(t * 100) % 2 == 0 ? 0.04F : -0.04F);
       },
       0.0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const host::FlashMeter meter = measured(c.rule, 3.0);
    EXPECT_DOUBLE_EQ(meter.worstFlashesPerSecond(), c.worst);
    EXPECT_EQ(meter.overThreshold(), c.worst > 3.0);
  }
}

TEST(GeneralFlashesTest, PixelsThatTurnInTurnAddUpButNeverTwiceForOneTurn) {
  // Two halves swap once a second each, a quarter of a second apart: though one half or the other
  // turns four times a second, each pixel flashes once a second, and so does the picture.
  const host::FlashMeter halves = measured(
      [](std::size_t i, double t) {
        const double shifted = i < kPixels / 2 ? t : t + 0.25;
        return static_cast<int64_t>(std::floor(shifted * 2)) % 2 == 1 ? 1.0F : 0.0F;
      },
      3.0);
  EXPECT_DOUBLE_EQ(halves.worstFlashesPerSecond(), 1.0);

  // A tenth of the pixels swapping fast never makes the picture turn, however often they do.
  const host::FlashMeter few = measured(swapping<30, 10>, 3.0);
  EXPECT_EQ(few.transitions(), 0U);
}

TEST(GeneralFlashesTest, LuminanceIsTheLinearisedSrgbWeighted) {
  EXPECT_FLOAT_EQ(host::relativeLuminance(0, 0, 0), 0.0F);
  EXPECT_FLOAT_EQ(host::relativeLuminance(255, 255, 255), 1.0F);
  EXPECT_NEAR(host::relativeLuminance(255, 0, 0), 0.2126F, 1e-6);
  EXPECT_NEAR(host::relativeLuminance(0, 255, 0), 0.7152F, 1e-6);
  EXPECT_NEAR(host::relativeLuminance(0, 0, 255), 0.0722F, 1e-6);
  // Mid grey is a fifth of white's light, not a half; the curve's straight foot below 10/255.
  EXPECT_NEAR(host::relativeLuminance(128, 128, 128), 0.2158F, 1e-4);
  EXPECT_NEAR(host::relativeLuminance(10, 10, 10), 10 / 255.0 / 12.92, 1e-6);

  // A picture of indices goes through its palette: entry 1 white, entry 0 black.
  std::array<uint8_t, 768> palette{};
  palette[3] = palette[4] = palette[5] = 255;
  host::FlashMeter meter(4);
  for (uint64_t k = 0; k < 100; ++k) {
    const uint8_t index = k / 10 % 2 == 1 ? 1 : 0;  // swapped ten times a second
    const std::array<uint8_t, 4> indices{index, index, index, 0};
    meter.add(k * kFrameUs, indices, palette);
  }
  EXPECT_DOUBLE_EQ(meter.worstFlashesPerSecond(), 4.5);
  EXPECT_THROW(meter.add(1'000'000, std::array<uint8_t, 3>{}, palette), std::invalid_argument);
}

}  // namespace
