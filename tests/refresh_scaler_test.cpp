// A refresh into pixels at a scale: the window's sharp scaling (plain pixel repetition where the
// size is a whole multiple, otherwise rows and columns of equal weight with at most one blended
// pixel at an edge) and the recordings' whole-number scaling, each drawn as its taps say.
#include "host/shared/refresh_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "host/capture/scale.h"
#include "host/window/layout.h"

namespace {

using host::PixelRect;
using host::Prescale;
using host::RefreshScaler;
using host::ScaleTap;

constexpr int kPictureWidth = pc::kVideoWidth;
constexpr int kPictureHeight = pc::kVideoHeight;

constexpr uint32_t kOutside = 0xDEADBEEF;  // what the test puts where the picture must not go

class RefreshScalerTest : public ::testing::Test {
 protected:
  RefreshScalerTest() {
    for (size_t i = 0; i < picture_.size(); ++i)
      picture_[i] = static_cast<uint8_t>(i * 37 + i / 320);
    for (uint32_t i = 0; i < 256; ++i) colours_[i] = 0xFF000000u | i << 16 | (255 - i) << 8 | i;
  }

  // Draws into an image of width x height filled with kOutside, with the picture at rect.
  std::vector<uint32_t> draw(int width, int height, PixelRect rect, Prescale prescale) {
    std::vector<uint32_t> image(static_cast<size_t>(width) * height, kOutside);
    scaler_ = host::sharpScaler(rect, prescale);
    scaler_.draw(picture_, colours_, image.data(), static_cast<size_t>(width));
    return image;
  }

  std::array<uint8_t, pc::kVideoBytes> picture_{};
  host::ColourTable colours_{};
  RefreshScaler scaler_;
};

TEST_F(RefreshScalerTest, AWholeMultipleRepeatsEachPixelAndTouchesNothingOutsideTheRectangle) {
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

TEST_F(RefreshScalerTest, EveryPictureRowAndColumnGetsTheSameShareOfTheWindow) {
  struct Case {
    int width;
    int height;
  };
  constexpr Case kCases[] = {{960, 720}, {1440, 1080}, {2880, 2160}, {500, 375}, {1024, 768}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const PixelRect rect = host::pictureRect(c.width, c.height);
    scaler_ = host::sharpScaler(rect, host::prescaleFor(rect, 16'384));
    const auto check = [](const std::vector<ScaleTap>& taps, int pictureLength) {
      std::vector<double> share(static_cast<size_t>(pictureLength), 0.0);
      for (const ScaleTap& tap : taps) {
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

TEST_F(RefreshScalerTest, AnEdgeBlursIntoAtMostOnePixel) {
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

// What a scaler's taps say each pixel shows, computed pixel by pixel: the column taps' blend of
// each source row, then the row taps' blend of those, each 8-bit channel on its own, b's share
// being weight out of 256.
std::vector<uint32_t> byTheTaps(const RefreshScaler& scaler,
                                const std::array<uint8_t, pc::kVideoBytes>& picture,
                                const host::ColourTable& colours) {
  const auto blend = [](uint32_t a, uint32_t b, uint32_t weight) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t channel =
          ((a >> shift & 0xFF) * (256 - weight) + (b >> shift & 0xFF) * weight) >> 8;
      out |= channel << shift;
    }
    return out;
  };
  const auto across = [&](int row, const ScaleTap& column) {
    const uint8_t* source = picture.data() + static_cast<size_t>(row) * kPictureWidth;
    return blend(colours[source[column.first]], colours[source[column.second]], column.weight);
  };
  std::vector<uint32_t> image;
  for (const ScaleTap& row : scaler.rowTaps()) {
    for (const ScaleTap& column : scaler.columnTaps()) {
      image.push_back(blend(across(row.first, column), across(row.second, column), row.weight));
    }
  }
  return image;
}

TEST_F(RefreshScalerTest, EveryLayoutDrawsWhatItsTapsSay) {
  struct Case {
    const char* name;
    RefreshScaler scaler;
  };
  const auto sharp = [](int width, int height) {
    const PixelRect rect = host::pictureRect(width, height);
    return host::sharpScaler({0, 0, rect.w, rect.h}, host::prescaleFor(rect, 16'384));
  };
  const Case cases[] = {
      {"window 960x720", sharp(960, 720)},
      {"window 1440x1080", sharp(1440, 1080)},
      {"window 1024x768", sharp(1024, 768)},
      {"window 500x375", sharp(500, 375)},
      {"window 101x100", sharp(101, 100)},
      {"window 2133x1600", sharp(2560, 1600)},
      {"window 1600x1200, columns 5 times, rows 6 times", sharp(1600, 1200)},
      {"window 2240x1680, columns 7 times, rows blended", sharp(2240, 1680)},
      {"recording x1", host::CaptureScale(1).colourScaler()},
      {"recording x3", host::CaptureScale(3).colourScaler()},
      {"recording x8", host::CaptureScale(8).colourScaler()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefreshScaler scaler = c.scaler;
    const PixelRect rect = scaler.rect();
    std::vector<uint32_t> image(static_cast<size_t>(rect.w) * rect.h, kOutside);
    scaler.draw(picture_, colours_, image.data(), static_cast<size_t>(rect.w));
    const std::vector<uint32_t> want = byTheTaps(scaler, picture_, colours_);
    ASSERT_EQ(image.size(), want.size());
    for (size_t i = 0; i < image.size(); ++i) {
      ASSERT_EQ(image[i], want[i]) << "at " << i % rect.w << "," << i / rect.w;
    }
  }
}

TEST_F(RefreshScalerTest, ARecordingRepeatsColumnsNTimesAndWholeRowsTo4By3) {
  for (uint32_t n = 1; n <= host::CaptureScale::kMaxFactor; ++n) {
    SCOPED_TRACE(n);
    const host::CaptureScale scale(n);
    RefreshScaler scaler = scale.colourScaler();
    ASSERT_EQ(scaler.rect(),
              (PixelRect{0, 0, static_cast<int>(320 * n), static_cast<int>(240 * n)}));
    std::vector<uint32_t> image(size_t{320} * n * 240 * n);
    scaler.draw(picture_, colours_, image.data(), 320 * n);
    // The colour scaling shows what the indexed one does, pixel for pixel.
    std::vector<uint8_t> indices;
    scale.scale(picture_, host::kWholeRefresh, indices);
    ASSERT_EQ(indices.size(), image.size());
    for (uint32_t r = 0; r < 240 * n; ++r) {
      for (uint32_t c = 0; c < 320 * n; ++c) {
        const size_t at = size_t{r} * 320 * n + c;
        const uint8_t index = picture_[r * 200 / (240 * n) * 320 + c / n];
        ASSERT_EQ(indices[at], index) << "at " << c << "," << r;
        ASSERT_EQ(image[at], colours_[index]) << "at " << c << "," << r;
      }
    }
  }
}

}  // namespace
