/*
 * Decodes the PNG carried in the program to RGBA with libpng's simplified reader and gives it to
 * SDL as the window's icon; a failure on the way leaves the window's icon alone.
 */
#include "host/window/icon.h"

#include <png.h>

#include <memory>

namespace host {

std::optional<RgbaPicture> decodePng(std::span<const unsigned char> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
    return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  RgbaPicture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  picture.rgba.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

void setWindowIcon(SDL_Window* window) {
  std::optional<RgbaPicture> icon = decodePng(windowIconPng());
  if (!icon) return;
  struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
  };
  // The surface borrows the pixels instead of copying them, so icon must outlive it; declared
  // after icon, it is destroyed first.
  const std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormatFrom(
      icon->rgba.data(), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_RGBA32));
  if (surface) SDL_SetWindowIcon(window, surface.get());
}

}  // namespace host
