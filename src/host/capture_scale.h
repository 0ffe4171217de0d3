// The size a recording has: the 320 x 200 refresh at 4:3, N times over.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace host {

// A rectangle of pixels: left, top, width, height.
struct PixelRect {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

// Scales a refresh by N with nearest neighbour: each column N times, and whole rows repeated so
// that 200 rows become 240 N (output row r shows refresh row r * 200 / (240 N)).
class CaptureScale {
 public:
  static constexpr uint32_t kSourceWidth = 320;
  static constexpr uint32_t kSourceHeight = 200;
  static constexpr uint32_t kMaxFactor = 8;

  // factor lies in 1..kMaxFactor.
  explicit CaptureScale(uint32_t factor);

  [[nodiscard]] uint32_t factor() const { return factor_; }
  [[nodiscard]] uint32_t width() const { return kSourceWidth * factor_; }
  [[nodiscard]] uint32_t height() const { return kSourceHeight * 6 / 5 * factor_; }
  // The refresh row that output row r shows.
  [[nodiscard]] uint32_t sourceRow(uint32_t r) const { return r * 5 / (6 * factor_); }
  // The first output row that shows refresh row y; for y = 200, height().
  [[nodiscard]] uint32_t firstRow(uint32_t y) const { return (y * 6 * factor_ + 4) / 5; }
  // Where a rectangle of the refresh lands in the output.
  [[nodiscard]] PixelRect outputRect(const PixelRect& source) const;

  // The part of a 320 x 200 source of bytesPerPixel-byte pixels that rect covers, scaled:
  // outputRect(rect) row by row, each pixel bytesPerPixel bytes.
  void scale(std::span<const uint8_t> source, uint32_t bytesPerPixel, const PixelRect& rect,
             std::vector<uint8_t>& out) const;

 private:
  uint32_t factor_;
};

// The whole refresh.
inline constexpr PixelRect kWholeRefresh{0, 0, CaptureScale::kSourceWidth,
                                         CaptureScale::kSourceHeight};

}  // namespace host
