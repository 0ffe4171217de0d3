// The look of the monitor the show was made for: a VGA monitor drawing mode 13h's 200 rows as 400
// double-scanned scanlines through a mask, with a tube's gamma. One kernel, defined here in full
// so that the processor (recordings, screenshots) and a graphics card's shader draw the same
// picture; the processor's drawing follows the math below within 1/255 a component (tables stand
// in for exp and pow), a shader following it line by line within 2/255.
//
// THE KERNEL, for one refresh (64,000 indices P[row][column], 320 x 200, and its 6-bit DAC) drawn
// into the picture's 4:3 area of W x H output pixels, for one variant's CrtParameters p:
//
//  1. The palette in linear light, once a refresh: each 6-bit component `level` becomes
//       lin = (level / 63) ^ kTubeGamma                       (kTubeGamma = 2.4)
//     (linearLevel(level); linearPaletteOf gives all 256 entries, red, green, blue each, as floats:
//     what a shader's palette texture holds). Below, P[row][col] is an entry's linear RGB.
//  2. Output pixel (x, y), 0 <= x < W, 0 <= y < H, counted from the picture's top left corner
//     (a shader whose window coordinates count from the bottom turns y over first). Its centre:
//       u = (x + 0.5) * 320 / W                               source columns
//       v = (y + 0.5) * p.scanlines / H                       scanlines
//     p.scanlines is 400 (the monitor's double scan: scanline k shows row k / 2) or 200 (a beam
//     for each row, "fake double scan": scanline k shows row k). Scanline k's row:
//       row(k) = k * 200 / p.scanlines                        whole division
//  3. The horizontal bandwidth blur of a row, in linear light, three taps:
//       c = floor(u);  for j in -1, 0, +1:
//         w_j = exp(-(u - (c + j + 0.5))^2 / (2 * p.blurWidth^2))
//         column_j = clamp(c + j, 0, 319)
//       C(row) = sum_j w_j * P[row][column_j] / sum_j w_j        each of red, green, blue
//  4. The beam: the two nearest scanlines,
//       k0 = floor(v - 0.5), k1 = k0 + 1,  d0 = v - (k0 + 0.5), d1 = 1 - d0
//     a scanline outside 0 <= k < p.scanlines gives no light. For each channel of each of the
//     two, with Ck = C(row(k)) that channel's blurred light:
//       sigma = p.sigmaDark + (p.sigmaBright - p.sigmaDark) * Ck     in scanlines
//       beam += Ck * exp(-dk^2 / (2 * sigma^2))
//     then L = beam * p.beamGain. beamGain makes a flat white field average 1 over a scanline:
//       beamGain = 1 / (2 * sigmaBright * sqrt(pi / 2) * erf(1 / (sigmaBright * sqrt(2))))
//  5. The mask, from the output pixel alone (x, y as in 2), for channel ch (0 red, 1 green,
//     2 blue):
//       None:           m = 1
//       ApertureGrille: m = (ch == x mod 3) ? 1 : p.maskDark
//       SlotMask:       m as ApertureGrille, times p.slotDark where
//                       (y + 2 * (floor(x / 3) mod 2)) mod 4 == 3   (gaps staggered by triad)
//     and L = L * m * p.maskGain, maskGain = 1 / the mask's mean (the picture keeps its
//     brightness): None 1; ApertureGrille 3 / (1 + 2 maskDark); SlotMask that times
//     4 / (3 + slotDark).
//  6. Encoded for the display:  out = round(255 * clamp(L, 0, 1) ^ (1 / kDisplayGamma)),
//     kDisplayGamma = 2.2.
//
// THE VARIANTS, by the whole output rows each of the picture's 400 scanlines gets (H / 400, H
// the 4:3 picture's height in the output): fewer than 2 sharp (no CRT), 2 crt-2x, 3 crt-3x, 4 or
// more crt-4x. Their constants (crtParameters gives them, with the derived gains):
//
//   variant  scanlines blurWidth sigmaDark sigmaBright mask            maskDark slotDark
//   crt-2x   200       0.40      0.20      0.32        None            -        -
//   crt-3x   400       0.35      0.22      0.34        ApertureGrille  0.80     -
//   crt-4x   400       0.33      0.20      0.34        SlotMask        0.75     0.80
//
// crt-2x draws a beam for each of the 200 rows: at 2 output rows a monitor scanline, its 400
// would be too fine to show as lines. A mask needs about 3 output pixels a triad, so crt-2x has
// none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/shared/colour.h"
#include "pc/display_end.h"
#include "pc/memory.h"

