#include "paint/png_writer.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <stdexcept>

namespace paint {

namespace {

// Owns a libpng write struct and its info struct, releasing both on destruction.
class PngWriteHandle {
 public:
  PngWriteHandle() {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (png_ == nullptr || info_ == nullptr) {
      png_destroy_write_struct(&png_, &info_);
      throw std::runtime_error("libpng could not start a PNG writer");
    }
  }
  ~PngWriteHandle() { png_destroy_write_struct(&png_, &info_); }
  PngWriteHandle(const PngWriteHandle&) = delete;
  PngWriteHandle& operator=(const PngWriteHandle&) = delete;

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Appends the bytes libpng produces to the std::vector behind the io pointer.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Does nothing: output goes to memory, so there is nothing to flush.
void flushNothing(png_structp) {}

// The header fields and pixel rows of one PNG to encode.
struct PngLayout {
  int width;
  int height;
  int colourType;
  const png_color* palette;  // 256 entries, or null for RGB
  png_bytep* rows;
};

// Runs the libpng calls for one image and returns false if libpng reported an error; it holds
// no objects with destructors, so libpng's longjmp on error skips nothing.
bool writePng(png_structp png, png_infop info, const PngLayout& layout,
              std::vector<std::uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, appendBytes, flushNothing);
  png_set_compression_level(png, 9);
  png_set_compression_strategy(png, 0);
  png_set_filter(png, PNG_FILTER_TYPE_BASE,
                 layout.palette != nullptr ? PNG_FILTER_NONE : PNG_FILTER_PAETH);
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width),
               static_cast<png_uint_32>(layout.height), 8, layout.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (layout.palette != nullptr) png_set_PLTE(png, info, layout.palette, 256);
  png_write_info(png, info);
  png_write_image(png, layout.rows);
  png_write_end(png, info);
  return true;
}

// Encodes rows of rowBytes each from data and throws if libpng fails.
std::vector<std::uint8_t> encode(int width, int height, int colourType, const png_color* palette,
                                 const std::uint8_t* data, std::size_t rowBytes) {
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // libpng takes non-const row pointers but only reads them when writing.
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(data + rowBytes * y);
  }
  std::vector<std::uint8_t> out;
  const PngWriteHandle handle;
  const PngLayout layout{width, height, colourType, palette, rows.data()};
  if (!writePng(handle.png(), handle.info(), layout, &out)) {
    throw std::runtime_error("libpng failed to encode a PNG");
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> encodeIndexedPng(const IndexImage& image, const Palette& palette) {
  std::array<png_color, 256> entries{};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i] = {expandTo8Bits(palette[i].r), expandTo8Bits(palette[i].g),
                  expandTo8Bits(palette[i].b)};
  }
  return encode(image.width, image.height, PNG_COLOR_TYPE_PALETTE, entries.data(),
                image.pixels.data(), static_cast<std::size_t>(image.width));
}

std::vector<std::uint8_t> encodeRgbPng(const RgbImage& image) {
  return encode(image.width, image.height, PNG_COLOR_TYPE_RGB, nullptr, image.bytes.data(),
                static_cast<std::size_t>(image.width) * 3);
}

}  // namespace paint
