/*
 * Maps the refresh to the output size in whole pixels. Columns repeat factor_ times, while rows
 * follow the integer arithmetic of sourceRow and firstRow, so that outputRect and scale agree on
 * where each row lands.
 */
#include "host/capture/scale.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace host {

CaptureScale::CaptureScale(uint32_t factor) : factor_(factor), height_(factor * kHeightAtOne) {
  if (factor < 1 || factor > kMaxFactor) {
    throw std::invalid_argument("capture scale " + std::to_string(factor) + " is not 1 to " +
                                std::to_string(kMaxFactor));
  }
}

std::optional<CaptureScale> CaptureScale::ofSize(uint32_t width, uint32_t height) {
  if (width == 0 || width % pc::kVideoWidth != 0 || width > kMaxFactor * pc::kVideoWidth ||
      height < pc::kVideoHeight || height > kMaxFactor * kHeightAtOne) {
    return std::nullopt;
  }
  return CaptureScale(width / pc::kVideoWidth, height);
}

// Takes the height as the difference of two mapped edges, so that rectangles which touch in the
// refresh also touch in the output. At height 240, row 0 fills output rows 0 and 1, and row 1
// fills only row 2.
PixelRect CaptureScale::outputRect(const PixelRect& source) const {
  const uint32_t top = firstRow(source.y);
  return {static_cast<int>(source.x * factor_), static_cast<int>(top),
          static_cast<int>(source.w * factor_),
          static_cast<int>(firstRow(source.y + source.h) - top)};
}

void CaptureScale::scale(std::span<const uint8_t, pc::kVideoBytes> indices, const PixelRect& rect,
                         std::vector<uint8_t>& out) const {
  const PixelRect o = outputRect(rect);
  const auto rowBytes = static_cast<size_t>(o.w);
  out.resize(rowBytes * static_cast<size_t>(o.h));
  uint8_t* row = out.data();
  for (int r = 0; r < o.h; ++r, row += rowBytes) {
    const uint32_t y = sourceRow(o.y + r);
    // The test for r > 0 keeps the copy from reading before the buffer's start.
    if (r > 0 && y == sourceRow(o.y + r - 1)) {
      std::memcpy(row, row - rowBytes, rowBytes);  // a repeated row
      continue;
    }
    const uint8_t* from = indices.data() + size_t{y} * pc::kVideoWidth + rect.x;
    uint8_t* to = row;
    // One index byte becomes factor_ equal bytes, so no new palette index can appear.
    for (int x = 0; x < rect.w; ++x, ++from, to += factor_) std::memset(to, *from, factor_);
  }
}

RefreshScaler CaptureScale::colourScaler() const {
  const auto w = static_cast<int>(width());
  const auto h = static_cast<int>(height());
  return {{0, 0, w, h}, nearestTaps(w, pc::kVideoWidth), nearestTaps(h, pc::kVideoHeight)};
}

}  // namespace host
