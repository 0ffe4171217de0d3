/*
 * Reads a PNG into packed RGB rows in libpng's two steps, header then pixels, and hands writing to
 * the shared writer; failures of either become exceptions that start with the path.
 */
#include "icon/png_file.h"

#include <png.h>

#include <stdexcept>

#include "png/writer.h"

namespace icon {
namespace {

// A png_image that is freed however its reading or writing ends.
class PngImage {
 public:
  PngImage() { image_.version = PNG_IMAGE_VERSION; }
  // A copy would free the same libpng state twice.
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  ~PngImage() { png_image_free(&image_); }
  [[nodiscard]] png_image* get() { return &image_; }

 private:
  png_image image_{};
};

[[noreturn]] void fail(const std::string& path, png_image* image) {
  throw std::runtime_error(path + ": " + image->message);
}

}  // namespace

RgbImage readRgbPng(const std::string& path) {
  PngImage png;
  png_image* image = png.get();
  if (png_image_begin_read_from_file(image, path.c_str()) == 0) fail(path, image);
  // Must be set before the size is taken: PNG_IMAGE_SIZE counts three bytes a pixel from it.
  image->format = PNG_FORMAT_RGB;
  RgbImage out{image->width, image->height, std::vector<uint8_t>(PNG_IMAGE_SIZE(*image))};
  // Row stride 0 means rows without padding. With no background given, transparent pixels blend
  // onto the buffer's zeros, black.
  if (png_image_finish_read(image, nullptr, out.rgb.data(), 0, nullptr) == 0) fail(path, image);
  return out;
}

void writeRgbPng(const std::string& path, const RgbImage& image) {
  const std::string error =
      png::write(path, {image.width, image.height, image.rgb, {}, true}, png::Compression::Default);
  if (!error.empty()) throw std::runtime_error(path + ": " + error);
}

}  // namespace icon
