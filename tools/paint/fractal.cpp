/*
 * Builds random lines and height grids by repeatedly halving the spacing between known points,
 * giving each new point its neighbours' average plus a random offset. Both functions draw from the
 * caller's generator, so loop order affects the result.
 */
#include "paint/fractal.h"

#include <algorithm>

namespace paint {

std::vector<int> midpointLine(int length, int amplitude, int roughnessPercent, Random& rng) {
  int span = 1;
  while (span + 1 < length) span *= 2;
  // Length 6 gives span 8 and nine points; the final resize drops the last three, so the returned
  // end need not be zero.
  std::vector<int> line(static_cast<std::size_t>(span) + 1, 0);
  int amp = amplitude;
  for (int step = span; step > 1; step /= 2) {
    for (int x = 0; x + step <= span; x += step) {
      const int mid = (line[x] + line[x + step]) / 2;
      line[x + step / 2] = mid + (amp > 0 ? rng.uniform(-amp, amp) : 0);
    }
    // Integer division shrinks 5 at 50 percent to 2, 1, then 0, after which no random numbers are
    // drawn.
    amp = amp * roughnessPercent / 100;
  }
  line.resize(static_cast<std::size_t>(length));
  return line;
}

int HeightField::at(int x, int z) const {
  x = std::clamp(x, 0, width - 1);
  z = std::clamp(z, 0, depth - 1);
  return heights[static_cast<std::size_t>(z) * width + x];
}

HeightField diamondSquare(int width, int depth, int cellSize,
                          const std::function<int(int x, int z)>& seedAt, int amplitude,
                          int roughnessPercent, Random& rng) {
  HeightField f;
  // Rounds up to whole cells plus a closing column: width 10 with cellSize 4 gives 13.
  f.width = ((width - 1 + cellSize - 1) / cellSize) * cellSize + 1;
  f.depth = ((depth - 1 + cellSize - 1) / cellSize) * cellSize + 1;
  f.heights.assign(static_cast<std::size_t>(f.width) * f.depth, 0);
  for (int z = 0; z < f.depth; z += cellSize) {
    for (int x = 0; x < f.width; x += cellSize) f.cell(x, z) = seedAt(x, z);
  }
  int amp = amplitude;
  for (int step = cellSize; step > 1; step /= 2) {
    const int half = step / 2;
    const auto offset = [&] { return amp > 0 ? rng.uniform(-amp, amp) : 0; };
    // Diamond step: the centre of each square from its four corners.
    for (int z = 0; z + step < f.depth; z += step) {
      for (int x = 0; x + step < f.width; x += step) {
        const int sum =
            f.cell(x, z) + f.cell(x + step, z) + f.cell(x, z + step) + f.cell(x + step, z + step);
        f.cell(x + half, z + half) = sum / 4 + offset();
      }
    }
    // Square step: each edge midpoint from the neighbours that exist.
    for (int z = 0; z < f.depth; z += half) {
      // Alternating starts skip the corners and the centres, which must already be set because the
      // midpoints read them.
      for (int x = ((z / half) % 2 == 0) ? half : 0; x < f.width; x += step) {
        int sum = 0;
        int n = 0;
        const auto add = [&](int nx, int nz) {
          if (nx < 0 || nz < 0 || nx >= f.width || nz >= f.depth) return;
          sum += f.cell(nx, nz);
          ++n;
        };
        add(x - half, z);
        add(x + half, z);
        add(x, z - half);
        add(x, z + half);
        // Border points have fewer neighbours, so the divisor is counted.
        f.cell(x, z) = sum / n + offset();
      }
    }
    amp = amp * roughnessPercent / 100;
  }
  return f;
}

}  // namespace paint
