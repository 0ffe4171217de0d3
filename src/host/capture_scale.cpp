/*
 * Copies a rectangle of a refresh enlarged: outputRect turns it into output rows and columns, and
 * scale fills those rows from the refresh rows that sourceRow names. Both rest on firstRow and
 * sourceRow agreeing, so that neighbouring rectangles meet without gap or overlap.
 */
#include "host/capture_scale.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace host {

CaptureScale::CaptureScale(uint32_t factor) : factor_(factor) {
  if (factor < 1 || factor > kMaxFactor) {
    throw std::invalid_argument("capture scale " + std::to_string(factor) + " is not 1 to " +
                                std::to_string(kMaxFactor));
  }
}

PixelRect CaptureScale::outputRect(const PixelRect& source) const {
  const uint32_t top = firstRow(source.y);
  return {source.x * factor_, top, source.width * factor_,
          firstRow(source.y + source.height) - top};
}

void CaptureScale::scale(std::span<const uint8_t> source, uint32_t bytesPerPixel,
                         const PixelRect& rect, std::vector<uint8_t>& out) const {
  const PixelRect o = outputRect(rect);
  const size_t rowBytes = size_t{o.width} * bytesPerPixel;
  out.resize(rowBytes * o.height);
  uint8_t* row = out.data();
  for (uint32_t r = 0; r < o.height; ++r, row += rowBytes) {
    const uint32_t y = sourceRow(o.y + r);
    // At factor 1, output rows 0 and 1 both show refresh row 0, so the second is copied. The first
    // row has none before it in out.
    if (r > 0 && y == sourceRow(o.y + r - 1)) {
      std::memcpy(row, row - rowBytes, rowBytes);  // a repeated row
      continue;
    }
    const uint8_t* from = source.data() + (size_t{y} * kSourceWidth + rect.x) * bytesPerPixel;
    uint8_t* to = row;
    for (uint32_t x = 0; x < rect.width; ++x, from += bytesPerPixel) {
      for (uint32_t k = 0; k < factor_; ++k, to += bytesPerPixel) {
        std::memcpy(to, from, bytesPerPixel);
      }
    }
  }
}

}  // namespace host
