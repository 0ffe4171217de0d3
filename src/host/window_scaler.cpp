#include "host/window_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {
namespace {

constexpr uint32_t kWeightOne = 256;

// Where a linear filter samples for each of `length` output pixels over a source of
// `pictureLength` pixels each repeated `factor` times: the two neighbouring enlarged pixels
// around the output pixel's centre, told as the picture pixels they repeat.
std::vector<SharpScaler::Tap> tapsFor(int length, int pictureLength, int factor) {
  std::vector<SharpScaler::Tap> taps(static_cast<size_t>(std::max(length, 0)));
  const int enlarged = pictureLength * factor;
  for (int i = 0; i < length; ++i) {
    const double at = (i + 0.5) * enlarged / length - 0.5;
    const double clamped = std::clamp(at, 0.0, static_cast<double>(enlarged - 1));
    const int left = static_cast<int>(std::floor(clamped));
    const int right = std::min(left + 1, enlarged - 1);
    auto weight = static_cast<uint32_t>(std::lround((clamped - left) * kWeightOne));
    SharpScaler::Tap& tap = taps[static_cast<size_t>(i)];
    tap.first = left / factor;
    tap.second = right / factor;
    // Two repeats of one picture pixel blend into that pixel.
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

// a and b mixed channel by channel, b's share being weight out of 256.
inline uint32_t mix(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = kWeightOne - weight;
  const uint32_t evenChannels = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8;
  const uint32_t oddChannels = ((a >> 8 & 0x00FF00FFu) * keep + (b >> 8 & 0x00FF00FFu) * weight);
  return (evenChannels & 0x00FF00FFu) | (oddChannels & 0xFF00FF00u);
}

// Each byte of out becomes a's mixed with b's, b's share being weight out of 256. Done in blocks
// of a fixed length, which compilers turn into vector instructions.
void blendRow(uint8_t* __restrict out, const uint8_t* __restrict a, const uint8_t* __restrict b,
              size_t bytes, uint32_t weight) {
  constexpr size_t kBlock = 32;
  const auto w = static_cast<uint16_t>(weight);
  const auto keep = static_cast<uint16_t>(kWeightOne - weight);
  size_t i = 0;
  for (; i + kBlock <= bytes; i += kBlock) {
    for (size_t k = i; k < i + kBlock; ++k) {
      out[k] = static_cast<uint8_t>((a[k] * keep + b[k] * w) >> 8);
    }
  }
  for (; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] * keep + b[i] * w) >> 8);
}

}  // namespace

void SharpScaler::setLayout(PixelRect rect, Prescale prescale) {
  rect_ = rect;
  columns_ = tapsFor(rect.w, kPictureWidth, prescale.x);
  rows_ = tapsFor(rect.h, kPictureHeight, prescale.y);
  widened_.assign(static_cast<size_t>(std::max(rect.w, 0)) * kPictureHeight, 0);
}

void SharpScaler::draw(std::span<const uint8_t, pc::kVideoBytes> indices,
                       std::span<const uint32_t, 256> colours, uint32_t* out, int rowPixels) {
  const auto width = static_cast<size_t>(rect_.w);
  for (int y = 0; y < kPictureHeight; ++y) {
    const uint8_t* source = indices.data() + y * kPictureWidth;
    uint32_t* row = widened_.data() + static_cast<size_t>(y) * width;
    for (size_t x = 0; x < width; ++x) {
      const Tap& tap = columns_[x];
      const uint32_t first = colours[source[tap.first]];
      row[x] = tap.weight == 0 ? first : mix(first, colours[source[tap.second]], tap.weight);
    }
  }
  for (int y = 0; y < rect_.h; ++y) {
    const Tap& tap = rows_[static_cast<size_t>(y)];
    uint32_t* target = out + static_cast<ptrdiff_t>(rect_.y + y) * rowPixels + rect_.x;
    const uint32_t* first = widened_.data() + static_cast<size_t>(tap.first) * width;
    if (tap.weight == 0) {
      std::memcpy(target, first, width * sizeof(uint32_t));
      continue;
    }
    const uint32_t* second = widened_.data() + static_cast<size_t>(tap.second) * width;
    blendRow(reinterpret_cast<uint8_t*>(target), reinterpret_cast<const uint8_t*>(first),
             reinterpret_cast<const uint8_t*>(second), width * 4, tap.weight);
  }
}

}  // namespace host
