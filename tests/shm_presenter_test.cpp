// The window's picture through shared memory, read back from the X server: what the window shows
// is the processor's sharp scaling of the frame to the byte, bars black, after each present in
// turn and at the window's new size after a resize. Needs an X display with MIT-SHM (the tests'
// run gives it Xvfb); skipped without one.
#include "host/window/shm_presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "host/shared/colour.h"
#include "host/window/layout.h"
#include "host/window/processor_scaling.h"

#if UVRA_WINDOW_XSHM
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

#if UVRA_WINDOW_XSHM

struct Size {
  int width;
  int height;
};

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

// One refresh: colour indices and the DAC they name.
struct Frame {
  std::array<uint8_t, pc::kVideoBytes> pixels{};
  std::array<uint8_t, 768> dac{};
};

class ShmPresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    ::unsetenv("SDL_VIDEODRIVER");
    if (!started) GTEST_SKIP() << "no X server answers: " << SDL_GetError();
    videoStarted_ = true;
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    // Stripes, blocks and single pixels of every index; the second frame through another DAC.
    for (size_t i = 0; i < pc::kVideoBytes; ++i) {
      const size_t x = i % 320;
      const size_t y = i / 320;
      const auto index = static_cast<uint8_t>(y < 100 ? (x * 7 + y * 3) : (x / 16 * 16 + y / 25));
      first_.pixels[i] = second_.pixels[i] = index;
    }
    for (size_t i = 0; i < 768; ++i) {
      first_.dac[i] = static_cast<uint8_t>((i * 37 + i / 3) % 64);
      second_.dac[i] = static_cast<uint8_t>(63 - first_.dac[i]);
    }
  }
  void TearDown() override {
    presenter_.reset();
    window_.reset();
    if (display_ != nullptr) XCloseDisplay(display_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  Window xWindow() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_GetWindowWMInfo(window_.get(), &info);
    return info.info.x11.window;
  }

  // The window's size as the server has it.
  Size serverSize() const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, xWindow(), &attributes);
    return {attributes.width, attributes.height};
  }

  // What the window shows, as 0xRRGGBB pixels, top row first.
  std::vector<uint32_t> shown(Size size) const {
    XImage* image = XGetImage(display_, xWindow(), 0, 0, static_cast<unsigned>(size.width),
                              static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    const auto channel = [](unsigned long pixel, unsigned long mask) {
      int shift = 0;
      while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
      }
      return static_cast<uint32_t>((pixel >> shift) & 0xFF);
    };
    std::vector<uint32_t> rgb;
    rgb.reserve(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        rgb.push_back(channel(pixel, image->red_mask) << 16 |
                      channel(pixel, image->green_mask) << 8 | channel(pixel, image->blue_mask));
      }
    }
    XDestroyImage(image);
    return rgb;
  }

  // The frame as the processor's sharp scaling draws it in a window of size, bars black.
  static std::vector<uint32_t> expected(const Frame& frame, Size size) {
    const host::PixelRect rect = host::pictureRect(size.width, size.height);
    host::RefreshScaler scaler = host::sharpScaler(rect, host::prescaleFor(rect, 16'384));
    std::vector<uint32_t> picture(static_cast<size_t>(size.width) * size.height, 0);
    scaler.draw(frame.pixels, host::colourTableOf(frame.dac, host::kXrgb8888), picture.data(),
                static_cast<size_t>(size.width));
    return picture;
  }

  // The mix of parts as the processor's scaling draws it into a window of size, bars black.
  static std::vector<uint32_t> expectedBlend(std::span<const host::BlendPart> parts, Size size) {
    std::vector<uint32_t> picture(static_cast<size_t>(size.width) * size.height, 0);
    host::ProcessorScaling scaling;
    scaling.drawBlend(parts, host::WindowImage{picture.data(), static_cast<size_t>(size.width),
                                               size.width, size.height, host::kXrgb8888});
    return picture;
  }

  // How many of the window's pixels differ from want.
  size_t wrongPixels(const std::vector<uint32_t>& want, Size size) const {
    const std::vector<uint32_t> got = shown(size);
    if (got.size() != want.size()) return want.size();
    size_t wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) wrong += got[i] != want[i] ? 1 : 0;
    return wrong;
  }

  // How many of the window's pixels differ from the frame's drawing.
  size_t wrongPixels(const Frame& frame, Size size) const {
    return wrongPixels(expected(frame, size), size);
  }

  Frame first_;
  Frame second_;
  Display* display_ = nullptr;  // the test's own connection, to read the window back
  bool videoStarted_ = false;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<host::ShmPresenter> presenter_;
};

TEST_F(ShmPresenterTest, EachPresentShowsItsFrameAtTheWindowsSize) {
  struct Case {
    std::string_view what;
    Size before;  // the first frame's window
    Size after;   // the second frame's, resized in between where it differs
  };
  const Case cases[] = {
      {"a whole factor", {960, 720}, {960, 720}},
      {"bars at the sides", {1000, 700}, {1000, 700}},
      {"resized to bars above and below", {960, 720}, {800, 700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    presenter_.reset();
    window_.reset(SDL_CreateWindow("uvra_tests", 0, 0, c.before.width, c.before.height, 0));
    ASSERT_TRUE(window_) << SDL_GetError();
    presenter_ = host::makeShmPresenter(window_.get());
    if (!presenter_) GTEST_SKIP() << "the X server shares no memory with this process";

    presenter_->prepare(first_.pixels, first_.dac);
    presenter_->show();
    presenter_->waitUntilShown();
    EXPECT_EQ(wrongPixels(first_, c.before), 0U);

    const bool resized = c.after.width != c.before.width || c.after.height != c.before.height;
    if (resized) {
      SDL_SetWindowSize(window_.get(), c.after.width, c.after.height);
      for (int tries = 0; tries < 400; ++tries) {
        SDL_PumpEvents();
        const Size now = serverSize();
        if (now.width == c.after.width && now.height == c.after.height) break;
        SDL_Delay(5);
      }
    }
    presenter_->prepare(second_.pixels, second_.dac);
    // Drawn, not yet shown: the window still holds the first frame, whole.
    if (!resized) {
      EXPECT_EQ(wrongPixels(first_, c.before), 0U);
    }
    presenter_->show();
    presenter_->waitUntilShown();
    EXPECT_EQ(wrongPixels(second_, c.after), 0U);
  }
}

// A blend (a refresh that mixes two pictures) drawn a row a run and repeated by the server is the
// mix the processor's scaling draws whole, at a factor whose rows repeat and at one whose rows
// also blend.
TEST_F(ShmPresenterTest, ABlendShowsTheMixAtTheWindowsSize) {
  const host::BlendPart parts[] = {{first_.pixels, first_.dac, host::PixelMix::kWhole / 4},
                                   {second_.pixels, second_.dac, host::PixelMix::kWhole * 3 / 4}};
  for (const Size size : {Size{1600, 1200}, Size{1000, 700}}) {
    SCOPED_TRACE(size.width);
    presenter_.reset();
    window_.reset(SDL_CreateWindow("uvra_tests", 0, 0, size.width, size.height, 0));
    ASSERT_TRUE(window_) << SDL_GetError();
    presenter_ = host::makeShmPresenter(window_.get());
    if (!presenter_) GTEST_SKIP() << "the X server shares no memory with this process";
    presenter_->prepareBlend(parts);
    presenter_->show();
    presenter_->waitUntilShown();
    EXPECT_EQ(wrongPixels(expectedBlend(parts, size), size), 0U);
  }
}

#endif

}  // namespace
