#include "host/window/display.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "host/shared/stop_request.h"
#include "host/window/gl_presenter.h"
#include "host/window/icon.h"
#include "host/window/keymap.h"
#include "host/window/layout.h"
#include "host/window/manager_check.h"
#include "host/window/print_screen.h"

namespace host {
namespace {

constexpr const char* kTitle = "KALMORIAN UVRA";
constexpr int kScaleWidth = pc::kVideoWidth;  // --scale N opens N times this, the picture at 4:3
constexpr int kScaleHeight = kScaleWidth * 3 / 4;
constexpr int kDefaultWidth = 3 * kScaleWidth;  // --scale 3
constexpr int kDefaultHeight = 3 * kScaleHeight;
using SteadyClock = std::chrono::steady_clock;
// While paused, how long the window waits for an event before it looks for a stop from outside:
// well within a refresh.
constexpr int kHeldWaitMs = 5;
// On the way to a moment sought, the refreshes between two looks at the window's events.
constexpr uint32_t kRunUpRefreshesPerEvents = 32;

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

WindowDisplay::WindowDisplay(pc::Machine& machine, const WindowSettings& settings)
    : machine_(&machine), settings_(settings) {
  const int width = settings.scale > 0 ? settings.scale * kScaleWidth : kDefaultWidth;
  const int height = settings.scale > 0 ? settings.scale * kScaleHeight : kDefaultHeight;
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  const auto open = [&](Uint32 more) {
    window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, flags | more));
  };
  // The picture drawn by GL where it can be; else a window of the renderer's or the processor's.
  const GlReach reach = glReach(settings.look == Look::Crt);
  if (reach != GlReach::Off) {
    open(SDL_WINDOW_OPENGL);
    if (window_) {
      presenter_ =
          makeGlPresenter(window_.get(), settings.vsync, reach == GlReach::Software, settings.look);
    }
    if (!presenter_) window_.reset();
    usesGl_ = presenter_ != nullptr;
  }
  if (!window_) open(0);
  if (!window_) cannotOpen(SDL_GetError());
  setWindowIcon(window_.get());
  managed_ = windowManagerRuns(window_.get());
  if (settings.fullscreen) toggleFullscreen();
  try {
    if (!presenter_) presenter_ = makePresenter(window_.get(), settings.vsync);
  } catch (const std::runtime_error& e) {
    cannotOpen(e.what());
  }
  // Keys are read by where they sit; no text entry, so no input method pops up.
  SDL_StopTextInput();
  readDisplay();
}

void WindowDisplay::refresh(const pc::Frame& frame) {
  if (player_.runsUp(frame.number, frame.time)) {
    // On the way to the moment sought, as fast as the machine runs: events now and then, for a
    // close or another seek.
    if (++runUpRefreshes_ % kRunUpRefreshesPerEvents == 0) {
      takeEvents();
      playAgainIfAsked();
    }
    rebase_ = true;
    return;
  }
  takeEvents();
  if (stopRequested()) return;
  playAgainIfAsked();
  if (player_.runsUp(frame.number, frame.time)) return;  // a seek on, just asked for
  if (rebase_) {
    rebase_ = false;
    pacing_.rebase();
  }
  // A beam frame whose rows have DACs of their own goes through one DAC, as the sampler keeps it.
  pacing_.refresh(withSingleDac(frame, single_), visible());
  player_.shown(frame.number, frame.time);
  holdWhilePaused();
  playAgainIfAsked();
  if (titledPaused_ != player_.paused()) showTitle();
}

void WindowDisplay::holdWhilePaused() {
  if (!player_.holding() || stopRequested()) return;
  showTitle();
  while (player_.holding() && !playAgain_ && !stopRequested()) {
    // Woken by an event, or after a while to look for a stop from outside.
    SDL_WaitEventTimeout(nullptr, kHeldWaitMs);
    takeEvents();
    if (needsRedraw_ && visible()) {
      presenter_->prepare(pixels_, dac_);
      showPresented();
      needsRedraw_ = false;
    }
  }
  rebase_ = true;  // the machine clock stood still meanwhile
}

