/*
 * Estimates a record's size without building it. The pixel span is cut into maximal runs of equal
 * values, each priced on its own, and the palette and fixed bytes are added. Pixel order matters,
 * since it decides the runs.
 */
#include "record_size.h"

#include <algorithm>
#include <array>

namespace paint {

namespace {

// Returns the cost of a stretch of n equal pixels, stored as cheaply as the coder allows.
int runCost(int n, bool marker) {
  int cost = 0;
  // A run of 70000 pays 4 for the first 65535 pixels and 4 for the remaining 4465, so 8 in all.
  while (n > 65535) {
    cost += 4;
    n -= 65535;
  }
  if (n == 0) return cost;
  if (n < 4 && !marker) return cost + n;
  return cost + (n <= 255 ? 3 : 4);
}

}  // namespace

int packedSize(std::span<const std::uint8_t> pixels) {
  std::array<int, 256> uses{};
  for (const std::uint8_t p : pixels) ++uses[p];
  std::array<bool, 256> marker{};
  // If any colour is unused, no marker is set and short runs stay literal.
  if (std::none_of(uses.begin(), uses.end(), [](int n) { return n == 0; })) {
    for (int m = 0; m < 2; ++m) {
      int least = -1;
      for (int c = 0; c < 256; ++c) {
        // Skipping colours already marked makes the second pass find a different one.
        if (!marker[c] && (least < 0 || uses[c] < uses[least])) least = c;
      }
      marker[least] = true;
    }
  }
  int total = 0;
  for (std::size_t i = 0; i < pixels.size();) {
    std::size_t j = i;
    while (j < pixels.size() && pixels[j] == pixels[i]) ++j;
    total += runCost(static_cast<int>(j - i), marker[pixels[i]]);
    i = j;
  }
  return total;
}

int paletteSize(const Palette& palette) {
  int total = 0;
  for (const Rgb6& c : palette) total += (c.r == c.g && c.g == c.b) ? 1 : 3;
  return total;
}

int recordSize(std::span<const std::uint8_t> pixels, const Palette& palette) {
  return 30 + 2 + paletteSize(palette) + 3 + 2 + packedSize(pixels);
}

}  // namespace paint
