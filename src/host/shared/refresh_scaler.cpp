#include "host/shared/refresh_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {
namespace {

constexpr uint32_t kWeightOne = 256;

// a and b mixed channel by channel, b's share being weight out of 256.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = kWeightOne - weight;
  const uint32_t evenChannels = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8;
  const uint32_t oddChannels = ((a >> 8 & 0x00FF00FFu) * keep + (b >> 8 & 0x00FF00FFu) * weight);
  return (evenChannels & 0x00FF00FFu) | (oddChannels & 0xFF00FF00u);
}

// Each byte of out becomes a's mixed with b's, b's share being weight out of 256. A byte times
// its share is at most 255 x 256, so the sum of both fits 16 bits: SSE2 mixes sixteen at a time.
void blendRow(uint8_t* __restrict out, const uint8_t* __restrict a, const uint8_t* __restrict b,
              size_t bytes, uint32_t weight) {
  const auto w = static_cast<uint16_t>(weight);
  const auto keep = static_cast<uint16_t>(kWeightOne - weight);
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i keeps = _mm_set1_epi16(static_cast<int16_t>(keep));
  const __m128i shares = _mm_set1_epi16(static_cast<int16_t>(w));
  const __m128i zero = _mm_setzero_si128();
  const auto half = [&](__m128i x, __m128i y) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, keeps), _mm_mullo_epi16(y, shares)), 8);
  };
  for (; i + 16 <= bytes; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i low = half(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
    const __m128i high = half(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] * keep + b[i] * w) >> 8);
}

#if defined(__SSE2__)
// The shuffle that makes store k of a group of four colours repeated Factor times: output pixel
// 4k + j of the group shows colour (4k + j) / Factor.
template <int Factor>
constexpr int groupShuffle(int k) {
  int order = 0;
  for (int j = 0; j < 4; ++j) order |= ((4 * k + j) / Factor) << (2 * j);
  return order;
}

// Four colours repeated Factor times each: Factor stores of four, each a shuffle of the four. At 3:
// c0 c0 c0 c1 | c1 c1 c2 c2 | c2 c3 c3 c3.
template <int Factor, int... K>
inline void storeGroup(__m128i four, uint32_t* out, std::integer_sequence<int, K...>) {
  (_mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * K),
                    _mm_shuffle_epi32(four, groupShuffle<Factor>(K))),
   ...);
}
#endif

// Each of the row's 320 colours repeated Factor times into out: every output pixel written once,
// four colours loaded at a time and spread over Factor stores with SSE2.
template <int Factor>
void repeatColumns(const uint32_t* __restrict row, uint32_t* __restrict out) {
#if defined(__SSE2__)
  static_assert(pc::kVideoWidth % 4 == 0);
  for (uint32_t x = 0; x < pc::kVideoWidth; x += 4, out += 4 * Factor) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    storeGroup<Factor>(four, out, std::make_integer_sequence<int, Factor>{});
  }
#else
  for (uint32_t x = 0; x < pc::kVideoWidth; ++x) out = std::fill_n(out, Factor, row[x]);
#endif
}

void repeatColumns(const uint32_t* row, uint32_t* out, int factor) {
  switch (factor) {
    case 1:
      return repeatColumns<1>(row, out);
    case 2:
      return repeatColumns<2>(row, out);
    case 3:
      return repeatColumns<3>(row, out);
    case 4:
      return repeatColumns<4>(row, out);
    case 5:
      return repeatColumns<5>(row, out);
    case 6:
      return repeatColumns<6>(row, out);
    case 7:
      return repeatColumns<7>(row, out);
    case 8:
      return repeatColumns<8>(row, out);
    default:
      for (uint32_t x = 0; x < pc::kVideoWidth; ++x) out = std::fill_n(out, factor, row[x]);
  }
}

// The whole number of times the columns show each source column in turn, unblended; 0 when they
// do anything else.
int repeatFactorOf(const std::vector<ScaleTap>& columns) {
  if (columns.empty() || columns.size() % pc::kVideoWidth != 0) return 0;
  const size_t factor = columns.size() / pc::kVideoWidth;
  for (size_t i = 0; i < columns.size(); ++i) {
    const ScaleTap& tap = columns[i];
    if (tap.weight != 0 || tap.first != static_cast<int>(i / factor)) return 0;
  }
  return static_cast<int>(factor);
}

}  // namespace

std::vector<ScaleTap> sharpTaps(int length, int sourceLength, int factor) {
  std::vector<ScaleTap> taps(static_cast<size_t>(std::max(length, 0)));
  const int enlarged = sourceLength * factor;
  for (int i = 0; i < length; ++i) {
    const double at = (i + 0.5) * enlarged / length - 0.5;
    const double clamped = std::clamp(at, 0.0, static_cast<double>(enlarged - 1));
    const int left = static_cast<int>(std::floor(clamped));
    const int right = std::min(left + 1, enlarged - 1);
    auto weight = static_cast<uint32_t>(std::lround((clamped - left) * kWeightOne));
    ScaleTap& tap = taps[static_cast<size_t>(i)];
    tap.first = left / factor;
    tap.second = right / factor;
    // Two repeats of one source pixel blend into that pixel.
    if (tap.first == tap.second || weight == 0) {
      tap.second = tap.first;
      weight = 0;
    }
    if (weight == kWeightOne) {
      tap.first = tap.second;
      weight = 0;
    }
    tap.weight = weight;
  }
  return taps;
}

