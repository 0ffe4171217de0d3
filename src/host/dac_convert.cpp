#include "host/dac_convert.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/png_writer.h"

namespace host {
namespace {

constexpr uint32_t kOpaque = 0xFF00'0000;

// One row of 320 indices through the palette. The loop is bound by memory operations, at least a
// table load a pixel, so the rest is kept to as few as can be: the indices are read eight to a
// load, and where SSE2 is there the colours are written four to a store.
void convertRow(const uint8_t* from, uint32_t* to, const ArgbPalette& palette) {
#if defined(__SSE2__)
  static_assert(kFrameWidth % 8 == 0 && std::endian::native == std::endian::little);
  const auto colour = [&palette](uint64_t indices, int k) {
    return _mm_cvtsi32_si128(static_cast<int>(palette[(indices >> (8 * k)) & 0xFF]));
  };
  const auto four = [&colour](uint64_t indices, int first) {
    return _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(colour(indices, first), colour(indices, first + 1)),
        _mm_unpacklo_epi32(colour(indices, first + 2), colour(indices, first + 3)));
  };
  for (uint32_t x = 0; x < kFrameWidth; x += 8) {
    uint64_t eight = 0;
    std::memcpy(&eight, from + x, sizeof eight);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), four(eight, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x + 4), four(eight, 4));
  }
#else
  for (uint32_t x = 0; x < kFrameWidth; ++x) to[x] = palette[from[x]];
#endif
}

}  // namespace

ArgbPalette argbPaletteOf(std::span<const uint8_t, 768> dac) {
  ArgbPalette palette{};
  for (size_t k = 0; k < palette.size(); ++k) {
    palette[k] = kOpaque | uint32_t{dacTo8Bit(dac[3 * k])} << 16 |
                 uint32_t{dacTo8Bit(dac[3 * k + 1])} << 8 | dacTo8Bit(dac[3 * k + 2]);
  }
  return palette;
}

void convertFrame(const pc::Frame& frame, uint32_t* out, std::size_t pitchBytes) {
  const ArgbPalette palette = argbPaletteOf(frame.dac);
  const std::size_t pitch = pitchBytes / sizeof(uint32_t);
  for (uint32_t y = 0; y < kFrameHeight; ++y) {
    convertRow(frame.pixels.data() + y * kFrameWidth, out + y * pitch, palette);
  }
}

}  // namespace host