namespace host {

// The look asked for (--look, the page's look=).
enum class Look : uint8_t { Sharp, Crt, Auto };

// The look drawn.
enum class LookVariant : uint8_t { Sharp, Crt2x, Crt3x, Crt4x };

// "sharp", "crt" or "auto"; "sharp", "crt-2x", "crt-3x" or "crt-4x".
[[nodiscard]] std::string_view nameOf(Look look);
[[nodiscard]] std::string_view nameOf(LookVariant variant);
// The look of that name, or none.
[[nodiscard]] std::optional<Look> lookNamed(std::string_view name);

inline constexpr double kTubeGamma = 2.4;
inline constexpr double kDisplayGamma = 2.2;
// The scanlines the monitor draws of mode 13h's 200 rows.
inline constexpr int kMonitorScanlines = 400;

// The height of the largest 4:3 picture an output of width x height shows.
[[nodiscard]] int pictureHeightOf(int outputWidth, int outputHeight);

// Whole output rows a scanline of the picture as an output of that size shows it: its 4:3
// height / 400, rounded down.
[[nodiscard]] int rowsPerScanline(int outputWidth, int outputHeight);

// The variant drawn in an output of that size for the look asked: auto by rowsPerScanline (fewer
// than 2 sharp, then crt-2x, crt-3x, crt-4x from 4 on); crt the same, but never sharp (crt-2x
// below 2); sharp always sharp.
[[nodiscard]] LookVariant chooseLook(int outputWidth, int outputHeight, Look asked);

enum class MaskKind : uint8_t { None, ApertureGrille, SlotMask };

// One variant's constants (see the table above) and the gains derived from them.
struct CrtParameters {
  int scanlines = kMonitorScanlines;
  double blurWidth = 0;    // the blur's Gaussian width, in source columns
  double sigmaDark = 0;    // the beam's width at no light, in scanlines
  double sigmaBright = 0;  // and at full light
  MaskKind mask = MaskKind::None;
  double maskDark = 1;  // a phosphor stripe's light where the beam's colour is not its own
  double slotDark = 1;  // the light in a slot mask's gap
  double beamGain = 1;
  double maskGain = 1;
};

// The constants of a CRT variant (not Sharp).
[[nodiscard]] CrtParameters crtParameters(LookVariant variant);

// The light of a 6-bit DAC level (0-63): (level / 63) ^ 2.4.
[[nodiscard]] float linearLevel(uint8_t level);

// The DAC in linear light, entry k's red, green and blue at 3k, 3k + 1, 3k + 2.
using LinearPalette = std::array<float, 768>;
void linearPaletteOf(std::span<const uint8_t, 768> dac, LinearPalette& out);

// The mask's factor m for output pixel (x, y) and channel ch (step 5), before maskGain.
[[nodiscard]] double maskFactor(const CrtParameters& p, int x, int y, int ch);

// The kernel on the processor: a refresh into a W x H picture of one CRT variant.
class CrtKernel {
 public:
  // Sharp, which draws no CRT, makes a crt-2x kernel.
  CrtKernel(LookVariant variant, int width, int height);

  [[nodiscard]] LookVariant variant() const { return variant_; }
  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }

  // Draws the frame (each row through the DAC it was drawn with) as 32-bit pixels of layout into
  // out, W x H pixels, rows rowPixels apart. The same frame gives the same pixels every time.
  void draw(const pc::Frame& frame, ChannelLayout layout, uint32_t* out, std::size_t rowPixels);
  // The same for 64,000 indices through one DAC.
  void draw(std::span<const uint8_t, pc::kVideoBytes> indices, std::span<const uint8_t, 768> dac,
            ChannelLayout layout, uint32_t* out, std::size_t rowPixels);

 private:
  // The row's light blurred at the output's width; made at most once a draw.
  const float* blurred(int row, const uint8_t* indices, std::span<const uint8_t, 768> dac);
  // Draws indices, row r through dacOfRow(r).
  template <typename DacOfRow>
  void drawRows(const uint8_t* indices, const DacOfRow& dacOfRow, ChannelLayout layout,
                uint32_t* out, std::size_t rowPixels);

  LookVariant variant_;
  CrtParameters p_;
  int width_;
  int height_;
  // For each output column its first tap's column (c - 1) and three weights, normalised.
  std::vector<int> tapColumn_;
  std::vector<float> tapWeights_;
  // For each output row its two scanlines' rows (-1: no light) and their beam tables: the light
  // Ck * exp(-dk^2 / 2 sigma^2) at evenly spaced levels of Ck, one table for each distance met.
  std::vector<std::array<int, 2>> rowSources_;
  std::vector<std::array<int, 2>> rowTables_;
  std::vector<float> beamTables_;
  // The mask's factor times both gains for each of its row phases (4), channel and column.
  std::vector<float> maskRows_;
  int maskPhases_ = 1;
  // Two blurred rows, a plane of W floats a channel, row r in slot r % 2; and no light.
  std::array<std::vector<float>, 2> ring_;
  std::array<int, 2> ringRow_{-1, -1};
  std::vector<float> dark_;
  // One source row's light before the blur, a plane a channel, each edge column repeated once.
  std::array<float, (pc::kVideoWidth + 2) * 3> light_{};
  std::vector<uint8_t> levels_;  // an output row's encoded levels, a plane a channel
  LinearPalette palette_{};
  std::array<uint8_t, 768> paletteDac_{};  // the DAC palette_ was made from
  bool paletteMade_ = false;
};

}  // namespace host
