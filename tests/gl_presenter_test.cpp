// The picture drawn by GL, read back from the window: the sharp look equals the processor's sharp
// scaling to the byte, and the CRT look equals the processor's kernel within 2/255 a component,
// at sizes that take each variant, bars and all. Needs a display with GL 3.3 or GL ES 3.0 (the
// tests' run gives it Xvfb, whose GL rasterises on the processor); skipped without one.
#include "host/window/gl_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "host/shared/crt_look.h"
#include "host/window/layout.h"

namespace {

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

class GlPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display to make a GL window on";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // A picture of every colour index in stripes, blocks and single pixels, through a DAC of
    // every level.
    for (size_t i = 0; i < pixels_.size(); ++i) {
      const size_t x = i % 320;
      const size_t y = i / 320;
      pixels_[i] = static_cast<uint8_t>(y < 100 ? (x * 7 + y * 3) : (x / 16 * 16 + y / 25));
    }
    for (size_t i = 0; i < dac_.size(); ++i) dac_[i] = static_cast<uint8_t>((i * 37 + i / 3) % 64);
  }
  void TearDown() override {
    presenter_.reset();
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The drawable of a GL window of width x height as the look asked draws the picture.
  std::vector<uint8_t> drawn(int width, int height, host::Look look) {
    presenter_.reset();
    window_.reset();
    window_.reset(SDL_CreateWindow("uvra_tests", 0, 0, width, height, SDL_WINDOW_OPENGL));
    if (!window_) return {};
    presenter_ = host::makeGlPresenter(window_.get(), false, true, look);
    if (!presenter_) return {};
    presenter_->prepare(pixels_, dac_);
    return presenter_->readBack();
  }

  std::array<uint8_t, pc::kVideoBytes> pixels_{};
  std::array<uint8_t, 768> dac_{};
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<host::Presenter> presenter_;
};

struct Size {
  int width;
  int height;
};

// The largest difference of a component between the drawable (RGBA bytes) and the processor's
// picture (kRgbaBytes pixels of width x height) inside rect, and whether the bars are black.
int largestDifference(const std::vector<uint8_t>& drawable, int drawableWidth,
                      const host::PixelRect& rect, const std::vector<uint32_t>& picture) {
  int largest = 0;
  for (int y = 0; y < rect.h; ++y) {
    for (int x = 0; x < rect.w; ++x) {
      const size_t at = (static_cast<size_t>(rect.y + y) * drawableWidth + rect.x + x) * 4;
      const uint32_t want = picture[static_cast<size_t>(y) * rect.w + x];
      for (int ch = 0; ch < 3; ++ch) {
        const int got = drawable[at + ch];
        const int expected = static_cast<int>(want >> (8 * ch) & 0xFF);
        largest = std::max(largest, std::abs(got - expected));
      }
    }
  }
  return largest;
}

bool barsBlack(const std::vector<uint8_t>& drawable, int width, int height,
               const host::PixelRect& rect) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h) continue;
      const size_t at = (static_cast<size_t>(y) * width + x) * 4;
      if (drawable[at] != 0 || drawable[at + 1] != 0 || drawable[at + 2] != 0) return false;
    }
  }
  return true;
}

TEST_F(GlPresenterTest, TheSharpLookIsTheProcessorsSharpScalingToTheByte) {
  for (const Size size : {Size{960, 720}, Size{1000, 700}, Size{1437, 1080}, Size{1600, 1200}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    const std::vector<uint8_t> drawable = drawn(size.width, size.height, host::Look::Sharp);
    if (drawable.empty()) GTEST_SKIP() << "no GL 3.3 or GL ES 3.0 context: " << SDL_GetError();
    const host::PixelRect rect = host::pictureRect(size.width, size.height);
    host::RefreshScaler scaler =
        host::sharpScaler({0, 0, rect.w, rect.h}, host::prescaleFor(rect, 16'384));
    std::vector<uint32_t> picture(static_cast<size_t>(rect.w) * rect.h);
    scaler.draw(pixels_, host::colourTableOf(dac_, host::kRgbaBytes), picture.data(),
                static_cast<size_t>(rect.w));
    EXPECT_EQ(largestDifference(drawable, size.width, rect, picture), 0);
    EXPECT_TRUE(barsBlack(drawable, size.width, size.height, rect));
    EXPECT_EQ(presenter_->look(), "sharp");
  }
}

TEST_F(GlPresenterTest, TheCrtLookIsTheProcessorsKernelWithinTwoLevels) {
  struct Case {
    Size size;
    const char* variant;
  };
  for (const Case& c :
       {Case{{960, 720}, "crt-2x"}, Case{{1600, 1200}, "crt-3x"}, Case{{2200, 1602}, "crt-4x"}}) {
    SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height);
    const std::vector<uint8_t> drawable = drawn(c.size.width, c.size.height, host::Look::Crt);
    if (drawable.empty()) GTEST_SKIP() << "no GL 3.3 or GL ES 3.0 context: " << SDL_GetError();
    EXPECT_EQ(presenter_->look(), c.variant);
    const host::PixelRect rect = host::pictureRect(c.size.width, c.size.height);
    host::CrtKernel kernel(host::chooseLook(c.size.width, c.size.height, host::Look::Crt), rect.w,
                           rect.h);
    std::vector<uint32_t> picture(static_cast<size_t>(rect.w) * rect.h);
    kernel.draw(pixels_, dac_, host::kRgbaBytes, picture.data(), static_cast<size_t>(rect.w));
    EXPECT_LE(largestDifference(drawable, c.size.width, rect, picture), 2);
    EXPECT_TRUE(barsBlack(drawable, c.size.width, c.size.height, rect));
  }
}

}  // namespace
