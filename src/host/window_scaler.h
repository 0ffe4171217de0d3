// The window's sharp scaling done on the processor, for hosts whose graphics are drawn there too:
// the same two steps as on a graphics card (whole-factor enlargement with pixels repeated, then
// linear smoothing down to the picture's rectangle), computed straight into the window.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/window_layout.h"
#include "pc/memory.h"

namespace host {

class SharpScaler {
 public:
  // Prepares for drawing the picture into rect, enlarged by prescale first.
  void setLayout(PixelRect rect, Prescale prescale);
  [[nodiscard]] PixelRect rect() const { return rect_; }

  // Draws the 320x200 picture of colour indices into out, a 32-bit image of rowPixels pixels a
  // row, inside the rectangle, each index shown as colours[index]: four 8-bit channels in any
  // order, each smoothed on its own. Touches nothing outside the rectangle.
  void draw(std::span<const uint8_t, pc::kVideoBytes> indices,
            std::span<const uint32_t, 256> colours, uint32_t* out, int rowPixels);

  // One output row's or column's two source rows or columns and the second one's weight out of
  // 256; the first alone when the weight is 0.
  struct Tap {
    int first = 0;
    int second = 0;
    uint32_t weight = 0;
  };
  [[nodiscard]] const std::vector<Tap>& columnTaps() const { return columns_; }
  [[nodiscard]] const std::vector<Tap>& rowTaps() const { return rows_; }

 private:
  PixelRect rect_;
  std::vector<Tap> columns_;       // for each column of the rectangle
  std::vector<Tap> rows_;          // for each row of the rectangle
  std::vector<uint32_t> widened_;  // the 200 picture rows at the rectangle's width
};

}  // namespace host
