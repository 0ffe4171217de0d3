// A picture as the user gave it, or as it will be seen: 8-bit red, green, blue, row by row.
#pragma once

#include <cstdint>
#include <vector>

namespace pack {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width x height pixels of three bytes, row by row

  [[nodiscard]] const uint8_t* at(int x, int y) const {
    return &rgb[3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x))];
  }
};

// A black image of width x height.
[[nodiscard]] inline RgbImage blackImage(int width, int height) {
  return {width, height, std::vector<uint8_t>(3 * static_cast<size_t>(width) * height, 0)};
}

// width x height pixels of 8-bit red, green, blue and alpha, row by row, as seen over black: what
// shows of a half transparent pixel is that share of its colour.
[[nodiscard]] inline RgbImage overBlack(const uint8_t* rgba, int width, int height) {
  RgbImage image = blackImage(width, height);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = rgba + 4 * i;
    for (size_t c = 0; c < 3; ++c)
      image.rgb[3 * i + c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
  }
  return image;
}

}  // namespace pack
