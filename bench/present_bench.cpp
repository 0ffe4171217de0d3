// Presenting one refresh in an SDL window: through SDL's renderer (a locked streaming texture
// drawn at the window's size), and through the window's own presenter, which on a window without
// a graphics card scales on the processor straight into the window's pixels. The processor's part
// alone runs on SDL's dummy driver, which hands the picture to no display; presenting it runs on
// the X11 driver and hands each refresh to the X server as the window does (under Xvfb where
// there is no screen), and is skipped when there is no DISPLAY.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_skip.h"
#include "host/shared/colour.h"
#include "host/window/display.h"
#include "host/window/gl_presenter.h"
#include "host/window/presenters.h"

namespace {

// The window is scale x (320 x 240): the 4:3 picture at a whole scale.
constexpr int kBaseWidth = 320;
constexpr int kBaseHeight = 240;

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

// SDL's video for one benchmark on one driver: initialised in the constructor, shut down in the
// destructor. The renderer's benchmark takes SDL_VIDEODRIVER's driver when it names one.
class SdlVideo {
 public:
  explicit SdlVideo(const char* driver) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    ready_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  ~SdlVideo() {
    if (ready_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  [[nodiscard]] bool ready() const { return ready_; }

 private:
  bool ready_ = false;
};

const char* rendererDriver() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver != nullptr ? driver : "dummy";
}

using Window = std::unique_ptr<SDL_Window, WindowDeleter>;

// A hidden window of state.range(0) x (320 x 240), or none with the benchmark skipped.
Window windowAtScale(benchmark::State& state, const SdlVideo& video) {
  if (!video.ready()) {
    state.SkipWithError((std::string("SDL video: ") + SDL_GetError()).c_str());
    return nullptr;
  }
  Window window(SDL_CreateWindow("uvra_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 kBaseWidth * static_cast<int>(state.range(0)),
                                 kBaseHeight * static_cast<int>(state.range(0)),
                                 SDL_WINDOW_HIDDEN));
  if (!window) state.SkipWithError((std::string("SDL window: ") + SDL_GetError()).c_str());
  return window;
}

// A refresh as the benchmarks show it: a pattern of indices and a DAC of every level.
struct Refresh {
  Refresh() : pixels(pc::kVideoBytes) {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 320);
    for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i % 64);
  }
  [[nodiscard]] std::span<const uint8_t, pc::kVideoBytes> indices() const {
    return std::span<const uint8_t, pc::kVideoBytes>(pixels);
  }
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> dac{};
};

// At a scale of state.range(0): 4 is a 1280 x 960 window.
void BM_PresentSdl(benchmark::State& state) {
  const SdlVideo video(rendererDriver());
  const Window window = windowAtScale(state, video);
  if (!window) return;
  const std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(
      SDL_CreateRenderer(window.get(), -1, 0));
  const std::unique_ptr<SDL_Texture, TextureDeleter> texture(
      renderer ? SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, pc::kVideoWidth, pc::kVideoHeight)
               : nullptr);
  if (!texture) {
    state.SkipWithError((std::string("SDL window: ") + SDL_GetError()).c_str());
    return;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer.get(), &info);
  state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + ", " + info.name);

  const Refresh refresh;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window.get(), &width, &height);
  const SDL_Rect whole{0, 0, width, height};
  for (auto _ : state) {
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture.get(), nullptr, &texels, &pitch) != 0) {
      state.SkipWithError(SDL_GetError());
      return;
    }
    host::convertFrame(refresh.indices(), host::colourTableOf(refresh.dac, host::kArgb8888),
                       static_cast<uint32_t*>(texels), static_cast<size_t>(pitch));
    SDL_UnlockTexture(texture.get());
    SDL_RenderClear(renderer.get());
    SDL_RenderCopy(renderer.get(), texture.get(), nullptr, &whole);
    SDL_RenderPresent(renderer.get());
  }
}
BENCHMARK(BM_PresentSdl)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Presents one refresh an iteration through the window's own presenter for window.
void presentRefreshes(benchmark::State& state, SDL_Window* window) {
  std::unique_ptr<host::Presenter> presenter;
  try {
    presenter = host::makePresenter(window, false);
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return;
  }
  const Refresh refresh;
  for (auto _ : state) {
    presenter->prepare(refresh.indices(), refresh.dac);
    presenter->show();
    benchmark::ClobberMemory();
  }
}

