/*
 * Draws the 320x200 indexed picture into an SDL window in one of two ways, chosen once in
 * makePresenter: a renderer with two textures, or the window's own surface filled by SharpScaler.
 * Both turn the DAC into pixels through coloursOf during prepare(), so a change of palette alone
 * needs a new prepare(). The card path uploads there and scales in show(); the processor path has
 * finished scaling when prepare() returns, and show() only hands the surface over. Both read the
 * output size anew for each picture, so a resize needs no call of its own.
 */
#include "host/window_presenters.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/window_layout.h"
#include "host/window_scaler.h"

namespace host {
namespace {

constexpr int kUnlimitedTextureSide = 16'384;  // for a renderer that names no limit
constexpr unsigned kGlRenderer = 0x1F01;       // GL_RENDERER, the name of what draws

struct Deleter {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
  void operator()(SDL_PixelFormat* format) const { SDL_FreeFormat(format); }
};
using Renderer = std::unique_ptr<SDL_Renderer, Deleter>;
using Texture = std::unique_ptr<SDL_Texture, Deleter>;
using Surface = std::unique_ptr<SDL_Surface, Deleter>;
using PixelFormat = std::unique_ptr<SDL_PixelFormat, Deleter>;

// Reads SDL's last error, so it must be called before another SDL call can replace that text.
[[noreturn]] void failed(const std::string& what) {
  throw std::runtime_error(what + ": " + SDL_GetError());
}

// A 6-bit DAC component as 8 bits: 63 becomes 255, 0 stays 0.
constexpr uint8_t eightBits(uint8_t component) {
  const auto c = static_cast<uint8_t>(component & 0x3F);
  // The top two bits are repeated at the bottom to fill the range: 32 becomes 128 | 2 = 130, where
  // a shift alone would leave 63 at 252.
  return static_cast<uint8_t>(c << 2 | c >> 4);
}

// Whether an OpenGL renderer's GL is one that rasterises on the processor.
bool glDrawsOnProcessor() {
  using GetString = const unsigned char* (*)(unsigned);
  // glGetString answers for the current context, so this has to run after the OpenGL renderer has
  // been created.
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const unsigned char* name = getString(kGlRenderer);
  if (name == nullptr) return false;
  std::string lower(reinterpret_cast<const char*>(name));
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The names are in lower case because the renderer's string was lowered above; a match anywhere
  // in it counts.
  for (const std::string_view software :
       {"llvmpipe", "softpipe", "software", "swr", "gdi generic"}) {
    if (lower.find(software) != std::string::npos) return true;
  }
  return false;
}

// The window's hardware renderer, or none when it has none.
Renderer hardwareRenderer(SDL_Window* window) {
  // Target textures are asked for because show() draws the enlarged picture into one.
  Renderer renderer(
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE));
  if (!renderer) return nullptr;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer.get(), &info);
  // Returning null here destroys the renderer, which leaves the window free for
  // ProcessorPresenter: SDL doesn't allow a window surface beside a renderer.
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return nullptr;
  if (std::string_view(info.name).starts_with("opengl") && glDrawsOnProcessor()) return nullptr;
  return renderer;
}

// The graphics card scales: the picture goes up as a 320x200 texture, is enlarged by whole
// factors with nearest neighbour into a second texture, and that is drawn linearly smoothed.
class CardPresenter final : public Presenter {
 public:
  explicit CardPresenter(Renderer renderer)
      : renderer_(std::move(renderer)), format_(SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888)) {
    if (!format_) failed("the window's colours");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    // SDL reports 0 for a limit it doesn't know. The smaller side is kept because one limit serves
    // both directions: 8192 by 4096 gives 4096.
    maxTextureSide_ =
        std::min(info.max_texture_width > 0 ? info.max_texture_width : kUnlimitedTextureSide,
                 info.max_texture_height > 0 ? info.max_texture_height : kUnlimitedTextureSide);
  }

  void prepare(std::span<const uint8_t, pc::kVideoBytes> pixels,
               std::span<const uint8_t, 768> dac) override {
    // Made on first use and again after reset() has dropped it.
    if (!picture_) {
      picture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight));
      if (!picture_) failed("the window's picture");
      SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
    }
    const std::array<uint32_t, 256> colours = coloursOf(dac, format_.get());
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture_.get(), nullptr, &texels, &pitch) != 0) return;
    for (int y = 0; y < kPictureHeight; ++y) {
      // The pitch is in bytes and may exceed 320 * 4, so each row's start is worked out from it
      // before the cast to pixels.
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + y * pitch);
      const uint8_t* indices = pixels.data() + y * kPictureWidth;
      for (int x = 0; x < kPictureWidth; ++x) row[x] = colours[indices[x]];
    }
    SDL_UnlockTexture(picture_.get());
  }

  void show() override {
    // Nothing has been uploaded since the start or the last reset().
    if (!picture_) return;
    SDL_Renderer* renderer = renderer_.get();
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    const PixelRect rect = pictureRect(width, height);
    const Prescale prescale = prescaleFor(rect, maxTextureSide_);
    // Only a change of the whole factors needs a new texture; a resize that keeps them just
    // changes the rectangle it is drawn into.
    if (!prescaled_ || prescale != prescale_) {
      prescaled_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_TARGET, kPictureWidth * prescale.x,
                                         kPictureHeight * prescale.y));
      if (!prescaled_) failed("the window's enlarged picture");
      SDL_SetTextureScaleMode(prescaled_.get(), SDL_ScaleModeLinear);
      prescale_ = prescale;
    }
    // The enlargement is redone on each show, so the target's contents needn't survive between
    // calls. The renderer must be set back to the window before the clear, or the bars and the
    // final copy would miss it.
    SDL_SetRenderTarget(renderer, prescaled_.get());
    SDL_RenderCopy(renderer, picture_.get(), nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    // The bars are black whatever the palette's entry 0 is.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer);
    const SDL_Rect target{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderCopy(renderer, prescaled_.get(), nullptr, &target);
    SDL_RenderPresent(renderer);
  }

  void reset() override {
    // The textures go but the renderer stays; the next prepare() and show() build them again.
    picture_.reset();
    prescaled_.reset();
  }

 private:
  // Declared before the textures so that it is destroyed after them: destroying a renderer frees
  // its textures too, and their own deleters would then run on dead pointers.
  Renderer renderer_;
  PixelFormat format_;
  Texture picture_;    // the 320x200 picture in 32-bit colour
  Texture prescaled_;  // the picture enlarged by whole factors, pixels repeated
  Prescale prescale_{0, 0};
  int maxTextureSide_ = kUnlimitedTextureSide;
};

