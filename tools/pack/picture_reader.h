// Reads any picture a user has (PNG of every colour type and depth, JPEG, BMP, GIF, TGA, PSD,
// PNM, HDR) as 8-bit RGB, transparency shown over black, and a JPEG turned upright as its Exif
// orientation says.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pack/rgb_image.h"

namespace pack {

// Reads path; throws PackError, naming the file, when it is missing or not a picture.
[[nodiscard]] RgbImage readPicture(const std::string& path);

// The same for a picture held in memory; errors name it as name.
[[nodiscard]] RgbImage readPicture(std::span<const uint8_t> bytes, const std::string& name);

}  // namespace pack
