// The painting layers, applied back to front by paintPanorama().
#pragma once

#include "paint/image.h"
#include "paint/palette.h"

namespace paint {

// Returns the sky ramp step (0 = zenith indigo, last = sun glow) for a sky pixel.
int skyStep(int x, int y);

// Fills every row above the horizon with the dusk gradient around the sunset point.
void paintSky(IndexImage& canvas);

// Scatters stars over the darker part of the sky, denser where the sky is darkest.
void paintStars(IndexImage& canvas);

// Paints one shooting star with a fading tail.
void paintMeteor(IndexImage& canvas);

// Paints the clouds in three layers (near, far over the ranges, high wisps), lit from below.
void paintClouds(IndexImage& canvas);

// Paints the top of the setting sun on the horizon, where the ridges' notch shows it.
void paintSunRim(IndexImage& canvas);

// Paints the ringed giant planet and the small moon, lit from the sunset side.
void paintPlanets(IndexImage& canvas);

// Paints the mountain ranges from farthest to nearest, each ending on the waterline.
void paintMountains(IndexImage& canvas);

// Fills the lake with a rippled mirror image of everything above the horizon.
void paintWater(IndexImage& canvas, const Palette& palette);

// Paints the lamps of a lakeside village on the far shore and their streaks in the water.
void paintShoreLights(IndexImage& canvas);

// Paints the dark shore, rock spires and glowing reeds nearest the viewer.
void paintForeground(IndexImage& canvas);

}  // namespace paint
