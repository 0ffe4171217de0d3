// How a picture gets into the window: on the graphics card where there is one, else on the
// processor, each with the same sharp scaling.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/shared/colour.h"
#include "pc/memory.h"

namespace host {

// One refresh of a blend: its colour indices, the 6-bit DAC they name, and its weight in
// PixelMix::kWhole's (a blend's weights add up to exactly that).
struct BlendPart {
  std::span<const uint8_t, pc::kVideoBytes> pixels;
  std::span<const uint8_t, 768> dac;
  uint32_t weight = 0;
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Takes the picture, its colour indices and the 6-bit DAC they name, and readies it for show().
  virtual void prepare(std::span<const uint8_t, pc::kVideoBytes> pixels,
                       std::span<const uint8_t, 768> dac) = 0;
  // Readies for show() the mix of the parts in RGB, after the DAC, each channel on its own.
  virtual void prepareBlend(std::span<const BlendPart> parts) = 0;
  // Puts what prepare() readied on the screen.
  virtual void show() = 0;
  // The graphics card lost what it held.
  virtual void reset() {}
  // Whether show() returns at the display's vblank that shows the picture.
  [[nodiscard]] virtual bool waitsForVblank() const { return false; }
  // What draws the picture, for --stats.
  [[nodiscard]] virtual std::string name() const = 0;
  // The look it shows, for --stats, and why where it is not the one asked for.
  [[nodiscard]] virtual std::string look() const { return "sharp"; }
  // What show() would put on the screen, drawn and read back before it is shown: the drawable's
  // RGBA bytes, top row first; empty where the presenter can't read it back.
  [[nodiscard]] virtual std::vector<uint8_t> readBack() { return {}; }
};

// The presenter for window: the graphics card's renderer when it is a hardware one, else the
// processor's scaling (a renderer that draws on the processor costs several times what that
// does), on X11 into an image shared with the server (makeShmPresenter), else into the window's
// own pixels. Throws std::runtime_error with one line when the window
// can be drawn in neither way. With vsync, the card's renderer is asked to present on the vblank.
[[nodiscard]] std::unique_ptr<Presenter> makePresenter(SDL_Window* window, bool vsync);

// The mix of a blend's parts at 320x200 in colours of layout, into picture, which also holds
// each part on the way.
void mixParts(std::span<const BlendPart> parts, ChannelLayout layout, PixelMix& mix,
              std::vector<uint32_t>& picture);

// Where a 32-bit format of 8-bit channels puts them, alpha opaque where it has one; none for a
// format of other pixels.
[[nodiscard]] std::optional<ChannelLayout> layoutOf(const SDL_PixelFormat* format);

}  // namespace host
