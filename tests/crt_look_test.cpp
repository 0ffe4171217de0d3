// The CRT look: which variant an output of each size draws, and the processor's kernel against
// its math as written (a straight double-precision transcription, as a shader would follow it),
// on a flat field (the monitor's scanlines with gaps between) and run to run.
#include "host/shared/crt_look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using host::chooseLook;
using host::CrtKernel;
using host::Look;
using host::LookVariant;

TEST(CrtLook, TheVariantGoesByWholeOutputRowsAScanlineOfThe43Picture) {
  struct Case {
    int width;
    int height;
    Look asked;
    LookVariant drawn;
  };
  const Case cases[] = {
      {960, 720, Look::Auto, LookVariant::Sharp},     // 1.8 rows a scanline
      {1280, 960, Look::Auto, LookVariant::Crt2x},    // 2.4
      {1440, 1080, Look::Auto, LookVariant::Crt2x},   // 2.7
      {1920, 1080, Look::Auto, LookVariant::Crt2x},   // the 4:3 picture is 1440 x 1080
      {1600, 1200, Look::Auto, LookVariant::Crt3x},   // 3
      {2560, 1440, Look::Auto, LookVariant::Crt3x},   // 3.6
      {2880, 2160, Look::Auto, LookVariant::Crt4x},   // 5.4
      {1600, 900, Look::Auto, LookVariant::Crt2x},    // 1200 x 900: 2.25
      {1000, 2000, Look::Auto, LookVariant::Sharp},   // 1000 x 750 for all the height
      {960, 720, Look::Crt, LookVariant::Crt2x},      // forced: never sharp
      {320, 200, Look::Crt, LookVariant::Crt2x},      //
      {1600, 1200, Look::Crt, LookVariant::Crt3x},    //
      {2880, 2160, Look::Crt, LookVariant::Crt4x},    //
      {2880, 2160, Look::Sharp, LookVariant::Sharp},  // forced sharp
      {1280, 960, Look::Sharp, LookVariant::Sharp},   //
      {0, 0, Look::Auto, LookVariant::Sharp},         // a window not shown yet
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseLook(c.width, c.height, c.asked), c.drawn)
        << c.width << "x" << c.height << " " << host::nameOf(c.asked);
  }
}

TEST(CrtLook, NamesGoBothWays) {
  for (const Look look : {Look::Sharp, Look::Crt, Look::Auto}) {
    EXPECT_EQ(host::lookNamed(host::nameOf(look)), look);
  }
  EXPECT_EQ(host::lookNamed("CRT"), std::nullopt);
  EXPECT_EQ(host::lookNamed("crt-3x"), std::nullopt);  // a variant is drawn, not asked for
  EXPECT_EQ(host::nameOf(LookVariant::Crt4x), "crt-4x");
}

TEST(CrtLook, TheLinearTableIsItsFormula) {
  for (int level = 0; level < 64; ++level) {
    EXPECT_EQ(host::linearLevel(static_cast<uint8_t>(level)),
              static_cast<float>(std::pow(level / 63.0, 2.4)))
        << level;
  }
  std::array<uint8_t, 768> dac{};
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i * 7 % 64);
  host::LinearPalette palette{};
  host::linearPaletteOf(dac, palette);
  for (size_t i = 0; i < dac.size(); ++i) ASSERT_EQ(palette[i], host::linearLevel(dac[i])) << i;
}

TEST(CrtLook, TheBeamGainMakesWhiteAverageOneOverAScanline) {
  for (const LookVariant v : {LookVariant::Crt2x, LookVariant::Crt3x, LookVariant::Crt4x}) {
    const host::CrtParameters p = host::crtParameters(v);
    const double s = p.sigmaBright;
    double sum = 0;
    constexpr int kSteps = 100'000;
    for (int i = 0; i < kSteps; ++i) {
      const double d = (i + 0.5) / kSteps;
      sum += std::exp(-d * d / (2 * s * s)) + std::exp(-(1 - d) * (1 - d) / (2 * s * s));
    }
    EXPECT_NEAR(sum / kSteps * p.beamGain, 1.0, 1e-6) << host::nameOf(v);
  }
}

