// The icons' pixels: a square cut from the panorama and scaled to an icon size with a box filter.
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

// 8-bit red, green, blue, three bytes a pixel, rows top to bottom.
struct RgbImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgb;
};

// A square of an image: its top left corner and its side, in pixels.
struct Square {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t side = 0;
};

// The square of image resampled to size x size: each pixel is the average of the source pixels
// it covers, each weighted by how much of it it covers, rounded to nearest. Throws
// std::invalid_argument when the square is empty or leaves the image, or size is 0.
[[nodiscard]] RgbImage cropAndScale(const RgbImage& image, Square square, uint32_t size);

}  // namespace icon
