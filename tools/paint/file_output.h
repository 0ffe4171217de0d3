// The painter's files: its pictures' PNGs, each written whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "paint/image.h"
#include "paint/palette.h"

namespace paint {

// The same bytes on every run, so that the committed pictures can be painted again: an indexed
// picture with its full 256-entry palette, or an RGB one, at zlib's smallest, with no time or
// text chunks. Throws std::runtime_error when libpng fails.
[[nodiscard]] std::vector<std::uint8_t> pngOf(const IndexImage& image, const Palette& palette);
[[nodiscard]] std::vector<std::uint8_t> pngOf(const RgbImage& image);

// Writes bytes to path through a temporary file in the same folder that is renamed into place,
// so the target is either untouched or complete; returns an empty string on success, otherwise
// a one-line reason, and never leaves the temporary file behind.
std::string writeFileAtomically(const std::filesystem::path& path,
                                const std::vector<std::uint8_t>& bytes);

}  // namespace paint
