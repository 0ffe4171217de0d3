#include "host/window_display.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>

#include "host/stop_signals.h"
#include "host/window_keymap.h"

namespace host {
namespace {

constexpr const char* kTitle = "KALMORIAN UVRA";
constexpr int kDefaultWidth = 960;  // three times 320 x 240, the picture at 4:3
constexpr int kDefaultHeight = 720;
constexpr int kScaleWidth = 320;  // --scale N opens N times this
constexpr int kScaleHeight = 240;
constexpr int kUnlimitedTextureSide = 16'384;  // for a renderer that names no limit

[[noreturn]] void cannotOpen(const std::string& what) {
  throw std::runtime_error("cannot open a window (" + what + "); run uvra --headless to play " +
                           "the show without one");
}

// A 6-bit DAC component as the 8 bits a desktop shows: 63 becomes 255, 0 stays 0.
constexpr uint32_t eightBits(uint8_t component) {
  const uint32_t c = component & 0x3Fu;
  return c << 2 | c >> 4;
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
  if (SDL_Init(SDL_INIT_VIDEO) != 0) cannotOpen(SDL_GetError());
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

  renderer_.reset(
      SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE));
  if (!renderer_) {
    renderer_.reset(
        SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
  }
  if (!renderer_) cannotOpen(SDL_GetError());
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_.get(), &info);
  maxTextureSide_ =
      std::min(info.max_texture_width > 0 ? info.max_texture_width : kUnlimitedTextureSide,
               info.max_texture_height > 0 ? info.max_texture_height : kUnlimitedTextureSide);

  // Keys are read by where they sit; no text entry, so no input method pops up.
  SDL_StopTextInput();
}

void WindowDisplay::refresh(const pc::Frame& frame) {
  takeEvents();
  if (stopRequested()) return;
  const bool draw = visible() && (takeFrame(frame) || needsRedraw_);
  if (draw) upload();
  std::this_thread::sleep_until(pacer_.dueTime(frame.time, RealTimePacer::Clock::now()));
  if (draw) present();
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
        picture_.reset();
        prescaled_.reset();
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
  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GetWindowSize(window_.get(), &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(renderer_.get(), &drawableWidth, &drawableHeight);
  if (windowWidth <= 0 || windowHeight <= 0) return;
  // The pointer comes in window points; on a high-DPI screen the picture lies in finer pixels.
  const SDL_Point at{x * drawableWidth / windowWidth, y * drawableHeight / windowHeight};
  const PixelRect r = pictureRect(drawableWidth, drawableHeight);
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

void WindowDisplay::upload() {
  if (!picture_) {
    picture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight));
    if (!picture_) throw std::runtime_error(std::string("the window's picture: ") + SDL_GetError());
    SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
  }
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0xFF000000u | eightBits(dac_[3 * i]) << 16 | eightBits(dac_[3 * i + 1]) << 8 |
                 eightBits(dac_[3 * i + 2]);
  }
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_.get(), nullptr, &texels, &pitch) != 0) return;
  for (int y = 0; y < kPictureHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + y * pitch);
    const uint8_t* indices = pixels_.data() + y * kPictureWidth;
    for (int x = 0; x < kPictureWidth; ++x) row[x] = colours[indices[x]];
  }
  SDL_UnlockTexture(picture_.get());
}

void WindowDisplay::present() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  const PixelRect rect = pictureRect(width, height);
  const Prescale prescale = prescaleFor(rect, maxTextureSide_);
  if (!prescaled_ || prescale != prescale_) {
    prescaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, kPictureWidth * prescale.x,
                                       kPictureHeight * prescale.y));
    if (!prescaled_) {
      throw std::runtime_error(std::string("the window's enlarged picture: ") + SDL_GetError());
    }
    SDL_SetTextureScaleMode(prescaled_.get(), SDL_ScaleModeLinear);
    prescale_ = prescale;
  }
  SDL_Renderer* renderer = renderer_.get();
  SDL_SetRenderTarget(renderer, prescaled_.get());
  SDL_RenderCopy(renderer, picture_.get(), nullptr, nullptr);
  SDL_SetRenderTarget(renderer, nullptr);
  // The bars are black whatever the palette's entry 0 is.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer);
  const SDL_Rect target{rect.x, rect.y, rect.w, rect.h};
  SDL_RenderCopy(renderer, prescaled_.get(), nullptr, &target);
  SDL_RenderPresent(renderer);
  needsRedraw_ = false;
}

std::unique_ptr<pc::DisplayEnd> openWindow(pc::Machine& machine, const Options& options) {
  return std::make_unique<WindowDisplay>(machine, options);
}

}  // namespace host
