#include "pack/remap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace pack {
namespace {

using Colour = std::array<float, 3>;

std::vector<Colour> coloursOf(const Palette6& palette, int entries) {
  std::vector<Colour> colours(static_cast<size_t>(entries));
  for (size_t k = 0; k < colours.size(); ++k) {
    for (size_t c = 0; c < 3; ++c) colours[k][c] = dacTo8Bit(palette[3 * k + c]);
  }
  return colours;
}

uint8_t nearest(const std::vector<Colour>& colours, const Colour& want) {
  size_t best = 0;
  float bestDistance = std::numeric_limits<float>::max();
  for (size_t k = 0; k < colours.size(); ++k) {
    const float dr = colours[k][0] - want[0];
    const float dg = colours[k][1] - want[1];
    const float db = colours[k][2] - want[2];
    const float distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = k;
    }
  }
  return static_cast<uint8_t>(best);
}

// Errors larger than this (squared, in 8-bit steps) are edges, not shades: passing them on would
// smear one colour into the next.
constexpr float kLargestDitheredError = 3 * 8.0f * 8.0f;
// The share of a pixel's error that full dithering passes on; less than all keeps flat areas calm.
constexpr float kDitherShare = 0.75f;

uint32_t sixBitKey(const uint8_t* six) {
  return uint32_t{six[0]} << 12 | uint32_t{six[1]} << 6 | six[2];
}

}  // namespace

void refine(MadePalette& made, std::span<const WeighedPicture> pictures, int rounds) {
  constexpr size_t kFixed = 2;  // black and the title's colour stay as they are
  for (int round = 0; round < rounds; ++round) {
    const std::vector<Colour> colours = coloursOf(made.palette, made.entries);
    std::vector<std::array<double, 4>> sums(colours.size(), {0, 0, 0, 0});
    for (const WeighedPicture& weighed : pictures) {
      const std::vector<uint8_t>& rgb = weighed.picture->rgb;
      for (size_t i = 0; i < rgb.size(); i += 3) {
        Colour want{};
        for (size_t c = 0; c < 3; ++c) want[c] = rgb[i + c];
        std::array<double, 4>& sum = sums[nearest(colours, want)];
        for (size_t c = 0; c < 3; ++c) sum[c] += weighed.weight * want[c];
        sum[3] += weighed.weight;
      }
    }
    for (size_t k = kFixed; k < colours.size(); ++k) {
      if (sums[k][3] == 0) continue;
      for (size_t c = 0; c < 3; ++c) {
        // The 6-bit value whose 8-bit form lies nearest the mean.
        made.palette[3 * k + c] =
            static_cast<uint8_t>(std::lround(sums[k][c] / sums[k][3] * 63.0 / 255.0));
      }
    }
  }
}

std::vector<uint8_t> remap(const RgbImage& picture, const MadePalette& made, float dither) {
  const std::vector<Colour> colours = coloursOf(made.palette, std::max(made.entries, 1));
  // The entry of each colour the palette holds, by its 6-bit components.
  std::unordered_map<uint32_t, uint8_t> exact;
  for (size_t k = colours.size(); k-- > 0;) {
    exact[sixBitKey(&made.palette[3 * k])] = static_cast<uint8_t>(k);
  }
  const auto width = static_cast<size_t>(picture.width);
  std::vector<uint8_t> indices(width * static_cast<size_t>(picture.height));
  // The errors passed on to this row and the next, one pixel of margin either side.
  std::vector<Colour> here(width + 2, Colour{});
  std::vector<Colour> next(width + 2, Colour{});
  for (int y = 0; y < picture.height; ++y) {
    // Serpentine: every other row right to left, so the errors do not all lean one way.
    const bool leftward = y % 2 == 1;
    for (size_t i = 0; i < width; ++i) {
      const size_t x = leftward ? width - 1 - i : i;
      const uint8_t* p = picture.at(static_cast<int>(x), y);
      // A pixel the palette shows as well as the DAC can is shown so, and passes no error on:
      // flat areas stay flat, and what they inherited dies out at their edge.
      const std::array<uint8_t, 3> six{nearestDacLevel(p[0]), nearestDacLevel(p[1]),
                                       nearestDacLevel(p[2])};
      if (const auto hit = exact.find(sixBitKey(six.data())); hit != exact.end()) {
        indices[static_cast<size_t>(y) * width + x] = hit->second;
        continue;
      }
      Colour want{};
      for (size_t c = 0; c < 3; ++c) want[c] = std::clamp(p[c] + here[x + 1][c], 0.0f, 255.0f);
      const uint8_t k = nearest(colours, want);
      indices[static_cast<size_t>(y) * width + x] = k;
      if (dither <= 0) continue;
      Colour error{};
      float size = 0;
      for (size_t c = 0; c < 3; ++c) {
        error[c] = want[c] - colours[k][c];
        size += error[c] * error[c];
      }
      if (size > kLargestDitheredError) continue;
      const ptrdiff_t ahead = leftward ? -1 : 1;
      for (size_t c = 0; c < 3; ++c) {
        error[c] *= dither * kDitherShare;
        here[static_cast<size_t>(static_cast<ptrdiff_t>(x + 1) + ahead)][c] += error[c] * 7 / 16;
        next[static_cast<size_t>(static_cast<ptrdiff_t>(x + 1) - ahead)][c] += error[c] * 3 / 16;
        next[x + 1][c] += error[c] * 5 / 16;
        next[static_cast<size_t>(static_cast<ptrdiff_t>(x + 1) + ahead)][c] += error[c] * 1 / 16;
      }
    }
    std::swap(here, next);
    std::fill(next.begin(), next.end(), Colour{});
  }
  return indices;
}

double psnr(const RgbImage& picture, const std::vector<uint8_t>& indices, int indicesWidth,
            const Palette6& palette) {
  double squares = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint8_t k = indices[static_cast<size_t>(y) * static_cast<size_t>(indicesWidth) +
                                static_cast<size_t>(x)];
      const uint8_t* p = picture.at(x, y);
      for (size_t c = 0; c < 3; ++c) {
        const double d = static_cast<double>(p[c]) - dacTo8Bit(palette[3 * size_t{k} + c]);
        squares += d * d;
      }
    }
  }
  const double mean = squares / (3.0 * picture.width * picture.height);
  if (mean == 0) return std::numeric_limits<double>::infinity();
  return 10 * std::log10(255.0 * 255.0 / mean);
}

}  // namespace pack
