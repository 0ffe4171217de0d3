// Reads any picture a user has (PNG of every colour type and depth, JPEG, BMP, GIF, TGA, PSD,
// PNM, HDR) as 8-bit RGB, transparency shown over black, and a JPEG turned upright as its Exif
// orientation says.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pack/rgb_image.h"

namespace pack {

// The largest picture read, checked in its header before any pixel is decoded: a 320x200 show
// needs nothing near it, and a few bytes can declare a picture whose pixels take gigabytes.
inline constexpr uint64_t kMostPictureSide = 12000;
inline constexpr uint64_t kMostPicturePixels = 100'000'000;
// The limit as the help and the refusal state it.
inline constexpr const char* kPictureLimit = "at most 12000 pixels on a side and 100 megapixels";

// The bytes of the input file path. Opened without waiting and refused, in one line naming it,
// when it is anything but a regular file: a folder, a device, or a FIFO whose open or read could
// wait for ever for a writer.
[[nodiscard]] std::vector<uint8_t> readInputFile(const std::string& path);

// Reads path; throws PackError, in one line naming the file, when it is missing, not a picture,
// larger than the limit above, cut short or damaged.
[[nodiscard]] RgbImage readPicture(const std::string& path);

// The same for a picture held in memory; errors name it as name.
[[nodiscard]] RgbImage readPicture(std::span<const uint8_t> bytes, const std::string& name);

}  // namespace pack
