// The whole panorama as it looks on a 4:3 screen, for the docs.
#pragma once

#include "paint/image.h"
#include "paint/palette.h"

namespace paint {

inline constexpr int kPreviewWidth = 1030;
inline constexpr int kPreviewHeight = 480;

// Returns the panorama as RGB at the show's 4:3 shape: each column doubled, and output row r
// showing source row r * 200 / 480.
RgbImage renderPreview(const IndexImage& panorama, const Palette& palette);

}  // namespace paint
