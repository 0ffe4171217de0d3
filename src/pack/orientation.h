// The way up of a photo: phones and cameras often store a picture as their sensor saw it, sideways
// or upside down, with an Exif Orientation tag (1 to 8) saying how to mirror and turn it to be
// seen upright, as every picture viewer shows it.
#pragma once

#include <cstdint>
#include <span>

#include "pack/rgb_image.h"

namespace pack {

// The orientation a JPEG's Exif segment records, 1 to 8. Anything else gives 1 (as stored): a
// JPEG without the tag, or with one that is unreadable or out of range, and any other kind of
// picture (a PNG's eXIf chunk is left alone: PNG writers store pictures upright).
[[nodiscard]] int exifOrientation(std::span<const uint8_t> bytes);

// image as orientation says it is seen: 2 to 4 mirror or turn it in place, 5 to 8 turn it a
// quarter (mirrored for 5 and 7), swapping its width and height. 1 and any other value: as it is.
[[nodiscard]] RgbImage turnedUpright(RgbImage image, int orientation);

}  // namespace pack
