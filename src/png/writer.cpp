#include "png/writer.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace png {
namespace {

// libpng's own messages would go to standard error beside the caller's: an error only ends the
// encoding (the caller tells why in one line), and a warning is nothing a user can act on.
[[noreturn]] void quietError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void quietWarning(png_structp, png_const_charp) {}

// A libpng write struct and its info struct, released however the encoding ends.
struct WriteStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  WriteStruct() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  WriteStruct(const WriteStruct&) = delete;
  WriteStruct& operator=(const WriteStruct&) = delete;
  ~WriteStruct() { png_destroy_write_struct(&png, &info); }
};

// Appends what libpng makes to the byte vector behind its io pointer.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void flushNothing(png_structp) {}

// The settings of one encoding, gathered so that the frame that may longjmp holds nothing with
// a destructor.
struct Encoding {
  const Picture* picture;
  Compression compression;
  const png_color* colours;  // 256 entries, or null for RGB
  png_bytep* rows;
  std::vector<uint8_t>* out;
};

// Runs libpng over one picture; false when it reported an error.
bool encodeRows(WriteStruct& w, const Encoding& e) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_set_write_fn(w.png, e.out, appendBytes, flushNothing);
  const bool indexed = e.colours != nullptr;
  switch (e.compression) {
    case Compression::Fast:
      png_set_compression_level(w.png, 1);
      png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
      break;
    case Compression::Default:
      break;
    case Compression::Best:
      // The strategy is set, not left to libpng, so that filtered rows get zlib's default
      // strategy too, as the painter's committed pictures were written with.
      png_set_compression_level(w.png, 9);
      png_set_compression_strategy(w.png, 0);
      png_set_filter(w.png, PNG_FILTER_TYPE_BASE, indexed ? PNG_FILTER_NONE : PNG_FILTER_PAETH);
      break;
  }
  png_set_IHDR(w.png, w.info, e.picture->width, e.picture->height, 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) png_set_PLTE(w.png, w.info, e.colours, 256);
  if (e.picture->srgb) png_set_sRGB(w.png, w.info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(w.png, w.info);
  png_write_image(w.png, e.rows);
  png_write_end(w.png, w.info);
  return true;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::vector<uint8_t> encode(const Picture& picture, Compression compression) {
  const bool indexed = !picture.palette.empty();
  const size_t rowBytes = size_t{picture.width} * (indexed ? 1 : 3);
  if ((indexed && picture.palette.size() != 768) ||
      picture.pixels.size() < rowBytes * picture.height) {
    throw std::invalid_argument("the pixels or the palette do not fit the picture's size");
  }
  png_color colours[256];
  for (size_t k = 0; indexed && k < 256; ++k) {
    colours[k] = {picture.palette[3 * k], picture.palette[3 * k + 1], picture.palette[3 * k + 2]};
  }
  std::vector<png_bytep> rows(picture.height);
  for (uint32_t y = 0; y < picture.height; ++y) {
    // libpng takes the rows as writable but only reads them.
    rows[y] = const_cast<png_bytep>(picture.pixels.data() + rowBytes * y);
  }
  WriteStruct w;
  if (w.info == nullptr) throw std::runtime_error("out of memory");
  std::vector<uint8_t> out;
  if (!encodeRows(w, {&picture, compression, indexed ? colours : nullptr, rows.data(), &out})) {
    throw std::runtime_error("the PNG could not be written");
  }
  return out;
}

std::string write(const std::string& path, const Picture& picture, Compression compression) {
  std::vector<uint8_t> bytes;
  try {
    bytes = encode(picture, compression);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return std::strerror(errno);
  struct stat opened {};
  const bool regular = ::fstat(::fileno(file.get()), &opened) == 0 && S_ISREG(opened.st_mode);
  int failure = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
      std::fflush(file.get()) != 0) {
    failure = errno;
  }
  if (std::fclose(file.release()) != 0 && failure == 0) failure = errno;
  if (failure == 0) return {};
  // What it wrote is half a picture, of no use to anyone: a file it cut short goes; anything
  // else (a device) is left as it is.
  if (regular) ::unlink(path.c_str());
  return std::strerror(failure);
}

}  // namespace png
