#pragma once

#include "image.h"
#include "palette.h"

namespace paint {

inline constexpr int kPreviewWidth = 1030;
inline constexpr int kPreviewHeight = 480;

// Returns the panorama as RGB at the show's 4:3 shape: each column doubled, and output row r
// showing source row r * 200 / 480.
RgbImage renderPreview(const IndexImage& panorama, const Palette& palette);

}  // namespace paint