// One refresh drawn by the window's presenter into the pixels of a window of state.range(0) x
// (320 x 240), on the processor, handed to no display: 3 is the default 960 x 720 (columns three
// times, 4:3 rows blended), 5 is 1600 x 1200 (columns five times, rows six).
void BM_DrawWindow(benchmark::State& state) {
  const SdlVideo video("dummy");
  const Window window = windowAtScale(state, video);
  if (!window) return;
  presentRefreshes(state, window.get());
}
BENCHMARK(BM_DrawWindow)->Arg(3)->Arg(5)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The least a draw of the same window writes, in the same shape: one finished row of the
// window's width copied into each of its rows, in the same window's pixels.
void BM_WindowRowCopies(benchmark::State& state) {
  const SdlVideo video("dummy");
  const Window window = windowAtScale(state, video);
  if (!window) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window.get());
  if (surface == nullptr) {
    state.SkipWithError((std::string("SDL window: ") + SDL_GetError()).c_str());
    return;
  }
  const auto rowBytes = static_cast<size_t>(surface->w) * sizeof(uint32_t);
  const std::vector<uint32_t> row(static_cast<size_t>(surface->w), 0xFF123456u);
  for (auto _ : state) {
    auto* to = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y, to += surface->pitch)
      std::memcpy(to, row.data(), rowBytes);
    benchmark::DoNotOptimize(surface->pixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WindowRowCopies)->Arg(3)->Arg(5)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The window's own SDL video (its hints: the window's pixels go to the X server through shared
// memory, not through another renderer) on the X11 driver, whatever SDL_VIDEODRIVER says for
// the other benchmarks; none, with the reason, when no X server answers.
std::unique_ptr<host::SdlVideo> x11Video(std::string& why) {
  const char* before = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = before != nullptr ? before : "";
  ::setenv("SDL_VIDEODRIVER", "x11", 1);
  std::unique_ptr<host::SdlVideo> video;
  try {
    video = std::make_unique<host::SdlVideo>();
  } catch (const std::runtime_error& error) {
    why = error.what();
  }
  if (before != nullptr) {
    ::setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    ::unsetenv("SDL_VIDEODRIVER");
  }
  return video;
}

// One refresh presented as the window presents it: drawn by the window's presenter into a shown
// window of state.range(0) x (320 x 240) on SDL's X11 driver and handed to the X server, which
// has copied the one before onto its screen before the next is drawn. Skipped without a DISPLAY.
void BM_PresentWindowX11(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    bench::skip(state, "no DISPLAY: run it under an X server, Xvfb will do");
    return;
  }
  std::string why;
  const std::unique_ptr<host::SdlVideo> video = x11Video(why);
  if (!video) {
    bench::skip(state, "no X server at DISPLAY: " + why);
    return;
  }
  Window window(SDL_CreateWindow("uvra_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 kBaseWidth * static_cast<int>(state.range(0)),
                                 kBaseHeight * static_cast<int>(state.range(0)), SDL_WINDOW_SHOWN));
  if (!window) {
    state.SkipWithError((std::string("SDL window: ") + SDL_GetError()).c_str());
    return;
  }
  presentRefreshes(state, window.get());
}
BENCHMARK(BM_PresentWindowX11)->Arg(3)->Arg(5)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One refresh drawn by GL in a 1920 x 1080 window, the sharp look (state.range(0) 0) or the CRT
// look (1, crt-2x there), drawn and read back: the upload of the indices and the palette, the
// shader, and the wait for the picture; or (2) the upload alone, what a graphics card leaves the
// processor to do. Needs a display with GL (SDL_VIDEODRIVER=x11, DISPLAY);
// on Mesa's rasteriser on the processor, LP_NUM_THREADS says how many threads draw. Registered
// only with SDL_VIDEODRIVER and DISPLAY set.
void BM_PresentGl(benchmark::State& state) {
  const SdlVideo video(std::getenv("SDL_VIDEODRIVER"));
  if (!video.ready()) {
    state.SkipWithError((std::string("SDL video: ") + SDL_GetError()).c_str());
    return;
  }
  const Window window(SDL_CreateWindow("uvra_bench", SDL_WINDOWPOS_UNDEFINED,
                                       SDL_WINDOWPOS_UNDEFINED, 1920, 1080, SDL_WINDOW_OPENGL));
  const host::Look look = state.range(0) == 1 ? host::Look::Crt : host::Look::Sharp;
  std::unique_ptr<host::Presenter> presenter =
      window ? host::makeGlPresenter(window.get(), false, true, look) : nullptr;
  if (!presenter) {
    state.SkipWithError((std::string("no GL: ") + SDL_GetError()).c_str());
    return;
  }
  const Refresh refresh;
  const bool uploadOnly = state.range(0) == 2;
  for (auto _ : state) {
    presenter->prepare(refresh.indices(), refresh.dac);
    if (!uploadOnly) benchmark::DoNotOptimize(presenter->readBack());
  }
  state.SetLabel(presenter->name() + ", " + presenter->look());
}
// Only where a display is named: SDL's dummy driver (the benchmarks' default) has no GL.
const bool kPresentGlRegistered = [] {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (std::getenv("DISPLAY") == nullptr || driver == nullptr || std::string(driver) == "dummy") {
    return false;
  }
  benchmark::RegisterBenchmark("BM_PresentGl", BM_PresentGl)
      ->Arg(0)
      ->Arg(1)
      ->Arg(2)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
