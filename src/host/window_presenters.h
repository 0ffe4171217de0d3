// How a picture gets into the window: on the graphics card where there is one, else on the
// processor, each with the same sharp scaling.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "pc/memory.h"

namespace host {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Takes the picture, its colour indices and the 6-bit DAC they name, and readies it for show().
  virtual void prepare(std::span<const uint8_t, pc::kVideoBytes> pixels,
                       std::span<const uint8_t, 768> dac) = 0;
  // Puts what prepare() readied on the screen.
  virtual void show() = 0;
  // The graphics card lost what it held.
  virtual void reset() {}
};

// The presenter for window: the graphics card's renderer when it is a hardware one, else the
// processor's scaling into the window's own pixels (a renderer that draws on the processor
// costs several times what that does). Throws std::runtime_error with one line when the window
// can be drawn in neither way.
[[nodiscard]] std::unique_ptr<Presenter> makePresenter(SDL_Window* window);

// The 256 colours of the DAC as pixels of format: 6-bit components widened to 8 bits, so that
// 63 is full brightness.
[[nodiscard]] std::array<uint32_t, 256> coloursOf(std::span<const uint8_t, 768> dac,
                                                  const SDL_PixelFormat* format);

}  // namespace host
