// uvra-icon: the build's tool that cuts the desktop icons of uvra out of the panorama.
// uvra-icon PICTURE.png X Y SIDE OUT_DIR SIZE... writes OUT_DIR/uvra-SIZE.png for each SIZE: the
// square of side SIDE at column X, row Y of the picture, box-filtered to SIZE x SIZE.
#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "icon/box_scale.h"
#include "icon/png_file.h"

namespace {

constexpr uint32_t kLargestIcon = 1024;  // no desktop asks for a larger icon

std::optional<uint32_t> wholeNumber(std::string_view text) {
  uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::vector<uint32_t> numbers;  // X, Y, SIDE, then the sizes
  bool wellFormed = args.size() >= 6;
  for (size_t i = 1; wellFormed && i < args.size(); ++i) {
    if (i == 4) continue;  // OUT_DIR
    const auto number = wholeNumber(args[i]);
    wellFormed = number && (i < 5 || (*number >= 1 && *number <= kLargestIcon));
    if (wellFormed) numbers.push_back(*number);
  }
  if (!wellFormed) {
    std::fprintf(stderr, "usage: uvra-icon PICTURE.png X Y SIDE OUT_DIR SIZE... (sizes 1-%u)\n",
                 kLargestIcon);
    return 64;
  }
  const std::string picture(args[0]);
  const std::string outDir(args[4]);
  const icon::Square square{numbers[0], numbers[1], numbers[2]};
  try {
    const icon::RgbImage image = icon::readRgbPng(picture);
    for (size_t i = 3; i < numbers.size(); ++i) {
      icon::writeRgbPng(outDir + "/uvra-" + std::to_string(numbers[i]) + ".png",
                        icon::cropAndScale(image, square, numbers[i]));
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "uvra-icon: %s\n", e.what());
    return 1;
  }
}
