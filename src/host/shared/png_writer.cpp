#include "host/shared/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace host {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng's own messages would go to standard error beside ours: an error only ends the write
// (our caller tells why in one line), and a warning is nothing a user can act on.
[[noreturn]] void quietError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void quietWarning(png_structp, png_const_charp) {}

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

// libpng reports errors by longjmp, so nothing with a destructor may live in this frame.
bool writeRows(WriteStruct& w, std::FILE* file, uint32_t width, uint32_t height,
               const png_color* colours, png_bytep* rows) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, file);
  png_set_compression_level(w.png, 1);  // fast: a show has thousands of frames
  png_set_filter(w.png, 0, PNG_FILTER_NONE);
  png_set_IHDR(w.png, w.info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(w.png, w.info, colours, 256);
  png_write_info(w.png, w.info);
  png_write_image(w.png, rows);
  png_write_end(w.png, w.info);
  return true;
}

}  // namespace

std::string writeIndexedPng(const std::string& path, uint32_t width, uint32_t height,
                            std::span<const uint8_t> pixels, std::span<const uint8_t, 768> rgb) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return std::strerror(errno);
  WriteStruct w;
  if (w.info == nullptr) return "out of memory";
  png_color colours[256];
  for (int k = 0; k < 256; ++k) colours[k] = {rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]};
  std::vector<png_bytep> rows(height);
  for (uint32_t y = 0; y < height; ++y) {
    rows[y] = const_cast<png_bytep>(pixels.data() + size_t{y} * width);
  }
  errno = 0;
  if (!writeRows(w, file.get(), width, height, colours, rows.data())) {
    return errno != 0 ? std::strerror(errno) : "the PNG could not be written";
  }
  if (std::fflush(file.get()) != 0) return std::strerror(errno);
  if (std::fclose(file.release()) != 0) return std::strerror(errno);
  return {};
}

}  // namespace host
