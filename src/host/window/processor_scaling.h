// The window's sharp scaling on the processor, into an image of the window's size in memory:
// SDL's window surface, or an image of the presenter's own that it puts on the screen itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/shared/colour.h"
#include "host/shared/refresh_scaler.h"
#include "host/window/presenters.h"
#include "pc/memory.h"

namespace host {

// An image of 32-bit pixels in memory, rows rowPixels apart, its channels where layout says.
struct WindowImage {
  uint32_t* pixels = nullptr;
  std::size_t rowPixels = 0;
  int width = 0;
  int height = 0;
  ChannelLayout layout;
};

// Draws the picture into the rectangle pictureRect gives for the image's size, and nothing
// outside it: the bars are the caller's.
class ProcessorScaling {
 public:
  void draw(std::span<const uint8_t, pc::kVideoBytes> pixels, std::span<const uint8_t, 768> dac,
            const WindowImage& image);
  // The mix of the parts, each channel on its own, as one refresh would be drawn.
  void drawBlend(std::span<const BlendPart> parts, const WindowImage& image);

  // The scaler for the picture's rectangle in a window of width by height, made anew when the
  // rectangle moves: its rect and rowRuns say where the distinct rows below go.
  const RefreshScaler& scalerFor(int width, int height);
  // As draw and drawBlend for a window of width by height, but each run of the rectangle's rows
  // that show the same once, run k as row k of image, which is the rectangle's width wide.
  void drawDistinctRows(std::span<const uint8_t, pc::kVideoBytes> pixels,
                        std::span<const uint8_t, 768> dac, int width, int height,
                        const WindowImage& image);
  void drawBlendDistinctRows(std::span<const BlendPart> parts, int width, int height,
                             const WindowImage& image);

 private:
  // The parts scaled to the rectangle of a window of width by height and mixed, into blended_.
  void blend(std::span<const BlendPart> parts, int width, int height, ChannelLayout layout);

  RefreshScaler scaler_;
  RefreshScaler blendScaler_;      // a blend's parts, each into a picture of its own
  std::vector<uint32_t> blended_;  // a part scaled, then the mix
  PixelMix mix_;
};

}  // namespace host
