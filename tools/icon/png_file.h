// Reading the panorama, through libpng's simplified interface, and writing the icons, through the
// one PNG writer.
#pragma once

#include <string>

#include "icon/box_scale.h"

namespace icon {

// The PNG at path, any colour type, as 8-bit RGB. Throws std::runtime_error naming the file.
[[nodiscard]] RgbImage readRgbPng(const std::string& path);

// Writes image to path as an 8-bit RGB PNG tagged sRGB, at libpng's own compression. Throws
// std::runtime_error naming the file, leaving no half an icon behind.
void writeRgbPng(const std::string& path, const RgbImage& image);

}  // namespace icon
