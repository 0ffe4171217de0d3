// Shows a picture in a palette: the nearest colour for each pixel, with Floyd-Steinberg dithering
// to the strength asked for.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "pack/palette_maker.h"
#include "pack/rgb_image.h"

namespace pack {

// The picture's pixels as entries of made (row by row); dither from 0 (none) to 1 (the whole of
// each pixel's error passed on to its neighbours).
[[nodiscard]] std::vector<uint8_t> remap(const RgbImage& picture, const MadePalette& made,
                                         float dither);

// Moves each colour of made but entries 0 and 1 to the weighted mean of the pixels nearest it,
// over all the pictures, rounds times: each round lowers the pictures' weighted error.
void refine(MadePalette& made, std::span<const WeighedPicture> pictures, int rounds);

// The peak signal to noise ratio, in dB over 8-bit red, green and blue, of indices shown in the
// palette against the picture; indices are row by row, indicesWidth to a row, from column 0.
// Infinite for an exact match.
[[nodiscard]] double psnr(const RgbImage& picture, const std::vector<uint8_t>& indices,
                          int indicesWidth, const Palette6& palette);

}  // namespace pack
