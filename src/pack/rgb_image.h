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

}  // namespace pack
