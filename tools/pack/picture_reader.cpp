#include "pack/picture_reader.h"

#include <stb_image.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "pack/orientation.h"
#include "pack/pack_error.h"

namespace pack {
namespace {

constexpr int kChannels = 4;  // red, green, blue, alpha: every colour type comes out so

struct StbiFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

RgbImage readPicture(std::span<const uint8_t> bytes, const std::string& name) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) throw PackError(name + ": too large a file");
  int width = 0;
  int height = 0;
  int channels = 0;
  // 16-bit and floating point pictures come out scaled to 8 bits, palettes expanded.
  const std::unique_ptr<stbi_uc, StbiFree> pixels(stbi_load_from_memory(
      bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, kChannels));
  if (!pixels) {
    throw PackError(name + ": not a picture uvra-pack can read (" + stbi_failure_reason() +
                    "); give it a PNG, JPEG, BMP, GIF or TGA");
  }
  RgbImage image = blackImage(width, height);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) {
    const stbi_uc* p = pixels.get() + kChannels * i;
    for (size_t c = 0; c < 3; ++c) {
      // Over black: what shows of a half transparent pixel is that share of its colour.
      image.rgb[3 * i + c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
    }
  }
  // A photo stored sideways is turned as its camera recorded, before anything is fitted to it.
  return turnedUpright(std::move(image), exifOrientation(bytes));
}

RgbImage readPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PackError(path + ": " + std::strerror(errno));
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  if (in.bad()) throw PackError(path + ": " + std::strerror(errno));
  return readPicture(bytes, path);
}

}  // namespace pack
