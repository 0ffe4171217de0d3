/*
 * Composes the panorama from back to front on one shared canvas, then cuts it into two
 * screen-sized pictures. Each layer overwrites what lies beneath it, so the call order decides
 * what hides what.
 */
#include "paint/scene.h"

#include "paint/layers.h"

namespace paint {

IndexImage paintPanorama(const Palette& palette) {
  IndexImage canvas(kPanoramaWidth, kPanoramaHeight, ramps::kBlack);
  paintSky(canvas);
  paintStars(canvas);
  paintMeteor(canvas);
  paintPlanets(canvas);
  paintClouds(canvas);
  // Must precede the mountains, which cover the lower part of the disc.
  paintSunRim(canvas);
  paintMountains(canvas);
  paintWater(canvas, palette);
  paintShoreLights(canvas);
  paintForeground(canvas);
  return canvas;
}

Pictures splitPanorama(const IndexImage& panorama) {
  Pictures pictures{IndexImage(kPictureWidth, kPictureHeight, ramps::kBlack),
                    IndexImage(kPictureWidth, kPictureHeight, ramps::kBlack)};
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < panorama.width; ++x) {
      if (x < kPictureWidth) {
        pictures.first.at(x, y) = panorama.at(x, y);
      } else {
        // Panorama column 320 lands in column 0; columns past the panorama's end keep the initial
        // fill.
        pictures.second.at(x - kPictureWidth, y) = panorama.at(x, y);
      }
    }
  }
  return pictures;
}

}  // namespace paint
