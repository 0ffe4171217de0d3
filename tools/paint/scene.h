// The panorama as a whole and the two pictures cut from it.
#pragma once

#include "paint/image.h"
#include "paint/palette.h"
#include "video/screens.h"

namespace paint {

inline constexpr int kPanoramaWidth = 515;
inline constexpr int kPictureWidth = uvra::kScreenWidth;
inline constexpr int kPictureHeight = uvra::kScreenHeight;
inline constexpr int kPanoramaHeight = kPictureHeight;

// First row of the lake; everything above it is sky, planet and mountains.
inline constexpr int kHorizonRow = 132;
// Column where the sun went down behind the ranges; the sky glow and lit faces follow it.
inline constexpr int kSunX = 168;

// The two stored pictures cut from the panorama.
struct Pictures {
  IndexImage first;
  IndexImage second;
};

// Returns the whole panorama, kPanoramaWidth x kPanoramaHeight, in the palette of buildPalette().
IndexImage paintPanorama(const Palette& palette);

// Returns picture 1 (panorama columns 0..319) and picture 2 (columns 320..514, then index 0).
Pictures splitPanorama(const IndexImage& panorama);

}  // namespace paint