void WindowDisplay::playAgainIfAsked() {
  if (!playAgain_ || stopRequested()) return;
  playAgain_ = false;
  rebase_ = true;
  throw PlayAgain{};
}

void WindowDisplay::showTitle() {
  titledPaused_ = player_.paused();
  if (!titledPaused_) {
    SDL_SetWindowTitle(window_.get(), kTitle);
    return;
  }
  char title[96];
  std::snprintf(title, sizeof title, "%s: paused at %.3f s, refresh %llu", kTitle,
                static_cast<double>(player_.shownTime()) / static_cast<double>(pc::kPsPerSecond),
                static_cast<unsigned long long>(player_.shownNumber()));
  SDL_SetWindowTitle(window_.get(), title);
}

WindowFigures WindowDisplay::figures() const {
  const PresentFigures& f = pacing_.figures();
  WindowFigures figures;
  figures.displayHz = displayHz_;
  if (pacing_.vblankPeriodMs() <= 0) {
    figures.rule = "each refresh at its own moment";
  } else if (pacing_.rule() == Sampling::Blend) {
    figures.rule = "blend";
  } else {
    const FrameRate rate{static_cast<uint64_t>(displayHz_), 1};
    figures.rule = rate.atLeastRefreshRate() ? "hold" : "pick";
  }
  figures.presenter = presenter_->name();
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(window_.get(), &width, &height);
  figures.look = usesGl_ ? presenter_->look() : lookWithoutGl(settings_.look, width, height);
  figures.skipped = f.skipped;
  figures.driftMs = f.driftMs;
  if (firstPresented_) {
    figures.firstPresentMs =
        std::chrono::duration<double, std::milli>(*firstPresented_ - processStart()).count();
  }
  return figures;
}

double WindowDisplay::nowMs() {
  return steadyMs();
}

void WindowDisplay::sleepUntilMs(double ms) {
  std::this_thread::sleep_until(
      SteadyClock::time_point(std::chrono::duration_cast<SteadyClock::duration>(
          std::chrono::duration<double, std::milli>(ms))));
}

void WindowDisplay::showPresented() {
  presenter_->show();
  if (!firstPresented_) firstPresented_ = std::chrono::steady_clock::now();
}

void WindowDisplay::present(const Sample& sample, const DisplaySampler& sampler) {
  const HeldRefresh& shown = sampler.refresh(sample.refresh);
  if (sample.shares.size() > 1) {
    parts_.clear();
    const std::vector<uint32_t> weights = sample.weightsIn(PixelMix::kWhole);
    for (size_t i = 0; i < sample.shares.size(); ++i) {
      const HeldRefresh& part = sampler.refresh(sample.shares[i].refresh);
      parts_.push_back({part.pixels, part.dac, weights[i]});
    }
    presenter_->prepareBlend(parts_);
    showPresented();
    pixels_ = shown.pixels;
    dac_ = shown.dac;
    needsRedraw_ = true;  // the screen holds the mix, not pixels_
    return;
  }
  const bool changed = shown.pixels != pixels_ || shown.dac != dac_;
  if (changed || needsRedraw_) {
    pixels_ = shown.pixels;
    dac_ = shown.dac;
    presenter_->prepare(pixels_, dac_);
  } else if (!presenter_->waitsForVblank()) {
    return;  // nothing new, and no vblank to wait for
  }
  showPresented();
  needsRedraw_ = false;
}

