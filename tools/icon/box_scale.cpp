#include "icon/box_scale.h"

#include <algorithm>
#include <stdexcept>

namespace icon {
namespace {

// How much of source pixel i (of side source pixels) output pixel o (of size) covers, in units
// of 1/size of a source pixel: source pixel i spans [i*size, (i+1)*size), output pixel o spans
// [o*side, (o+1)*side). Over all i this sums to side.
uint64_t overlap(uint64_t o, uint64_t i, uint64_t side, uint64_t size) {
  const uint64_t from = std::max(o * side, i * size);
  const uint64_t to = std::min((o + 1) * side, (i + 1) * size);
  return to > from ? to - from : 0;
}

}  // namespace

RgbImage cropAndScale(const RgbImage& image, Square square, uint32_t size) {
  if (square.side == 0 || size == 0 || square.x > image.width ||
      image.width - square.x < square.side || square.y > image.height ||
      image.height - square.y < square.side) {
    throw std::invalid_argument("the square must be inside the image and the icon not empty");
  }
  const uint64_t side = square.side;
  const uint64_t total = side * side;  // the weights of one output pixel add up to this
  RgbImage out{size, size, std::vector<uint8_t>(uint64_t{size} * size * 3)};
  for (uint64_t oy = 0; oy < size; ++oy) {
    // The source rows output row oy touches: those overlapping [oy*side, (oy+1)*side) / size.
    const uint64_t firstRow = oy * side / size;
    const uint64_t endRow = std::min(side, ((oy + 1) * side + size - 1) / size);
    for (uint64_t ox = 0; ox < size; ++ox) {
      const uint64_t firstColumn = ox * side / size;
      const uint64_t endColumn = std::min(side, ((ox + 1) * side + size - 1) / size);
      uint64_t sum[3] = {0, 0, 0};
      for (uint64_t row = firstRow; row < endRow; ++row) {
        const uint64_t rowWeight = overlap(oy, row, side, size);
        const uint8_t* source =
            &image.rgb[((square.y + row) * image.width + square.x + firstColumn) * 3];
        for (uint64_t column = firstColumn; column < endColumn; ++column, source += 3) {
          const uint64_t weight = rowWeight * overlap(ox, column, side, size);
          for (int c = 0; c < 3; ++c) sum[c] += weight * source[c];
        }
      }
      uint8_t* pixel = &out.rgb[(oy * size + ox) * 3];
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>((sum[c] + total / 2) / total);
    }
  }
  return out;
}

}  // namespace icon
