/*
 * Puts the picture on the window in one of several ways and chooses among them when the window
 * opens. makePresenter tries SDL's hardware renderer, then the shared-memory presenter, then
 * scaling into the window's surface. The two presenters defined here split the work differently:
 * on the card, prepare uploads a 320x200 texture and show scales it; on the processor, prepare
 * already scales into the window's surface and show only pushes that out. A blend is converted to
 * colour and mixed at 320x200 before either one scales it.
 */
#include "host/window/presenters.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/colour.h"
#include "host/shared/refresh_scaler.h"
#include "host/window/gl_presenter.h"
#include "host/window/layout.h"
#include "host/window/processor_scaling.h"
#include "host/window/shm_presenter.h"

namespace host {
namespace {

constexpr int kUnlimitedTextureSide = 16'384;  // for a renderer that names no limit
constexpr unsigned kGlRenderer = 0x1F01;       // GL_RENDERER, the name of what draws

struct Deleter {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Renderer = std::unique_ptr<SDL_Renderer, Deleter>;
using Texture = std::unique_ptr<SDL_Texture, Deleter>;
using Surface = std::unique_ptr<SDL_Surface, Deleter>;

// SDL_GetError gives the latest error, so call this straight after the SDL call that failed.
[[noreturn]] void failed(const std::string& what) {
  throw std::runtime_error(what + ": " + SDL_GetError());
}

constexpr int kPictureWidth = pc::kVideoWidth;
constexpr int kPictureHeight = pc::kVideoHeight;

// Whether an OpenGL renderer's GL is one that rasterises on the processor.
bool glDrawsOnProcessor() {
  using GetString = const unsigned char* (*)(unsigned);
  // Needs a current GL context, so it is asked only once SDL's OpenGL renderer has been made.
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  // When the name can't be read, the renderer is kept.
  if (getString == nullptr) return false;
  const unsigned char* name = getString(kGlRenderer);
  return name != nullptr && drawsOnProcessor(reinterpret_cast<const char*>(name));
}

// The window's hardware renderer, or none when it has none.
Renderer hardwareRenderer(SDL_Window* window, bool vsync) {
  // The -1 lets SDL take the first driver that supports these flags. Target textures are required
  // because CardPresenter::show draws the enlarged picture into one.
  Renderer renderer(SDL_CreateRenderer(window, -1,
                                       SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                                           (vsync ? SDL_RENDERER_PRESENTVSYNC : 0)));
  if (!renderer) return nullptr;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer.get(), &info);
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return nullptr;
  // The prefix matches SDL's "opengl" and "opengles2" drivers alike. Returning none here destroys
  // the renderer just made, leaving the window to the next kind of presenter.
  if (std::string_view(info.name).starts_with("opengl") && glDrawsOnProcessor()) return nullptr;
  return renderer;
}

// The graphics card scales: the picture goes up as a 320x200 texture, is enlarged by whole
// factors with nearest neighbour into a second texture, and that is drawn linearly smoothed.
class CardPresenter final : public Presenter {
 public:
  explicit CardPresenter(Renderer renderer) : renderer_(std::move(renderer)) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    // One limit serves both directions, so the smaller side counts; a 0 from SDL means the size is
    // unknown.
    maxTextureSide_ =
        std::min(info.max_texture_width > 0 ? info.max_texture_width : kUnlimitedTextureSide,
                 info.max_texture_height > 0 ? info.max_texture_height : kUnlimitedTextureSide);
  }

  void prepare(std::span<const uint8_t, pc::kVideoBytes> pixels,
               std::span<const uint8_t, 768> dac) override {
    makePicture();
    void* texels = nullptr;
    int pitch = 0;
    // When the lock fails, the texture keeps what it held and show draws that.
    if (SDL_LockTexture(picture_.get(), nullptr, &texels, &pitch) != 0) return;
    // The texture's rows may be longer than 320 pixels, so the pitch SDL reports must be passed
    // on.
    convertFrame(pixels, colourTableOf(dac, kArgb8888), static_cast<uint32_t*>(texels),
                 static_cast<size_t>(pitch));
    SDL_UnlockTexture(picture_.get());
  }

