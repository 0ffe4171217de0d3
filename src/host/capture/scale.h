// The size a recording has: the 320 x 200 refresh at 4:3, N times over.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "host/shared/refresh_scaler.h"
#include "pc/memory.h"

namespace host {

// Scales a refresh with nearest neighbour by whole numbers: each column a whole number of times,
// and whole rows repeated (never blended) to the height; by N, 200 rows become 240 N, the refresh
// at 4:3 (output row r shows refresh row r * 200 / (240 N)). At 1600 x 1200 every pixel is an
// even 5 x 6 block.
class CaptureScale {
 public:
  static constexpr uint32_t kMaxFactor = 9;
  // The height at factor 1: the refresh's 320 columns at 4:3.
  static constexpr uint32_t kHeightAtOne = 240;

  // factor lies in 1..kMaxFactor: N x (320 x 240).
  explicit CaptureScale(uint32_t factor);
  // A size of width x height: width a multiple of 320 up to kMaxFactor times it, height from 200
  // to 240 kMaxFactor rows. Nothing for any other size.
  [[nodiscard]] static std::optional<CaptureScale> ofSize(uint32_t width, uint32_t height);

  [[nodiscard]] uint32_t width() const { return pc::kVideoWidth * factor_; }
  [[nodiscard]] uint32_t height() const { return height_; }
  // The refresh row that output row r shows.
  [[nodiscard]] uint32_t sourceRow(uint32_t r) const { return r * pc::kVideoHeight / height_; }
  // The first output row that shows refresh row y; for y = 200, height().
  [[nodiscard]] uint32_t firstRow(uint32_t y) const {
    return (y * height_ + pc::kVideoHeight - 1) / pc::kVideoHeight;
  }
  // Where a rectangle of the refresh lands in the output.
  [[nodiscard]] PixelRect outputRect(const PixelRect& source) const;

  // The part of a refresh's indices that rect covers, scaled: outputRect(rect) row by row.
  void scale(std::span<const uint8_t, pc::kVideoBytes> indices, const PixelRect& rect,
             std::vector<uint8_t>& out) const;

  // The same scaling of the whole refresh in colour, through the colour seam.
  [[nodiscard]] RefreshScaler colourScaler() const;

 private:
  CaptureScale(uint32_t factor, uint32_t height) : factor_(factor), height_(height) {}

  uint32_t factor_;  // columns per refresh column
  uint32_t height_;
};

// The whole refresh.
inline constexpr PixelRect kWholeRefresh{0, 0, pc::kVideoWidth, pc::kVideoHeight};

}  // namespace host
