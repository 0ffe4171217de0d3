#include "host/shared/colour.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

// The loop is bound by memory operations, at least a table load a pixel, so the rest is kept to as
// few as can be: the indices are read eight to a load, and where SSE2 is there the colours are
// written four to a store.
void convertRow(const uint8_t* from, uint32_t* to, const ColourTable& colours) {
#if defined(__SSE2__)
  static_assert(pc::kVideoWidth % 8 == 0 && std::endian::native == std::endian::little);
  const auto colour = [&colours](uint64_t indices, int k) {
    return _mm_cvtsi32_si128(static_cast<int>(colours[(indices >> (8 * k)) & 0xFF]));
  };
  const auto four = [&colour](uint64_t indices, int first) {
    return _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(colour(indices, first), colour(indices, first + 1)),
        _mm_unpacklo_epi32(colour(indices, first + 2), colour(indices, first + 3)));
  };
  for (uint32_t x = 0; x < pc::kVideoWidth; x += 8) {
    uint64_t eight = 0;
    std::memcpy(&eight, from + x, sizeof eight);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), four(eight, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x + 4), four(eight, 4));
  }
#else
  for (uint32_t x = 0; x < pc::kVideoWidth; ++x) to[x] = colours[from[x]];
#endif
}

RgbPalette rgbPaletteOf(std::span<const uint8_t, 768> dac) {
  RgbPalette rgb{};
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = pc::dacTo8Bit(dac[i]);
  return rgb;
}

ColourTable colourTableOf(std::span<const uint8_t, 768> dac, ChannelLayout layout) {
  const RgbPalette rgb = rgbPaletteOf(dac);
  ColourTable colours{};
  for (size_t k = 0; k < colours.size(); ++k) {
    colours[k] = layout.fixedBits | uint32_t{rgb[3 * k]} << layout.redShift |
                 uint32_t{rgb[3 * k + 1]} << layout.greenShift |
                 uint32_t{rgb[3 * k + 2]} << layout.blueShift;
  }
  return colours;
}

void convertFrame(std::span<const uint8_t, pc::kVideoBytes> indices, const ColourTable& colours,
                  uint32_t* out, std::size_t pitchBytes) {
  const std::size_t pitch = pitchBytes / sizeof(uint32_t);
  for (uint32_t y = 0; y < pc::kVideoHeight; ++y) {
    convertRow(indices.data() + y * pc::kVideoWidth, out + y * pitch, colours);
  }
}

void singleDacOf(const pc::Frame& frame, IndexedPicture& out) {
  if (frame.rowDacs.empty()) {
    std::memcpy(out.pixels.data(), frame.pixels.data(), out.pixels.size());
    std::memcpy(out.dac.data(), frame.dac.data(), out.dac.size());
    return;
  }
  // Colours by their 18 bits of DAC components; -1 for one not met yet.
  std::vector<int16_t> indexOf(1 << 18, -1);
  int used = 0;
  const auto nearest = [&out, &used](const uint8_t* rgb) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int k = 0; k < used; ++k) {
      int distance = 0;
      for (int c = 0; c < 3; ++c) {
        const int d = int{out.dac[3 * k + c]} - int{rgb[c]};
        distance += d * d;
      }
      if (distance < bestDistance) {
        best = k;
        bestDistance = distance;
      }
    }
    return static_cast<int16_t>(best);
  };
  for (uint32_t y = 0; y < pc::kVideoHeight; ++y) {
    const uint8_t* dac = frame.dacOfRow(y).data();
    for (uint32_t x = 0; x < pc::kVideoWidth; ++x) {
      const uint8_t* rgb = dac + 3 * size_t{frame.pixels[y * pc::kVideoWidth + x]};
      int16_t& index = indexOf[size_t{rgb[0]} << 12 | size_t{rgb[1]} << 6 | rgb[2]];
      if (index < 0) {
        if (used < 256) {
          std::memcpy(out.dac.data() + 3 * used, rgb, 3);
          index = static_cast<int16_t>(used++);
        } else {
          index = nearest(rgb);
        }
      }
      out.pixels[y * pc::kVideoWidth + x] = static_cast<uint8_t>(index);
    }
  }
  std::fill(out.dac.begin() + 3 * used, out.dac.end(), uint8_t{0});
}

pc::Frame withSingleDac(const pc::Frame& frame, IndexedPicture& scratch) {
  if (frame.rowDacs.empty()) return frame;
  singleDacOf(frame, scratch);
  pc::Frame single = frame;
  single.pixels = scratch.pixels;
  single.dac = scratch.dac;
  single.rowDacs = {};
  return single;
}

namespace {

// Light in 15 bits: a whole part of kWhole times the brightest level stays within 32 bits, and
// the darkest steps of the curve (about 10 units apart) stay apart.
constexpr uint32_t kLinearOne = (1 << 15) - 1;

// The sRGB curve, from a level of 0-1 on the screen to its light, and back.
double lightOf(double level) {
  return level <= 0.04045 ? level / 12.92 : std::pow((level + 0.055) / 1.055, 2.4);
}
double levelOf(double light) {
  return light <= 0.0031308 ? light * 12.92 : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
}

// The light of each 8-bit level, and the 8-bit level nearest each amount of light; each level
// comes back as itself.
struct LightTables {
  std::array<uint16_t, 256> light{};
  std::array<uint8_t, kLinearOne + 1> level{};
  LightTables() {
    for (uint32_t v = 0; v < light.size(); ++v) {
      light[v] = static_cast<uint16_t>(std::lround(lightOf(v / 255.0) * kLinearOne));
    }
    for (uint32_t l = 0; l < level.size(); ++l) {
      level[l] = static_cast<uint8_t>(std::lround(levelOf(double(l) / kLinearOne) * 255));
    }
  }
};

const LightTables& lightTables() {
  static const LightTables tables;
  return tables;
}

}  // namespace

void PixelMix::start(std::size_t pixels) {
  sums_.assign(pixels * 4, 0);
}

void PixelMix::add(std::span<const uint32_t> picture, uint32_t weight) {
  const std::array<uint16_t, 256>& light = lightTables().light;
  for (std::size_t p = 0; p < picture.size(); ++p) {
    const uint32_t pixel = picture[p];
    for (std::size_t c = 0; c < 4; ++c) sums_[4 * p + c] += weight * light[pixel >> (8 * c) & 0xFF];
  }
}

void PixelMix::finish(std::span<uint32_t> out) const {
  constexpr uint32_t kHalf = kWhole / 2;
  const std::array<uint8_t, kLinearOne + 1>& level = lightTables().level;
  for (std::size_t p = 0; p < out.size(); ++p) {
    uint32_t pixel = 0;
    for (std::size_t c = 0; c < 4; ++c) {
      const uint32_t light = std::min((sums_[4 * p + c] + kHalf) >> 16, kLinearOne);
      pixel |= uint32_t{level[light]} << (8 * c);
    }
    out[p] = pixel;
  }
}

}  // namespace host