// The kernel's math as written in crt_look.h, step by step in double precision.
uint8_t referenceComponent(const host::CrtParameters& p, const uint8_t* indices,
                           const std::array<uint8_t, 768>& dac, int width, int height, int x, int y,
                           int ch) {
  const auto light = [&](int row, int column) {
    return std::pow(dac[3 * indices[row * 320 + column] + ch] / 63.0, 2.4);
  };
  const double u = (x + 0.5) * 320 / width;
  const double v = (y + 0.5) * p.scanlines / height;
  const auto blurred = [&](int row) {
    const double c = std::floor(u);
    double sum = 0;
    double weights = 0;
    for (int j = -1; j <= 1; ++j) {
      const double w = std::exp(-std::pow(u - (c + j + 0.5), 2) / (2 * p.blurWidth * p.blurWidth));
      sum += w * light(row, std::clamp(static_cast<int>(c) + j, 0, 319));
      weights += w;
    }
    return sum / weights;
  };
  const int k0 = static_cast<int>(std::floor(v - 0.5));
  const double d0 = v - (k0 + 0.5);
  double beam = 0;
  for (const auto& [k, d] : {std::pair{k0, d0}, std::pair{k0 + 1, 1 - d0}}) {
    if (k < 0 || k >= p.scanlines) continue;
    const double c = blurred(k * 200 / p.scanlines);
    const double sigma = p.sigmaDark + (p.sigmaBright - p.sigmaDark) * c;
    beam += c * std::exp(-d * d / (2 * sigma * sigma));
  }
  const double l = beam * p.beamGain * host::maskFactor(p, x, y, ch) * p.maskGain;
  return static_cast<uint8_t>(std::lround(255 * std::pow(std::clamp(l, 0.0, 1.0), 1 / 2.2)));
}

struct Picture {
  std::array<uint8_t, pc::kVideoBytes> indices{};
  std::array<uint8_t, 768> dac{};
};

// Every kind of detail: single-pixel noise, sharp edges, flat areas, all 64 levels.
Picture testPicture() {
  Picture picture;
  uint32_t state = 12345;
  for (size_t i = 0; i < picture.indices.size(); ++i) {
    state = state * 1664525 + 1013904223;
    const size_t x = i % 320;
    const size_t y = i / 320;
    picture.indices[i] = y < 100 ? static_cast<uint8_t>(state >> 24)
                                 : static_cast<uint8_t>((x / 40 + y / 25) % 2 ? 255 : x % 64);
  }
  for (size_t i = 0; i < picture.dac.size(); ++i) {
    picture.dac[i] = static_cast<uint8_t>(i < 192 ? i / 3 : (i * 31 + 7) % 64);
  }
  picture.dac[765] = picture.dac[766] = picture.dac[767] = 63;
  return picture;
}

std::vector<uint32_t> drawn(CrtKernel& kernel, const Picture& picture) {
  std::vector<uint32_t> out(static_cast<size_t>(kernel.width()) * kernel.height());
  kernel.draw(picture.indices, picture.dac, host::kXrgb8888, out.data(),
              static_cast<size_t>(kernel.width()));
  return out;
}

TEST(CrtLook, TheKernelFollowsItsMathWithinOneLevel) {
  const Picture picture = testPicture();
  struct Case {
    LookVariant variant;
    int width;
    int height;
  };
  // Each variant at a size it is drawn at, and at one that is no whole multiple of anything.
  const Case cases[] = {{LookVariant::Crt2x, 1280, 960},
                        {LookVariant::Crt3x, 1600, 1200},
                        {LookVariant::Crt4x, 1000, 750},
                        {LookVariant::Crt2x, 641, 479}};
  for (const Case& c : cases) {
    CrtKernel kernel(c.variant, c.width, c.height);
    const std::vector<uint32_t> out = drawn(kernel, picture);
    const host::CrtParameters p = host::crtParameters(c.variant);
    int worst = 0;
    // Every 7th row and column of the whole: edges, both halves of the picture.
    for (int y = 0; y < c.height; y += (y < 12 || y > c.height - 12) ? 1 : 7) {
      for (int x = 0; x < c.width; x += (x < 6 || x > c.width - 6) ? 1 : 7) {
        const uint32_t pixel = out[static_cast<size_t>(y) * c.width + x];
        for (int ch = 0; ch < 3; ++ch) {
          const int got = static_cast<int>(pixel >> (16 - 8 * ch) & 0xFF);
          const int want = referenceComponent(p, picture.indices.data(), picture.dac, c.width,
                                              c.height, x, y, ch);
          worst = std::max(worst, std::abs(got - want));
          ASSERT_LE(std::abs(got - want), 1)
              << host::nameOf(c.variant) << " " << c.width << "x" << c.height << " at " << x << ","
              << y << " ch " << ch << ": " << got << " against " << want;
        }
      }
    }
    EXPECT_LE(worst, 1);
  }
}

// Each row's mean luminance, in encoded levels.
std::vector<double> rowLuminance(const std::vector<uint32_t>& image, int width, int height) {
  std::vector<double> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    double sum = 0;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = image[static_cast<size_t>(y) * width + x];
      sum += 0.2126 * (p >> 16 & 0xFF) + 0.7152 * (p >> 8 & 0xFF) + 0.0722 * (p & 0xFF);
    }
    rows[static_cast<size_t>(y)] = sum / width;
  }
  return rows;
}

