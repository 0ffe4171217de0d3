#include <array>

#include "paint/layers.h"
#include "paint/scene.h"

namespace paint {

namespace {

// A lamp of the lakeside village: column, row, and brightness step on the glitter ramp.
struct Lamp {
  int x;
  int y;
  int step;
};

constexpr std::array<Lamp, 9> kLamps{{
    {234, 127, 1},
    {241, 129, 3},
    {244, 128, 2},
    {252, 126, 2},
    {258, 129, 3},
    {259, 125, 1},
    {267, 128, 2},
    {351, 128, 2},
    {357, 129, 1},
}};

}  // namespace

void paintShoreLights(IndexImage& canvas) {
  for (const Lamp& lamp : kLamps) {
    canvas.at(lamp.x, lamp.y) = ramps::kGlitter.at(lamp.step);
    // Its reflection: a broken vertical streak that fades with distance from the shore.
    const int mirrorRow = 2 * kHorizonRow - 1 - lamp.y;
    for (int i = 0; i < 6; i += 2) {
      const int y = mirrorRow + i + (lamp.x % 2);
      if (canvas.contains(lamp.x, y)) {
        canvas.at(lamp.x, y) = ramps::kGlitter.at(lamp.step - 1 - i / 3);
      }
    }
  }
}

}  // namespace paint