void WindowDisplay::readDisplay() {
  const int index = SDL_GetWindowDisplayIndex(window_.get());
  SDL_DisplayMode mode{};
  displayHz_ = index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 ? mode.refresh_rate : 0;
  const bool onVblank = settings_.vsync && displayHz_ > 0 && presenter_->waitsForVblank();
  pacing_.setVblankPeriod(onVblank ? 1000.0 / displayHz_ : 0.0);
  if (onVblank || fallbackTold_ || !settings_.stats) return;
  fallbackTold_ = true;
  // Without the display's vblanks there are no intervals to blend: each refresh is shown whole.
  const std::string_view blend = settings_.sampling == Sampling::Blend
                                     ? ", whole: --frame-blend blends only on the display's vblank"
                                     : "";
  const std::string_view fallback = "each refresh is shown at its own moment";
  if (!settings_.vsync) {
    if (settings_.sampling == Sampling::Blend)
      std::cerr << "uvra: --vsync off: " << fallback << blend << "\n";
    return;
  }
  std::cerr << "uvra: vsync: "
            << (displayHz_ == 0 ? "the display's refresh rate is unknown"
                                : "the window's presents don't wait for the display's vblank")
            << "; " << fallback << blend << "\n";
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
        if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) readDisplay();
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
  // However many Alt+Enter came, the window changes once a refresh at most, and not at all when
  // the show is to stop: a burst of them must not hold a stop back.
  if (toggleWanted_ && !stopRequested()) {
    toggleWanted_ = false;
    toggleFullscreen();
  }
}

void WindowDisplay::onKey(const SDL_KeyboardEvent& key) {
  const WindowKey mapped = mapWindowKey(key.keysym.scancode, key.keysym.mod);
  if (mapped.togglesFullscreen || mapped.savesPicture) {
    if (key.repeat != 0) return;
    if (mapped.togglesFullscreen) toggleWanted_ = !toggleWanted_;
    if (mapped.savesPicture) savePicture();
    return;
  }
  if (mapped.player != PlayerKey::None) {
    // A step or a jump held down repeats; a pause or a restart held down is one.
    const bool once = mapped.player == PlayerKey::Pause || mapped.player == PlayerKey::Restart;
    if (key.repeat == 0 || !once) onPlayerKey(mapped.player);
    return;
  }
  if (mapped.pc.effect == pc::KeyEffect::Nothing) return;
  // A paused PC serves no break: Ctrl-Break plays on, for the run time to end the show.
  if (mapped.pc.effect == pc::KeyEffect::CtrlBreak) player_.playOn();
  // A key held down repeats, as the PC keyboard's typematic does. Each is pressed at the next
  // whole millisecond of the machine clock, a moment the key script can name, so that a seek back
  // presses it again at the very same moment.
  const pc::Picoseconds ms = (machine_->now() + pc::kPsPerMillisecond - 1) / pc::kPsPerMillisecond;
  machine_->scheduleKey({ms * pc::kPsPerMillisecond, mapped.pc});
}

void WindowDisplay::onPlayerKey(PlayerKey key) {
  switch (player_.press(key, !settings_.recorded)) {
    case Player::Move::PlayAgain:
      playAgain_ = true;
      break;
    case Player::Move::Refused:
      std::cerr << "uvra: no seek back while the show is recorded (--trace, --capture, "
                   "--screenshot hold one run of it); P, the full stop and Right still work\n";
      break;
    default:
      break;
  }
}

void WindowDisplay::toggleFullscreen() {
  needsRedraw_ = true;
  if (managed_) {
    const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  // With nothing to honour a fullscreen request, the window would think itself as large as the
  // display while staying as it is, and show a cropped picture: it covers the display itself.
  if (!ownFullscreen_) {
    SDL_GetWindowPosition(window_.get(), &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_.get(), &windowed_.w, &windowed_.h);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_.get())), &bounds) != 0) {
      return;
    }
    SDL_SetWindowPosition(window_.get(), bounds.x, bounds.y);
    SDL_SetWindowSize(window_.get(), bounds.w, bounds.h);
  } else {
    SDL_SetWindowPosition(window_.get(), windowed_.x, windowed_.y);
    SDL_SetWindowSize(window_.get(), windowed_.w, windowed_.h);
  }
  ownFullscreen_ = !ownFullscreen_;
}

void WindowDisplay::savePicture() {
  try {
    const std::string path = host::savePicture(settings_.startFolder, pixels_, dac_);
    std::cerr << "uvra: saved the picture on screen as " << path << "\n";
  } catch (const std::runtime_error& e) {
    std::cerr << "uvra: " << e.what() << "\n";
  }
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

std::unique_ptr<ShowWindow> openWindow(pc::Machine& machine, const WindowSettings& settings) {
  return std::make_unique<WindowDisplay>(machine, settings);
}

}  // namespace host