// The strongest frequency of the rows' luminance, in cycles per picture height, leaving out the
// mean itself.
int strongestRowFrequency(const std::vector<double>& rows) {
  const auto height = static_cast<int>(rows.size());
  int best = 0;
  double bestPower = -1;
  for (int f = 1; f <= height / 2; ++f) {
    std::complex<double> sum = 0;
    for (int y = 0; y < height; ++y) {
      sum += rows[static_cast<size_t>(y)] *
             std::polar(1.0, -2 * std::numbers::pi * f * (y + 0.5) / height);
    }
    if (std::norm(sum) > bestPower) {
      bestPower = std::norm(sum);
      best = f;
    }
  }
  return best;
}

TEST(CrtLook, AFlatFieldShowsTheMonitorsScanlinesWithDarkerGaps) {
  struct Case {
    LookVariant variant;
    int width;
    int height;
    int scanlines;
  };
  // crt-2x draws a beam for each of the 200 rows; the others the monitor's 400.
  const Case cases[] = {{LookVariant::Crt2x, 1440, 1080, 200},
                        {LookVariant::Crt3x, 1600, 1200, 400},
                        {LookVariant::Crt4x, 2880, 2160, 400}};
  for (const Case& c : cases) {
    for (const uint8_t level : {uint8_t{63}, uint8_t{40}, uint8_t{20}}) {
      Picture flat;
      flat.dac.fill(level);
      CrtKernel kernel(c.variant, c.width, c.height);
      const std::vector<uint32_t> out = drawn(kernel, flat);
      const std::vector<double> rows = rowLuminance(out, c.width, c.height);
      EXPECT_EQ(strongestRowFrequency(rows), c.scanlines)
          << host::nameOf(c.variant) << " level " << int{level};
      // A scanline's middle row is bright, the gap between it and the next darker.
      const auto rowOf = [&](double scanline) {
        return rows[static_cast<size_t>(scanline * c.height / c.scanlines)];
      };
      const int middle = c.scanlines / 2;
      EXPECT_GT(rowOf(middle + 0.5), rowOf(middle + 1) + 8)
          << host::nameOf(c.variant) << " level " << int{level};
    }
  }
}

TEST(CrtLook, TheSameFrameGivesTheSamePixelsEveryTime) {
  const Picture picture = testPicture();
  CrtKernel kernel(LookVariant::Crt4x, 1280, 960);
  const std::vector<uint32_t> first = drawn(kernel, picture);
  Picture other = picture;
  other.dac.fill(9);
  (void)drawn(kernel, other);  // a draw between leaves nothing behind
  EXPECT_EQ(drawn(kernel, picture), first);
  CrtKernel fresh(LookVariant::Crt4x, 1280, 960);
  EXPECT_EQ(drawn(fresh, picture), first);
}

TEST(CrtLook, EachRowIsDrawnThroughItsOwnDac) {
  const Picture picture = testPicture();
  Picture dark = picture;
  for (uint8_t& c : dark.dac) c = static_cast<uint8_t>(c / 2);
  // Rows 0-99 drawn with the picture's DAC, rows 100-199 with the darker one.
  std::vector<pc::DacRegisters> rowDacs(pc::kVideoHeight);
  for (size_t y = 0; y < rowDacs.size(); ++y) {
    std::copy_n((y < 100 ? picture.dac : dark.dac).begin(), 768, rowDacs[y].begin());
  }
  pc::Frame frame{.mode = pc::VideoMode::Graphics320,
                  .pixels = picture.indices,
                  .dac = picture.dac,
                  .rowDacs = rowDacs};
  constexpr int kWidth = 640;
  constexpr int kHeight = 480;
  CrtKernel kernel(LookVariant::Crt2x, kWidth, kHeight);
  std::vector<uint32_t> mixed(kWidth * kHeight);
  kernel.draw(frame, host::kXrgb8888, mixed.data(), kWidth);
  const std::vector<uint32_t> light = drawn(kernel, picture);
  const std::vector<uint32_t> darker = drawn(kernel, dark);
  // Away from row 100, where two beams of the two DACs meet.
  for (int y = 0; y < kHeight; ++y) {
    if (std::abs(y - kHeight / 2) < 6) continue;
    const auto at = static_cast<size_t>(y) * kWidth;
    const std::vector<uint32_t>& want = y < kHeight / 2 ? light : darker;
    ASSERT_TRUE(std::equal(mixed.begin() + at, mixed.begin() + at + kWidth, want.begin() + at))
        << "row " << y;
  }
}

}  // namespace
