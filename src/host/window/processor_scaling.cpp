/*
 * Scales the picture in memory for a window of a given size. Each path first has scalerFor fit
 * scaler_ to the window. A single picture then goes straight from scaler_ into the caller's image,
 * while a blend is scaled and mixed in blended_ and copied from there, either whole or one row for
 * each run of alike rows.
 */
#include "host/window/processor_scaling.h"

#include <algorithm>

#include "host/window/layout.h"

namespace host {
namespace {

constexpr int kUnlimitedSide = 16'384;  // an image in memory has no texture's limit

}  // namespace

const RefreshScaler& ProcessorScaling::scalerFor(int width, int height) {
  const PixelRect rect = pictureRect(width, height);
  // Rebuilt only when the rectangle changes; callers hold a reference to scaler_ itself, so a call
  // for another size changes what they see.
  if (rect != scaler_.rect()) scaler_ = sharpScaler(rect, prescaleFor(rect, kUnlimitedSide));
  return scaler_;
}

void ProcessorScaling::draw(std::span<const uint8_t, pc::kVideoBytes> pixels,
                            std::span<const uint8_t, 768> dac, const WindowImage& image) {
  scalerFor(image.width, image.height);
  scaler_.draw(pixels, colourTableOf(dac, image.layout), image.pixels, image.rowPixels);
}

void ProcessorScaling::drawDistinctRows(std::span<const uint8_t, pc::kVideoBytes> pixels,
                                        std::span<const uint8_t, 768> dac, int width, int height,
                                        const WindowImage& image) {
  // The window's size, not the image's: the image holds only the distinct rows.
  scalerFor(width, height);
  scaler_.drawDistinctRows(pixels, colourTableOf(dac, image.layout), image.pixels, image.rowPixels);
}

void ProcessorScaling::blend(std::span<const BlendPart> parts, int width, int height,
                             ChannelLayout layout) {
  // Each part scaled on its own into a picture of the rectangle's size, then mixed: the scaling
  // is linear, so this is the mix scaled.
  const PixelRect rect = scalerFor(width, height).rect();
  // The same size at the origin, so blended_ has no bars and a rectangle that only moves keeps its
  // scaler.
  const PixelRect alone{0, 0, rect.w, rect.h};
  if (blendScaler_.rect() != alone) {
    blendScaler_ = sharpScaler(alone, prescaleFor(rect, kUnlimitedSide));
  }
  const auto rowWidth = static_cast<std::size_t>(rect.w);
  blended_.resize(rowWidth * static_cast<std::size_t>(rect.h));
  mix_.start(blended_.size());
  for (const BlendPart& part : parts) {
    // Each part overwrites the one before, so it must be added to the mix before the next is
    // drawn.
    blendScaler_.draw(part.pixels, colourTableOf(part.dac, layout), blended_.data(), rowWidth);
    mix_.add(blended_, part.weight);
  }
  mix_.finish(blended_);
}

void ProcessorScaling::drawBlend(std::span<const BlendPart> parts, const WindowImage& image) {
  blend(parts, image.width, image.height, image.layout);
  const PixelRect rect = scaler_.rect();
  const auto rowWidth = static_cast<std::size_t>(rect.w);
  for (std::size_t y = 0; y < static_cast<std::size_t>(rect.h); ++y) {
    // With rect at 10, 5 and rowPixels 100, row 2 starts at (5 + 2) * 100 + 10 = 710.
    std::copy_n(blended_.data() + y * rowWidth, rowWidth,
                image.pixels + (static_cast<std::size_t>(rect.y) + y) * image.rowPixels +
                    static_cast<std::size_t>(rect.x));
  }
}

void ProcessorScaling::drawBlendDistinctRows(std::span<const BlendPart> parts, int width,
                                             int height, const WindowImage& image) {
  blend(parts, width, height, image.layout);
  // The parts share the rows' taps, so the rows of a run are alike in the mix too.
  const auto rowWidth = static_cast<std::size_t>(scaler_.rect().w);
  std::size_t y = 0;
  uint32_t* to = image.pixels;
  // Runs of 6, 6 and 5 copy rows 0, 6 and 12 of the mix to rows 0, 1 and 2 of the image.
  for (const int run : scaler_.rowRuns()) {
    std::copy_n(blended_.data() + y * rowWidth, rowWidth, to);
    y += static_cast<std::size_t>(run);
    to += image.rowPixels;
  }
}

}  // namespace host