  void prepareBlend(std::span<const BlendPart> parts) override {
    mixParts(parts, kArgb8888, mix_, blended_);
    makePicture();
    SDL_UpdateTexture(picture_.get(), nullptr, blended_.data(),
                      kPictureWidth * static_cast<int>(sizeof(uint32_t)));
  }

  void show() override {
    // Nothing has been prepared yet, or reset dropped the picture.
    if (!picture_) return;
    SDL_Renderer* renderer = renderer_.get();
    int width = 0;
    int height = 0;
    // Read at each show, so that a resized window gets a new layout at once.
    SDL_GetRendererOutputSize(renderer, &width, &height);
    const PixelRect rect = pictureRect(width, height);
    const Prescale prescale = prescaleFor(rect, maxTextureSide_);
    // The enlarged texture is remade only when the factors change. At 1440x1080 they are 5 and 6,
    // giving 1600x1200, which is then smoothed down; a small resize often keeps the same factors.
    if (!prescaled_ || prescale != prescale_) {
      prescaled_.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_TARGET, kPictureWidth * prescale.x,
                                         kPictureHeight * prescale.y));
      if (!prescaled_) failed("the window's enlarged picture");
      SDL_SetTextureScaleMode(prescaled_.get(), SDL_ScaleModeLinear);
      prescale_ = prescale;
    }
    // First step: copy into the enlarged texture, where the picture's nearest scaling repeats
    // pixels. The target must go back to the window before the clear and the second, linear copy.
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
    // The textures are made again on demand: the picture by the next prepare, the enlarged one by
    // the next show.
    picture_.reset();
    prescaled_.reset();
  }

  [[nodiscard]] bool waitsForVblank() const override {
    SDL_RendererInfo info{};
    // Asks the renderer itself, since vsync may be requested and not granted.
    SDL_GetRendererInfo(renderer_.get(), &info);
    return (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }

  [[nodiscard]] std::string name() const override {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    return std::string("SDL's ") + info.name + " renderer";
  }

 private:
  void makePicture() {
    if (picture_) return;
    picture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kPictureWidth, kPictureHeight));
    if (!picture_) failed("the window's picture");
    SDL_SetTextureScaleMode(picture_.get(), SDL_ScaleModeNearest);
  }

  // Declared before the textures, so it is destroyed after them; SDL_DestroyRenderer frees the
  // renderer's textures, and a later SDL_DestroyTexture would touch freed memory.
  Renderer renderer_;
  Texture picture_;                // the 320x200 picture in 32-bit colour
  std::vector<uint32_t> blended_;  // a blend's part in colour, then the mix
  PixelMix mix_;
  Texture prescaled_;  // the picture enlarged by whole factors, pixels repeated
  Prescale prescale_{0, 0};
  int maxTextureSide_ = kUnlimitedTextureSide;
};

// The processor scales, straight into the window's own pixels, which the windowing system then
// shows as they are.
class ProcessorPresenter final : public Presenter {
 public:
  explicit ProcessorPresenter(SDL_Window* window) : window_(window) {
    // Fetched here only to learn early whether the window can be drawn in at all.
    if (SDL_GetWindowSurface(window_) == nullptr) failed("cannot draw in the window");
  }

  void prepare(std::span<const uint8_t, pc::kVideoBytes> pixels,
               std::span<const uint8_t, 768> dac) override {
    drawInto([&](const WindowImage& image) { scaling_.draw(pixels, dac, image); });
  }

  void prepareBlend(std::span<const BlendPart> parts) override {
    drawInto([&](const WindowImage& image) { scaling_.drawBlend(parts, image); });
  }

  void show() override { SDL_UpdateWindowSurface(window_); }

  [[nodiscard]] std::string name() const override { return "the processor's scaling"; }

