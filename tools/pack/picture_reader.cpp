#include "pack/picture_reader.h"

#include <fcntl.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

#include "pack/orientation.h"
#include "pack/output_target.h"
#include "pack/pack_error.h"

namespace pack {
namespace {

constexpr int kChannels = 4;  // red, green, blue, alpha: every colour type comes out so

struct StbiFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

struct FdCloser {
  int fd;
  explicit FdCloser(int opened) : fd(opened) {}
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  ~FdCloser() { ::close(fd); }
};

}  // namespace

std::vector<uint8_t> readInputFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw PackError(path + ": " + std::strerror(errno));
  const FdCloser closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw PackError(path + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) {
    throw PackError(path + " is " + fileKindOf(info.st_mode) + ", not a picture file");
  }
  std::vector<uint8_t> bytes;
  uint8_t block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw PackError(path + ": " + std::strerror(errno));
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), block, block + n);
  }
}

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
  return readPicture(readInputFile(path), path);
}

}  // namespace pack
