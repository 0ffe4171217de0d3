// The window's icon: the desktop icon's picture, carried inside the program.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace host {

// The icon's PNG, as the build made it.
[[nodiscard]] std::span<const unsigned char> windowIconPng();

// A picture of width x height pixels, four bytes each: red, green, blue, alpha.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// The PNG in bytes decoded, or nothing when it isn't one.
[[nodiscard]] std::optional<RgbaPicture> decodePng(std::span<const unsigned char> bytes);

// Gives window the icon; a window without one is no failure.
void setWindowIcon(SDL_Window* window);

}  // namespace host
