/*
 * Builds the preview by nearest-neighbour sampling, looking each panorama pixel up in the palette
 * and widening its components to 8 bits.
 */
#include "paint/preview.h"

#include <cstddef>

namespace paint {

RgbImage renderPreview(const IndexImage& panorama, const Palette& palette) {
  RgbImage out(kPreviewWidth, kPreviewHeight);
  for (int r = 0; r < out.height; ++r) {
    // Integer division keeps the source row in range: for 200 rows, 479 * 200 / 480 gives 199.
    const int sy = r * panorama.height / out.height;
    for (int c = 0; c < out.width; ++c) {
      const Rgb6 colour = palette[panorama.at(c / 2, sy)];
      const std::size_t o = (static_cast<std::size_t>(r) * out.width + c) * 3;
      out.bytes[o] = expandTo8Bits(colour.r);
      out.bytes[o + 1] = expandTo8Bits(colour.g);
      out.bytes[o + 2] = expandTo8Bits(colour.b);
    }
  }
  return out;
}

}  // namespace paint