 private:
  // Draws with draw(image) inside the picture's rectangle of the window's surface, the bars
  // around it black.
  template <typename Draw>
  void drawInto(const Draw& draw) {
    // Fetched afresh for each drawing, because a resize makes SDL's earlier window surface
    // invalid.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    SDL_Surface* target = surface;
    if (!layoutOf(surface->format)) {
      // A screen of other colours: draw in 32 bits, then let SDL convert.
      if (!staging_ || staging_->w != surface->w || staging_->h != surface->h) {
        // This format has eight bits per colour in four bytes, so layoutOf has a value when it is
        // dereferenced below. The surface is kept until the window's size changes.
        staging_.reset(
            SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888));
        if (!staging_) failed("the window's picture");
      }
      target = staging_.get();
    }
    // Filling comes before the lock and the blit after the unlock, since SDL's blits must not work
    // on a locked surface.
    fillBars(target, pictureRect(target->w, target->h));
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    // SDL's pitch is in bytes; divided by 4 it counts 32-bit pixels.
    draw(WindowImage{static_cast<uint32_t*>(target->pixels), static_cast<size_t>(target->pitch / 4),
                     target->w, target->h, *layoutOf(target->format)});
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (target != surface) SDL_BlitSurface(target, nullptr, surface, nullptr);
  }

  // The bars are black whatever the palette's entry 0 is.
  static void fillBars(SDL_Surface* surface, const PixelRect& r) {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    // Top and bottom span the full width, left and right only the picture's height, so no bar
    // overlaps another. In 1920x1080 the side bars are 240 wide and the other two have height 0,
    // which the loop skips.
    const SDL_Rect bars[] = {{0, 0, surface->w, r.y},
                             {0, r.y + r.h, surface->w, surface->h - r.y - r.h},
                             {0, r.y, r.x, r.h},
                             {r.x + r.w, r.y, surface->w - r.x - r.w, r.h}};
    for (const SDL_Rect& bar : bars) {
      if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
    }
  }

  // Borrowed: the window must outlive the presenter.
  SDL_Window* window_;
  Surface staging_;
  ProcessorScaling scaling_;
};

}  // namespace

// picture does two jobs: it holds each part's colours in turn until mix has added them by weight,
// then receives the result. It must therefore be sized before the first conversion, and mix needs
// start, the adds and finish in that order.
void mixParts(std::span<const BlendPart> parts, ChannelLayout layout, PixelMix& mix,
              std::vector<uint32_t>& picture) {
  picture.resize(pc::kVideoBytes);
  mix.start(picture.size());
  for (const BlendPart& part : parts) {
    convertFrame(part.pixels, colourTableOf(part.dac, layout), picture.data());
    mix.add(picture, part.weight);
  }
  mix.finish(picture);
}

std::optional<ChannelLayout> layoutOf(const SDL_PixelFormat* format) {
  // A loss of 0 means the channel has all eight bits. A 16-bit 5-6-5 screen fails on the byte
  // count already, and a 10-bit-per-colour one needs converting too, though its pixels take four
  // bytes.
  if (format->BytesPerPixel != 4 || format->Rloss != 0 || format->Gloss != 0 ||
      format->Bloss != 0) {
    return std::nullopt;
  }
  return ChannelLayout{format->Rshift, format->Gshift, format->Bshift, format->Amask};
}

std::unique_ptr<Presenter> makePresenter(SDL_Window* window, bool vsync) {
  // The argument is false because no CRT look is drawn by these presenters, so GL on the processor
  // isn't worth trying.
  if (glReach(false) == GlReach::Card) {
    if (Renderer renderer = hardwareRenderer(window, vsync)) {
      return std::make_unique<CardPresenter>(std::move(renderer));
    }
  }
  if (std::unique_ptr<Presenter> shared = makeShmPresenter(window)) return shared;
  return std::make_unique<ProcessorPresenter>(window);
}

}  // namespace host
