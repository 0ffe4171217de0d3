#include "host/window/processor_scaling.h"

#include <algorithm>

#include "host/window/layout.h"

namespace host {
namespace {

constexpr int kUnlimitedSide = 16'384;  // an image in memory has no texture's limit

}  // namespace

RefreshScaler& ProcessorScaling::scalerFor(const WindowImage& image) {
  const PixelRect rect = pictureRect(image.width, image.height);
  if (rect != scaler_.rect()) scaler_ = sharpScaler(rect, prescaleFor(rect, kUnlimitedSide));
  return scaler_;
}

void ProcessorScaling::draw(std::span<const uint8_t, pc::kVideoBytes> pixels,
                            std::span<const uint8_t, 768> dac, const WindowImage& image) {
  scalerFor(image).draw(pixels, colourTableOf(dac, image.layout), image.pixels, image.rowPixels);
}

void ProcessorScaling::drawBlend(std::span<const BlendPart> parts, const WindowImage& image) {
  // Each part scaled on its own into a picture of the rectangle's size, then mixed: the scaling
  // is linear, so this is the mix scaled.
  const PixelRect rect = scalerFor(image).rect();
  const PixelRect alone{0, 0, rect.w, rect.h};
  if (blendScaler_.rect() != alone) {
    blendScaler_ = sharpScaler(alone, prescaleFor(rect, kUnlimitedSide));
  }
  const auto width = static_cast<std::size_t>(rect.w);
  blended_.resize(width * static_cast<std::size_t>(rect.h));
  mix_.start(blended_.size());
  for (const BlendPart& part : parts) {
    blendScaler_.draw(part.pixels, colourTableOf(part.dac, image.layout), blended_.data(), width);
    mix_.add(blended_, part.weight);
  }
  mix_.finish(blended_);
  for (std::size_t y = 0; y < static_cast<std::size_t>(rect.h); ++y) {
    std::copy_n(blended_.data() + y * width, width,
                image.pixels + (static_cast<std::size_t>(rect.y) + y) * image.rowPixels +
                    static_cast<std::size_t>(rect.x));
  }
}

}  // namespace host
