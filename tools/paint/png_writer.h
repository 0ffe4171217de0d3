// PNGs of the painter's pictures, the same bytes on every run.
#pragma once

#include <cstdint>
#include <vector>

#include "paint/image.h"
#include "paint/palette.h"

namespace paint {

// Returns a byte-stable PNG of an indexed picture: colour type PALETTE, bit depth 8, the full
// 256-entry palette, fixed compression and filter settings, and no time or text chunks.
std::vector<std::uint8_t> encodeIndexedPng(const IndexImage& image, const Palette& palette);

// Returns a byte-stable 8-bit RGB PNG of an RGB picture.
std::vector<std::uint8_t> encodeRgbPng(const RgbImage& image);

}  // namespace paint