// The processor scales, straight into the window's own pixels, which the windowing system then
// shows as they are.
class ProcessorPresenter final : public Presenter {
 public:
  explicit ProcessorPresenter(SDL_Window* window) : window_(window) {
    // Asked for here so that a window without a surface fails while it is being opened, not at the
    // first picture.
    if (SDL_GetWindowSurface(window_) == nullptr) failed("cannot draw in the window");
  }

  void prepare(std::span<const uint8_t, pc::kVideoBytes> pixels,
               std::span<const uint8_t, 768> dac) override {
    // Fetched each time because a resize makes the former surface invalid. SDL owns it, so it is
    // never freed here.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    SDL_Surface* target = surface;
    if (surface->format->BytesPerPixel != 4) {
      // A screen of fewer colours: draw in 32 bits, then let SDL convert.
      if (!staging_ || staging_->w != surface->w || staging_->h != surface->h) {
        staging_.reset(
            SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888));
        if (!staging_) failed("the window's picture");
      }
      target = staging_.get();
    }
    const PixelRect rect = pictureRect(target->w, target->h);
    // The taps depend on the rectangle alone, so they are rebuilt only when it changes. No texture
    // is involved, hence no real limit on the enlargement.
    if (rect != scaler_.rect()) scaler_.setLayout(rect, prescaleFor(rect, kUnlimitedTextureSide));
    fillBars(target, rect);
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    // The colours are mapped for the target's own format, so its channel order needs no further
    // conversion. The scaler counts rows in pixels, the pitch in bytes.
    scaler_.draw(pixels, coloursOf(dac, target->format), static_cast<uint32_t*>(target->pixels),
                 target->pitch / 4);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    // The blit comes after the unlock, since SDL can't blit a locked surface.
    if (target != surface) SDL_BlitSurface(target, nullptr, surface, nullptr);
  }

  void show() override { SDL_UpdateWindowSurface(window_); }

 private:
  // The bars are black whatever the palette's entry 0 is.
  static void fillBars(SDL_Surface* surface, const PixelRect& r) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    // Top and bottom span the full width, left and right only the picture's height. A 960x720
    // picture at x = 20 in a 1000x720 surface gives two empty bars and two 20 wide.
    const SDL_Rect bars[] = {{0, 0, surface->w, r.y},
                             {0, r.y + r.h, surface->w, surface->h - r.y - r.h},
                             {0, r.y, r.x, r.h},
                             {r.x + r.w, r.y, surface->w - r.x - r.w, r.h}};
    for (const SDL_Rect& bar : bars) {
      if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
    }
  }

  // Not owned: the window must outlive the presenter.
  SDL_Window* window_;
  SharpScaler scaler_;
  Surface staging_;
};

}  // namespace

std::array<uint32_t, 256> coloursOf(std::span<const uint8_t, 768> dac,
                                    const SDL_PixelFormat* format) {
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    // Entry i takes three bytes in the order red, green, blue: entry 5 is bytes 15, 16 and 17.
    colours[i] = SDL_MapRGB(format, eightBits(dac[3 * i]), eightBits(dac[3 * i + 1]),
                            eightBits(dac[3 * i + 2]));
  }
  return colours;
}

std::unique_ptr<Presenter> makePresenter(SDL_Window* window) {
  // The renderer moves into the presenter, which keeps it for as long as it draws.
  if (Renderer renderer = hardwareRenderer(window)) {
    return std::make_unique<CardPresenter>(std::move(renderer));
  }
  return std::make_unique<ProcessorPresenter>(window);
}

}  // namespace host
