// The window's scaling on the processor: plain pixel repetition where the size is a whole
// multiple, otherwise rows and columns of equal weight with at most one blended pixel at an edge.
#include "host/window_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using host::kPictureHeight;
using host::kPictureWidth;
using host::PixelRect;
using host::Prescale;
using host::SharpScaler;

constexpr uint32_t kOutside = 0xDEADBEEF;  // what the test puts where the picture must not go

class SharpScalerTest : public ::testing::Test {
 protected:
  SharpScalerTest() {
    for (size_t i = 0; i < picture_.size(); ++i)
      picture_[i] = static_cast<uint8_t>(i * 37 + i / 320);
    for (uint32_t i = 0; i < 256; ++i) colours_[i] = 0xFF000000u | i << 16 | (255 - i) << 8 | i;
  }

  // Draws into an image of width x height filled with kOutside, with the picture at rect.
  std::vector<uint32_t> draw(int width, int height, PixelRect rect, Prescale prescale) {
    std::vector<uint32_t> image(static_cast<size_t>(width) * height, kOutside);
    scaler_.setLayout(rect, prescale);
    scaler_.draw(picture_, colours_, image.data(), width);
    return image;
  }

  std::array<uint8_t, pc::kVideoBytes> picture_{};
  std::array<uint32_t, 256> colours_{};
  SharpScaler scaler_;
};

TEST_F(SharpScalerTest, AWholeMultipleRepeatsEachPixelAndTouchesNothingOutsideTheRectangle) {
  const PixelRect rect{5, 7, 3 * kPictureWidth, 3 * kPictureHeight};
  const int width = rect.x + rect.w + 4;
  const int height = rect.y + rect.h + 2;
  const auto image = draw(width, height, rect, {3, 3});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t got = image[static_cast<size_t>(y) * width + x];
      const bool inside = x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
      const uint32_t want =
          inside ? colours_[picture_[(y - rect.y) / 3 * kPictureWidth + (x - rect.x) / 3]]
                 : kOutside;
      ASSERT_EQ(got, want) << "at " << x << "," << y;
    }
  }
}

TEST_F(SharpScalerTest, EveryPictureRowAndColumnGetsTheSameShareOfTheWindow) {
  struct Case {
    int width;
    int height;
  };
  constexpr Case kCases[] = {{960, 720}, {1440, 1080}, {2880, 2160}, {500, 375}, {1024, 768}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const PixelRect rect = host::pictureRect(c.width, c.height);
    scaler_.setLayout(rect, host::prescaleFor(rect, 16'384));
    const auto check = [](const std::vector<SharpScaler::Tap>& taps, int pictureLength) {
      std::vector<double> share(static_cast<size_t>(pictureLength), 0.0);
      for (const SharpScaler::Tap& tap : taps) {
        // A blend is only ever of two neighbours.
        ASSERT_TRUE(tap.second == tap.first || tap.second == tap.first + 1);
        share[static_cast<size_t>(tap.first)] += (256.0 - tap.weight) / 256;
        share[static_cast<size_t>(tap.second)] += tap.weight / 256.0;
      }
      // Within a fifth of a window pixel of the even share, where repeating pixels alone would
      // be off by 0.4 or more (3 rows for some picture rows and 4 for others at 720).
      const double even = static_cast<double>(taps.size()) / pictureLength;
      for (int i = 0; i < pictureLength; ++i) {
        EXPECT_NEAR(share[static_cast<size_t>(i)], even, 0.2) << "picture row or column " << i;
      }
    };
    check(scaler_.columnTaps(), kPictureWidth);
    check(scaler_.rowTaps(), kPictureHeight);
  }
}

TEST_F(SharpScalerTest, AnEdgeBlursIntoAtMostOnePixel) {
  // Left half colour 10, right half colour 200, top half and bottom half swapped.
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const bool first = (x < 160) == (y < 100);
      picture_[static_cast<size_t>(y) * kPictureWidth + x] = first ? 10 : 200;
    }
  }
  const PixelRect rect = host::pictureRect(1440, 1080);
  const auto image = draw(rect.w, rect.h, {0, 0, rect.w, rect.h}, host::prescaleFor(rect, 16'384));
  const auto pure = [&](uint32_t c) { return c == colours_[10] || c == colours_[200]; };
  for (int y = 0; y < rect.h; ++y) {
    const auto row = image.begin() + static_cast<ptrdiff_t>(y) * rect.w;
    EXPECT_LE(std::count_if(row, row + rect.w, [&](uint32_t c) { return !pure(c); }), 1) << y;
  }
  for (int x = 0; x < rect.w; ++x) {
    int blended = 0;
    for (int y = 0; y < rect.h; ++y)
      blended += pure(image[static_cast<size_t>(y) * rect.w + x]) ? 0 : 1;
    // The column that blurs across the vertical edge is blended all the way down.
    if (blended != rect.h) {
      EXPECT_LE(blended, 1) << x;
    }
  }
}

}  // namespace
