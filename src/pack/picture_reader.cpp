#include "pack/picture_reader.h"

#include <fcntl.h>
#include <stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "pack/error.h"
#include "pack/orientation.h"
#include "pack/output_target.h"
#include "pack/picture_structure.h"

namespace pack {
namespace {

constexpr int kChannels = 4;  // red, green, blue, alpha: every colour type comes out so

struct StbiFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// A picture's bytes handed to the decoder as it asks for them, noting whether it asked for more
// than there are: the decoder would finish a picture cut short in black, or say only that it
// failed.
struct Feed {
  std::span<const uint8_t> bytes;
  size_t at = 0;
  bool ranOut = false;

  static int read(void* user, char* data, int size) {
    auto* feed = static_cast<Feed*>(user);
    const size_t left = feed->bytes.size() - feed->at;
    if (left == 0 && size > 0) feed->ranOut = true;
    const size_t n = std::min(left, static_cast<size_t>(std::max(size, 0)));
    if (n > 0) std::memcpy(data, feed->bytes.data() + feed->at, n);
    feed->at += n;
    return static_cast<int>(n);
  }
  static void skip(void* user, int n) {
    auto* feed = static_cast<Feed*>(user);
    const size_t left = feed->bytes.size() - feed->at;
    if (n > 0 && static_cast<size_t>(n) > left) feed->ranOut = true;
    feed->at += std::min(left, static_cast<size_t>(std::max(n, 0)));
  }
  static int eof(void* user) {
    const auto* feed = static_cast<const Feed*>(user);
    return feed->at >= feed->bytes.size() ? 1 : 0;
  }
  static constexpr stbi_io_callbacks kCalls{read, skip, eof};
};

// Whether bytes open as a PNG, a JPEG, a GIF or a BMP does: a header that then breaks off is
// a picture cut short rather than something else.
bool startsAsAPicture(std::span<const uint8_t> bytes) {
  constexpr std::string_view kSignatures[] = {"\x89PNG", "\xFF\xD8\xFF", "GIF8", "BM"};
  const std::string_view start(reinterpret_cast<const char*>(bytes.data()),
                               std::min<size_t>(bytes.size(), 4));
  return std::any_of(std::begin(kSignatures), std::end(kSignatures),
                     [&](std::string_view s) { return start.substr(0, s.size()) == s; });
}

// The width and height a PNG's header declares, if bytes open as a PNG.
std::optional<std::pair<uint32_t, uint32_t>> pngHeaderSize(std::span<const uint8_t> bytes) {
  constexpr size_t kHeaderSizeEnd = 24;  // signature, length, "IHDR", width, height
  if (bytes.size() < kHeaderSizeEnd || !startsAsAPicture(bytes.first(4)) || bytes[0] != 0x89) {
    return std::nullopt;
  }
  const auto big = [&](size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
           uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
  };
  return std::pair{big(16), big(20)};
}

// Throws PackError, naming the file and the limit, when width x height is larger than it.
void refuseLarger(const std::string& name, uint64_t width, uint64_t height) {
  if (width <= kMostPictureSide && height <= kMostPictureSide &&
      width * height <= kMostPicturePixels) {
    return;
  }
  throw PackError(name + ": a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                  " pixels, more than uvra-pack takes (" + kPictureLimit + ")");
}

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
  // The size a PNG declares, refused before anything else of it is looked at: IHDR, always
  // first, says it, and the decoder refuses one whose pixels outgrow its own counters unsaid.
  if (const auto declared = pngHeaderSize(bytes)) {
    refuseLarger(name, declared->first, declared->second);
  }
  // The structure the decoder would trust, checked before even its header is read.
  const std::vector<uint8_t> checked = checkedStructure(bytes, name);
  int width = 0;
  int height = 0;
  int channels = 0;
  // The header alone first: a picture larger than any show needs is refused before its pixels
  // take memory, however few bytes declare it.
  Feed header{checked};
  if (stbi_info_from_callbacks(&Feed::kCalls, &header, &width, &height, &channels) == 0) {
    if (header.ranOut && startsAsAPicture(bytes)) throw PackError(name + kCutShort);
    throw PackError(name +
                    ": not a picture uvra-pack can read; give it a PNG, JPEG, BMP, GIF or "
                    "TGA");
  }
  // A BMP stored top down declares its height negative.
  if (height < 0 && height != INT_MIN) height = -height;
  if (width <= 0 || height <= 0) throw PackError(name + kDamaged);
  refuseLarger(name, width, height);
  // 16-bit pictures come out scaled to 8 bits, palettes expanded.
  Feed body{checked};
  const std::unique_ptr<stbi_uc, StbiFree> pixels(
      stbi_load_from_callbacks(&Feed::kCalls, &body, &width, &height, &channels, kChannels));
  if (!pixels) {
    const char* reason = stbi_failure_reason();
    if (reason != nullptr && std::strcmp(reason, "outofmem") == 0) {
      throw PackError(name + ": not enough memory to decode its " + std::to_string(width) + "x" +
                      std::to_string(height) + " pixels");
    }
    // A decoder that fails with every byte read has met the end of the file before the picture's.
    if (body.ranOut || body.at == checked.size()) throw PackError(name + kCutShort);
    throw PackError(name + kDamaged);
  }
  // The decoder finishes a picture whose file ends early in black; the user's file is refused.
  if (body.ranOut) throw PackError(name + kCutShort);
  // A photo stored sideways is turned as its camera recorded, before anything is fitted to it.
  return turnedUpright(overBlack(pixels.get(), width, height), exifOrientation(bytes));
}

RgbImage readPicture(const std::string& path) {
  return readPicture(readInputFile(path), path);
}

}  // namespace pack
