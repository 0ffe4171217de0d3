// Fractal lines and height fields from a seeded generator: the mountains' ridges and faces.
#pragma once

#include <functional>
#include <vector>

#include "paint/random.h"

namespace paint {

// Returns length values of a 1-D midpoint-displacement line: end points start at zero, each
// halving adds offsets up to amplitude, which shrinks by roughnessPercent per level.
std::vector<int> midpointLine(int length, int amplitude, int roughnessPercent, Random& rng);

// A rectangular grid of integer heights, addressed with clamping at the borders.
struct HeightField {
  int width = 0;
  int depth = 0;
  std::vector<int> heights;

  // Returns the height at (x, z), clamping both coordinates into the grid.
  int at(int x, int z) const;
  // Returns a writable reference to the height at (x, z), which must lie inside the grid.
  int& cell(int x, int z) { return heights[static_cast<std::size_t>(z) * width + x]; }
};

// Returns a diamond-square height field of at least width x depth cells: the coarse lattice
// (every cellSize cells) takes seedAt(x, z), finer levels add offsets up to amplitude, which
// shrinks by roughnessPercent per level. cellSize must be a power of two.
HeightField diamondSquare(int width, int depth, int cellSize,
                          const std::function<int(int x, int z)>& seedAt, int amplitude,
                          int roughnessPercent, Random& rng);

}  // namespace paint
