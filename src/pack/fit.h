// Resamples a picture of any size to fill the show's pixels as they will be seen: the screen is
// 320x200 shown at 4:3, so each pixel is 1.2 times taller than wide.
#pragma once

#include <optional>
#include <string_view>

#include "pack/rgb_image.h"

namespace pack {

enum class Fit {
  Cover,    // fill the whole area; what is left over is cut off, as much on either side
  Contain,  // the whole picture, black bars where it does not reach
  Stretch,  // the whole picture, squeezed or stretched to the area
};

// The fit named on the command line ("cover", "contain", "stretch"), if it is one.
[[nodiscard]] std::optional<Fit> fitNamed(std::string_view name);

// The picture resampled to width x height screen pixels; a picture of that size already is
// returned pixel for pixel.
[[nodiscard]] RgbImage fitTo(const RgbImage& picture, int width, int height, Fit fit);

}  // namespace pack
