// The colour seam's second half: a refresh of colour indices becomes 32-bit pixels at a scale.
// Every output column and row names the one or two source columns and rows it shows (its taps),
// so that the window's sharp 4:3 scaling and the recordings' whole-number scaling are two ways of
// building taps for the same drawing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/shared/colour.h"
#include "pc/memory.h"

namespace host {

// A rectangle of an image, in its pixels: left, top, width, height.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// One output column's or row's two source columns or rows and the second one's weight out of
// 256; the first alone when the weight is 0.
struct ScaleTap {
  int first = 0;
  int second = 0;
  uint32_t weight = 0;
  friend bool operator==(const ScaleTap&, const ScaleTap&) = default;
};

// The taps of a linear filter over `length` output pixels from a source of `sourceLength` pixels
// first repeated `factor` times: each output pixel blends the two enlarged pixels around its
// centre, told as the source pixels they repeat.
[[nodiscard]] std::vector<ScaleTap> sharpTaps(int length, int sourceLength, int factor);

// The taps of nearest-neighbour scaling: output pixel i shows source pixel
// i * sourceLength / length, whole.
[[nodiscard]] std::vector<ScaleTap> nearestTaps(int length, int sourceLength);

class RefreshScaler {
 public:
  RefreshScaler() = default;
  // Draws into rect: columns holds a tap over the refresh's 320 columns for each of rect.w
  // output columns, rows one over its 200 rows for each of rect.h output rows, in order.
  RefreshScaler(PixelRect rect, std::vector<ScaleTap> columns, std::vector<ScaleTap> rows);

  [[nodiscard]] PixelRect rect() const { return rect_; }
  [[nodiscard]] const std::vector<ScaleTap>& columnTaps() const { return columns_; }
  [[nodiscard]] const std::vector<ScaleTap>& rowTaps() const { return rows_; }

  // Draws the refresh's indices, each shown as colours[index] (four 8-bit channels in any order,
  // each smoothed on its own), into out, an image of rowPixels 32-bit pixels a row, inside the
  // rectangle. Touches nothing outside it; reads back only rows of it this draw has finished.
  void draw(std::span<const uint8_t, pc::kVideoBytes> indices, const ColourTable& colours,
            uint32_t* out, std::size_t rowPixels);
  // Draws as draw does, but each run of the rectangle's rows that show the same (rowRuns) once:
  // run k into row k of out, from out's first column, for a display that repeats rows itself.
  void drawDistinctRows(std::span<const uint8_t, pc::kVideoBytes> indices,
                        const ColourTable& colours, uint32_t* out, std::size_t rowPixels);
  // The rectangle's rows from the top as runs of rows that each show the same thing: how many
  // rows each run has.
  [[nodiscard]] const std::vector<int>& rowRuns() const { return rowRuns_; }

 private:
  // Output columns in a row that show the same source column, or one blended column.
  struct Run {
    uint16_t first = 0;
    uint16_t second = 0;
    uint16_t count = 0;
    uint16_t weight = 0;
  };

  // The drawing of both: a row that shows what the row above shows is copied from it, or, with
  // distinctOnly, left out.
  void drawRows(std::span<const uint8_t, pc::kVideoBytes> indices, const ColourTable& colours,
                uint32_t* target, std::size_t rowPixels, bool distinctOnly);
  // Source row y at the rectangle's width, widened at most once a draw.
  const uint32_t* widened(int y, const uint8_t* indices, const ColourTable& colours);
  // Source row y in colour, 320 pixels, looked up at most once a draw; for repeated columns.
  const uint32_t* coloured(int y, const uint8_t* indices, const ColourTable& colours);

  PixelRect rect_;
  std::vector<ScaleTap> columns_;  // for each column of the rectangle
  std::vector<ScaleTap> rows_;     // for each row of the rectangle
  std::vector<int> rowRuns_;       // the row taps, equal neighbours counted together
  std::vector<Run> runs_;          // the column taps, equal neighbours merged
  // How many times each source column repeats, when the columns do nothing else; else 0.
  int repeatFactor_ = 0;
  std::vector<uint32_t> mixed_;  // two source rows blended, before their columns repeat
  // The last two source rows widened (or only coloured, for repeated columns), row y in slot
  // y % 2: an output row needs at most two neighbouring rows, and rows come in order.
  std::array<std::vector<uint32_t>, 2> ring_;
  std::array<int, 2> ringRow_{-1, -1};
};

}  // namespace host
