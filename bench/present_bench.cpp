// Presenting one refresh in an SDL window, as the window does at every refresh: the conversion
// into a locked streaming texture, then the texture drawn at the window's size and presented.
// Runs on SDL's dummy driver unless SDL_VIDEODRIVER names another, so it needs no display.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/dac_convert.h"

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

// SDL's video for one benchmark: initialised in the constructor, shut down in the destructor.
class SdlVideo {
 public:
  SdlVideo() {
    if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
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

// At a scale of state.range(0): 4 is a 1280 x 960 window.
void BM_PresentSdl(benchmark::State& state) {
  const int width = kBaseWidth * static_cast<int>(state.range(0));
  const int height = kBaseHeight * static_cast<int>(state.range(0));
  const SdlVideo video;
  if (!video.ready()) {
    state.SkipWithError((std::string("SDL video: ") + SDL_GetError()).c_str());
    return;
  }
  const std::unique_ptr<SDL_Window, WindowDeleter> window(
      SDL_CreateWindow("uvra_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                       height, SDL_WINDOW_HIDDEN));
  const std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(
      window ? SDL_CreateRenderer(window.get(), -1, 0) : nullptr);
  const std::unique_ptr<SDL_Texture, TextureDeleter> texture(
      renderer
          ? SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              host::kFrameWidth, host::kFrameHeight)
          : nullptr);
  if (!texture) {
    state.SkipWithError((std::string("SDL window: ") + SDL_GetError()).c_str());
    return;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer.get(), &info);
  state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + ", " + info.name);

  std::vector<uint8_t> pixels(pc::kVideoBytes);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + i / 320);
  std::array<uint8_t, 768> dac{};
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i % 64);
  const pc::Frame frame{1, 0, pc::VideoMode::Graphics320,
                        std::span<const uint8_t, pc::kVideoBytes>(pixels), dac};
  const SDL_Rect whole{0, 0, width, height};
  for (auto _ : state) {
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture.get(), nullptr, &texels, &pitch) != 0) {
      state.SkipWithError(SDL_GetError());
      return;
    }
    host::convertFrame(frame, static_cast<uint32_t*>(texels), static_cast<size_t>(pitch));
    SDL_UnlockTexture(texture.get());
    SDL_RenderClear(renderer.get());
    SDL_RenderCopy(renderer.get(), texture.get(), nullptr, &whole);
    SDL_RenderPresent(renderer.get());
  }
}
BENCHMARK(BM_PresentSdl)->Arg(1)->Arg(4)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
