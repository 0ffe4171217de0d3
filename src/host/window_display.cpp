#include "host/window_display.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "host/stop_signals.h"
#include "host/window_keymap.h"
#include "host/window_layout.h"

namespace host {
namespace {

constexpr const char* kTitle = "KALMORIAN UVRA";
constexpr int kDefaultWidth = 960;  // three times 320 x 240, the picture at 4:3
constexpr int kDefaultHeight = 720;
constexpr int kScaleWidth = 320;  // --scale N opens N times this
constexpr int kScaleHeight = 240;
using SteadyClock = std::chrono::steady_clock;

// The host's steady clock, in milliseconds.
double steadyMs() {
  return std::chrono::duration<double, std::milli>(SteadyClock::now().time_since_epoch()).count();
}

[[noreturn]] void cannotOpen(const std::string& why) {
  throw std::runtime_error("cannot open a window (" + why +
                           "); run uvra --headless to play the show without one");
}

}  // namespace

SdlVideo::SdlVideo() {
  // SIGINT and SIGTERM are the show's own (they end it with 255), not SDL's quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A compositor that keeps compositing shows each refresh whole; bypassing it would tear.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  // Presents come at the PC's 70 Hz, paced by the machine clock; a present that waited for the
  // desktop's own refresh would hold the clock back.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  const bool driverChosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
#if defined(__unix__) && !defined(__APPLE__)
  // With no display named, SDL would try every kind in turn, and some complain on the terminal.
  if (!driverChosen && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    cannotOpen("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
  }
#endif
  if (SDL_Init(SDL_INIT_VIDEO) != 0) cannotOpen(SDL_GetError());
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  // Where no display answers, SDL falls back on drivers that show nothing to anyone.
  if (!driverChosen && (driver == "offscreen" || driver == "dummy" || driver == "evdev")) {
    SDL_Quit();
    cannotOpen("no display answered");
  }
  // On X11 the window's own pixels (drawn only where the renderer would draw on the processor)
  // go to the server through shared memory; by default SDL would pass them through yet another
  // renderer, which costs several times the drawing.
  if (driver == "x11") {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
}

SdlVideo::~SdlVideo() {
  SDL_Quit();
}

WindowDisplay::WindowDisplay(pc::Machine& machine, const Options& options) : machine_(machine) {
  const int width = options.scale > 0 ? options.scale * kScaleWidth : kDefaultWidth;
  const int height = options.scale > 0 ? options.scale * kScaleHeight : kDefaultHeight;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                 height, flags));
  if (!window_) cannotOpen(SDL_GetError());
  try {
    presenter_ = makePresenter(window_.get());
  } catch (const std::runtime_error& e) {
    cannotOpen(e.what());
  }
  // Keys are read by where they sit; no text entry, so no input method pops up.
  SDL_StopTextInput();
}

void WindowDisplay::refresh(const pc::Frame& frame) {
  takeEvents();
  if (stopRequested()) return;
  const bool draw = visible() && (takeFrame(frame) || needsRedraw_);
  if (draw) presenter_->prepare(pixels_, dac_);
  const double dueMs = pacer_.dueMs(frame.time, steadyMs());
  std::this_thread::sleep_until(
      SteadyClock::time_point(std::chrono::duration_cast<SteadyClock::duration>(
          std::chrono::duration<double, std::milli>(dueMs))));
  if (draw) {
    presenter_->show();
    needsRedraw_ = false;
    if (steadyMs() - dueMs >= kRefreshMs) ++presentedLate_;
  }
}

void WindowDisplay::takeEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        requestStop();
        break;
      case SDL_KEYDOWN:
        onKey(event.key);
        break;
      case SDL_MOUSEMOTION:
        onMouseMotion(event.motion.x, event.motion.y);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) requestStop();
        needsRedraw_ = true;  // shown, exposed, resized, restored: the picture must be drawn anew
        break;
      case SDL_RENDER_DEVICE_RESET:
        presenter_->reset();
        needsRedraw_ = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
        needsRedraw_ = true;
        break;
      default:
        break;
    }
  }
}

void WindowDisplay::onKey(const SDL_KeyboardEvent& key) {
  const WindowKey mapped = mapWindowKey(key.keysym.scancode, key.keysym.mod);
  if (mapped.togglesFullscreen) {
    if (key.repeat != 0) return;
    const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    needsRedraw_ = true;
    return;
  }
  // A key held down repeats, as the PC keyboard's typematic does.
  machine_.pressKey(mapped.pc);
}

void WindowDisplay::onMouseMotion(int x, int y) {
  int windowWidth = 0;
  int windowHeight = 0;
  int pixelWidth = 0;
  int pixelHeight = 0;
  SDL_GetWindowSize(window_.get(), &windowWidth, &windowHeight);
  SDL_GetWindowSizeInPixels(window_.get(), &pixelWidth, &pixelHeight);
  if (windowWidth <= 0 || windowHeight <= 0) return;
  // The pointer comes in window points; on a high-DPI screen the picture lies in finer pixels.
  const SDL_Point at{x * pixelWidth / windowWidth, y * pixelHeight / windowHeight};
  const PixelRect r = pictureRect(pixelWidth, pixelHeight);
  const SDL_Rect picture{r.x, r.y, r.w, r.h};
  SDL_ShowCursor(SDL_PointInRect(&at, &picture) ? SDL_DISABLE : SDL_ENABLE);
}

bool WindowDisplay::visible() const {
  return (SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

bool WindowDisplay::takeFrame(const pc::Frame& frame) {
  if (std::equal(frame.pixels.begin(), frame.pixels.end(), pixels_.begin()) &&
      std::equal(frame.dac.begin(), frame.dac.end(), dac_.begin())) {
    return false;
  }
  std::copy(frame.pixels.begin(), frame.pixels.end(), pixels_.begin());
  std::copy(frame.dac.begin(), frame.dac.end(), dac_.begin());
  return true;
}

std::unique_ptr<ShowWindow> openWindow(pc::Machine& machine, const Options& options) {
  return std::make_unique<WindowDisplay>(machine, options);
}

}  // namespace host
