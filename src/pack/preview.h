// A look before the show: both pictures side by side as the store shows them, at 4:3.
#pragma once

#include <cstdint>
#include <vector>

#include "pack/shown_pictures.h"

namespace pack {

inline constexpr int kPreviewWidth = 640;   // each picture, as wide as the screen is seen
inline constexpr int kPreviewHeight = 480;  // 200 rows at 1.2 times their width

// A PNG of picture 1 at the left and picture 2 at the right, each 640x480.
[[nodiscard]] std::vector<uint8_t> previewPng(const ShownPictures& pictures);

}  // namespace pack