std::vector<ScaleTap> nearestTaps(int length, int sourceLength) {
  std::vector<ScaleTap> taps(static_cast<size_t>(std::max(length, 0)));
  for (size_t i = 0; i < taps.size(); ++i) {
    const auto source = static_cast<int>(i * static_cast<size_t>(sourceLength) / taps.size());
    taps[i] = {source, source, 0};
  }
  return taps;
}

RefreshScaler::RefreshScaler(PixelRect rect, std::vector<ScaleTap> columns,
                             std::vector<ScaleTap> rows)
    : rect_(rect), columns_(std::move(columns)), rows_(std::move(rows)) {
  for (const ScaleTap& tap : columns_) {
    const Run run{static_cast<uint16_t>(tap.first), static_cast<uint16_t>(tap.second), 1,
                  static_cast<uint16_t>(tap.weight)};
    if (!runs_.empty() && run.weight == 0 && runs_.back().weight == 0 &&
        runs_.back().first == run.first) {
      ++runs_.back().count;
    } else {
      runs_.push_back(run);
    }
  }
  for (size_t y = 0; y < rows_.size(); ++y) {
    if (y > 0 && rows_[y] == rows_[y - 1]) {
      ++rowRuns_.back();
    } else {
      rowRuns_.push_back(1);
    }
  }
  repeatFactor_ = repeatFactorOf(columns_);
  // Repeated columns need the source rows only in colour; blended ones at the rectangle's width.
  const size_t ringPixels = repeatFactor_ != 0 ? pc::kVideoWidth : columns_.size();
  for (std::vector<uint32_t>& row : ring_) row.assign(ringPixels, 0);
  if (repeatFactor_ != 0) mixed_.assign(pc::kVideoWidth, 0);
}

const uint32_t* RefreshScaler::coloured(int y, const uint8_t* indices, const ColourTable& colours) {
  const auto slot = static_cast<size_t>(y % 2);
  uint32_t* row = ring_[slot].data();
  if (ringRow_[slot] == y) return row;
  ringRow_[slot] = y;
  convertRow(indices + static_cast<size_t>(y) * pc::kVideoWidth, row, colours);
  return row;
}

const uint32_t* RefreshScaler::widened(int y, const uint8_t* indices, const ColourTable& colours) {
  const auto slot = static_cast<size_t>(y % 2);
  uint32_t* row = ring_[slot].data();
  if (ringRow_[slot] == y) return row;
  ringRow_[slot] = y;
  // One lookup a source pixel, then a fill of the columns that repeat it.
  const uint8_t* source = indices + static_cast<size_t>(y) * pc::kVideoWidth;
  uint32_t* to = row;
  for (const Run& run : runs_) {
    uint32_t colour = colours[source[run.first]];
    if (run.weight != 0) colour = mix(colour, colours[source[run.second]], run.weight);
    to = std::fill_n(to, run.count, colour);
  }
  return row;
}

void RefreshScaler::draw(std::span<const uint8_t, pc::kVideoBytes> indices,
                         const ColourTable& colours, uint32_t* out, std::size_t rowPixels) {
  drawRows(indices, colours, out + static_cast<size_t>(rect_.y) * rowPixels + rect_.x, rowPixels,
           false);
}

void RefreshScaler::drawDistinctRows(std::span<const uint8_t, pc::kVideoBytes> indices,
                                     const ColourTable& colours, uint32_t* out,
                                     std::size_t rowPixels) {
  drawRows(indices, colours, out, rowPixels, true);
}

void RefreshScaler::drawRows(std::span<const uint8_t, pc::kVideoBytes> indices,
                             const ColourTable& colours, uint32_t* target, std::size_t rowPixels,
                             bool distinctOnly) {
  ringRow_ = {-1, -1};
  const size_t bytes = columns_.size() * sizeof(uint32_t);
  const ScaleTap* above = nullptr;
  for (const ScaleTap& tap : rows_) {
    const bool repeat = above != nullptr && *above == tap;
    above = &tap;
    if (repeat) {
      if (distinctOnly) continue;
      // An output row that shows what the one above it shows is a copy of that finished row.
      std::memcpy(target, target - rowPixels, bytes);
      target += rowPixels;
      continue;
    }
    if (repeatFactor_ != 0) {
      // Repeating a column commutes with blending rows, so each output row blends its two
      // source rows at 320 colours, not at the rectangle's width, and is written once, straight
      // to out.
      const uint32_t* row = coloured(tap.first, indices.data(), colours);
      if (tap.weight != 0) {
        const uint32_t* second = coloured(tap.second, indices.data(), colours);
        blendRow(reinterpret_cast<uint8_t*>(mixed_.data()), reinterpret_cast<const uint8_t*>(row),
                 reinterpret_cast<const uint8_t*>(second), mixed_.size() * sizeof(uint32_t),
                 tap.weight);
        row = mixed_.data();
      }
      repeatColumns(row, target, repeatFactor_);
    } else {
      const uint32_t* first = widened(tap.first, indices.data(), colours);
      if (tap.weight == 0) {
        std::memcpy(target, first, bytes);
      } else {
        const uint32_t* second = widened(tap.second, indices.data(), colours);
        blendRow(reinterpret_cast<uint8_t*>(target), reinterpret_cast<const uint8_t*>(first),
                 reinterpret_cast<const uint8_t*>(second), bytes, tap.weight);
      }
    }
    target += rowPixels;
  }
}

}  // namespace host
