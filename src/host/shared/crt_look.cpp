/*
 * Draws a refresh through the tube model, with all that depends only on the variant and the output
 * size (blur taps, beam tables, mask gains) worked out once in the CrtKernel constructor. A draw
 * then goes down the output: the source rows of each output row's two scanlines are blurred into a
 * two-slot ring, encodeRow turns them into levels a channel at a time, and the levels are packed
 * into pixels. Draws write into the kernel's own buffers, so one kernel can't serve two draws at
 * once.
 */
#include "host/shared/crt_look.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>

#include <bit>
#endif

namespace host {
namespace {

// Both name tables follow the order of their enumerators: nameOf indexes by the enumerator's value
// and lookNamed casts an index back, so a new look must take the same place in both.
constexpr std::array<std::string_view, 3> kLookNames{"sharp", "crt", "auto"};
constexpr std::array<std::string_view, 4> kVariantNames{"sharp", "crt-2x", "crt-3x", "crt-4x"};

// A beam table's intervals of light, from 0 to 1.
constexpr int kBeamSteps = 256;

// Light encoded for the display, looked up by the top bits of its float: its exponent and the
// first kEncodeBits of its mantissa, from kEncodeFloor (below which every light encodes as 0) to
// 1. Each entry holds the level of the middle of its span of 1/512 of an octave, within 0.12 of
// the formula for every light in it; the 10,241 entries stay in the nearest cache, as the
// 65,536 of a table by equal steps of light did not.
constexpr int kEncodeBits = 9;
// A float has 23 mantissa bits; dropping 14 leaves the exponent and 9 bits, so 512 entries to each
// doubling of light.
constexpr int kEncodeShift = 23 - kEncodeBits;
constexpr float kEncodeFloor = 0x1p-20f;  // 255 * floor ^ (1 / 2.2) is 0.47
// The bits of a float of 2 ^ e from 2^-126 to 2^127 (not every library has std::bit_cast yet).
constexpr uint32_t powerOfTwoBits(int e) {
  return static_cast<uint32_t>(127 + e) << 23;
}
constexpr uint32_t kEncodeBase = powerOfTwoBits(-20) >> kEncodeShift;
// Light 2^-20 has entry 0 and light 1 has entry 20 x 512 = 10,240, which must exist too, hence the
// + 1.
constexpr size_t kEncodeEntries = (powerOfTwoBits(0) >> kEncodeShift) - kEncodeBase + 1;

uint32_t bitsOf(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
float floatOf(uint32_t bits) {
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

const std::array<uint8_t, kEncodeEntries>& encodeTable() {
  static const auto table = [] {
    std::array<uint8_t, kEncodeEntries> levels{};
    for (size_t i = 0; i < levels.size(); ++i) {
      const auto bits = static_cast<uint32_t>((kEncodeBase + i) << kEncodeShift);
      // Setting the highest dropped bit gives the middle of the entry's span. For the last entry
      // that middle lies above 1, so it is held to 1 and full light encodes as 255.
      const double light = std::min(1.0, double(floatOf(bits | uint32_t{1} << (kEncodeShift - 1))));
      levels[i] = static_cast<uint8_t>(std::lround(255 * std::pow(light, 1 / kDisplayGamma)));
    }
    return levels;
  }();
  return table;
}

// The entry of light, clamped to kEncodeFloor..1.
inline size_t encodeEntry(float light) {
  const float clamped = std::clamp(light, kEncodeFloor, 1.0f);
  // Positive floats sort as their bit patterns do, so the shifted bits count up through the table.
  // Without the clamp a light below the floor would make this subtraction wrap round to a huge
  // index.
  return (bitsOf(clamped) >> kEncodeShift) - kEncodeBase;
}

const std::array<float, 64>& linearLevels() {
  static const auto table = [] {
    std::array<float, 64> light{};
    for (size_t level = 0; level < light.size(); ++level) {
      light[level] = static_cast<float>(std::pow(double(level) / 63, kTubeGamma));
    }
    return light;
  }();
  return table;
}

// One channel of an output row: the light of its two beams, each looked up in its beam table
// and interpolated, times the mask's gains, encoded.
void encodeRow(const float* first, const float* second, const std::array<const float*, 2>& tables,
               const float* gains, uint8_t* levels, size_t width) {
  const std::array<uint8_t, kEncodeEntries>& encode = encodeTable();
  size_t x = 0;
#if defined(__SSE2__)
  static_assert(std::endian::native == std::endian::little);
  // Four columns at a time: the arithmetic in vectors, in the same order as below so that both
  // give the same light, and the table look-ups one by one.
  const __m128 steps = _mm_set1_ps(static_cast<float>(kBeamSteps));
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 least = _mm_set1_ps(kEncodeFloor);
  const __m128i base = _mm_set1_epi32(static_cast<int32_t>(kEncodeBase));
  alignas(16) std::array<int32_t, 4> index0{};
  alignas(16) std::array<int32_t, 4> index1{};
  alignas(16) std::array<int32_t, 4> at{};
  const float* table0 = tables[0];
  const float* table1 = tables[1];
  const auto pick = [](const float* t, const std::array<int32_t, 4>& i, int next) {
    return _mm_setr_ps(t[i[0] + next], t[i[1] + next], t[i[2] + next], t[i[3] + next]);
  };
  for (; x + 4 <= width; x += 4) {
    const __m128 at0 = _mm_mul_ps(_mm_loadu_ps(first + x), steps);
    const __m128 at1 = _mm_mul_ps(_mm_loadu_ps(second + x), steps);
    const __m128i n0 = _mm_cvttps_epi32(at0);
    const __m128i n1 = _mm_cvttps_epi32(at1);
    _mm_store_si128(reinterpret_cast<__m128i*>(index0.data()), n0);
    _mm_store_si128(reinterpret_cast<__m128i*>(index1.data()), n1);
    const __m128 a0 = pick(table0, index0, 0);
    const __m128 b0 = pick(table0, index0, 1);
    const __m128 a1 = pick(table1, index1, 0);
    const __m128 b1 = pick(table1, index1, 1);
    const __m128 f0 = _mm_sub_ps(at0, _mm_cvtepi32_ps(n0));
    const __m128 f1 = _mm_sub_ps(at1, _mm_cvtepi32_ps(n1));
    __m128 light = _mm_add_ps(a0, _mm_mul_ps(_mm_sub_ps(b0, a0), f0));
    light = _mm_add_ps(light, a1);
    light = _mm_add_ps(light, _mm_mul_ps(_mm_sub_ps(b1, a1), f1));
    light = _mm_mul_ps(light, _mm_loadu_ps(gains + x));
    const __m128 clamped = _mm_min_ps(_mm_max_ps(light, least), one);
    const __m128i entry =
        _mm_sub_epi32(_mm_srli_epi32(_mm_castps_si128(clamped), kEncodeShift), base);
    _mm_store_si128(reinterpret_cast<__m128i*>(at.data()), entry);
    const uint32_t four = uint32_t{encode[static_cast<size_t>(at[0])]} |
                          uint32_t{encode[static_cast<size_t>(at[1])]} << 8 |
                          uint32_t{encode[static_cast<size_t>(at[2])]} << 16 |
                          uint32_t{encode[static_cast<size_t>(at[3])]} << 24;
    std::memcpy(levels + x, &four, sizeof four);  // little-endian: column x first
  }
#endif
  // Takes the last width % 4 columns after the vector loop, or the whole row where there is no
  // SSE2.
  for (; x < width; ++x) {
    const float at0 = first[x] * kBeamSteps;
    const float at1 = second[x] * kBeamSteps;
    // Light is never negative here, so the cast rounds down. Light 0.5 gives entry 128 and
    // fraction 0; light 1 gives entry 256 and reads 257 as its neighbour, the table's last.
    const auto i0 = static_cast<int>(at0);
    const auto i1 = static_cast<int>(at1);
    const float* t0 = tables[0] + i0;
    const float* t1 = tables[1] + i1;
    const float light = (t0[0] + (t0[1] - t0[0]) * (at0 - static_cast<float>(i0)) + t1[0] +
                         (t1[1] - t1[0]) * (at1 - static_cast<float>(i1))) *
                        gains[x];
    levels[x] = encode[encodeEntry(light)];
  }
}

}  // namespace

std::string_view nameOf(Look look) {
  return kLookNames[static_cast<size_t>(look)];
}

std::string_view nameOf(LookVariant variant) {
  return kVariantNames[static_cast<size_t>(variant)];
}

// The match is exact, case included, and a variant's name such as "crt-2x" is not a look's name.
std::optional<Look> lookNamed(std::string_view name) {
  for (size_t k = 0; k < kLookNames.size(); ++k) {
    if (kLookNames[k] == name) return static_cast<Look>(k);
  }
  return std::nullopt;
}

int pictureHeightOf(int outputWidth, int outputHeight) {
  // An output of 1280 x 1024 gives min(1024, 960) = 960, limited by its width; the outer max turns
  // a negative size into 0.
  return std::max(0, std::min(outputHeight, outputWidth * 3 / 4));
}

int rowsPerScanline(int outputWidth, int outputHeight) {
  return pictureHeightOf(outputWidth, outputHeight) / kMonitorScanlines;
}

LookVariant chooseLook(int outputWidth, int outputHeight, Look asked) {
  if (asked == Look::Sharp) return LookVariant::Sharp;
  const int rows = rowsPerScanline(outputWidth, outputHeight);
  // A 1280 x 720 output has 720 / 400 = 1 row a scanline: Auto falls back to sharp there, while an
  // explicit Crt still gets beams.
  if (rows < 2) return asked == Look::Crt ? LookVariant::Crt2x : LookVariant::Sharp;
  if (rows == 2) return LookVariant::Crt2x;
  if (rows == 3) return LookVariant::Crt3x;
  return LookVariant::Crt4x;
}

CrtParameters crtParameters(LookVariant variant) {
  CrtParameters p;
  switch (variant) {
    case LookVariant::Sharp:
    case LookVariant::Crt2x:
      p = {.scanlines = 200, .blurWidth = 0.40, .sigmaDark = 0.20, .sigmaBright = 0.32};
      break;
    case LookVariant::Crt3x:
      p = {.scanlines = 400,
           .blurWidth = 0.35,
           .sigmaDark = 0.22,
           .sigmaBright = 0.34,
           .mask = MaskKind::ApertureGrille,
           .maskDark = 0.80};
      break;
    case LookVariant::Crt4x:
      p = {.scanlines = 400,
           .blurWidth = 0.33,
           .sigmaDark = 0.20,
           .sigmaBright = 0.34,
           .mask = MaskKind::SlotMask,
           .maskDark = 0.75,
           .slotDark = 0.80};
      break;
  }
  const double s = p.sigmaBright;
  // At full light a point between two scanlines gets the Gaussian at d and at 1 - d. Averaged over
  // d from 0 to 1 that is the Gaussian's integral from -1 to 1, whose inverse is the gain: about
  // 1.18 for a sigma of 0.34.
  p.beamGain = 1 / (2 * s * std::sqrt(std::numbers::pi / 2) * std::erf(1 / (s * std::sqrt(2.0))));
  p.maskGain = 1;
  if (p.mask != MaskKind::None) p.maskGain = 3 / (1 + 2 * p.maskDark);
  // One output row in four is a gap in each triad, so the mean falls by (3 + slotDark) / 4. For
  // crt-4x the gain is 3 / 2.5 = 1.2, times 4 / 3.8, about 1.26.
  if (p.mask == MaskKind::SlotMask) p.maskGain *= 4 / (3 + p.slotDark);
  return p;
}

float linearLevel(uint8_t level) {
  // The mask keeps the index inside the 64 entries; bits above the sixth are dropped, so 64 reads
  // as level 0.
  return linearLevels()[level & 63];
}

void linearPaletteOf(std::span<const uint8_t, 768> dac, LinearPalette& out) {
  for (size_t i = 0; i < out.size(); ++i) out[i] = linearLevel(dac[i]);
}

double maskFactor(const CrtParameters& p, int x, int y, int ch) {
  if (p.mask == MaskKind::None) return 1;
  double m = ch == x % 3 ? 1 : p.maskDark;
  // Columns 0-2 have their gaps at rows 3, 7, 11 and so on; columns 3-5, the next triad, two rows
  // off at 1, 5, 9.
  if (p.mask == MaskKind::SlotMask && (y + 2 * (x / 3 % 2)) % 4 == 3) m *= p.slotDark;
  return m;
}

// p_ is made from the member variant_, which the class declares first, so Sharp has already become
// Crt2x by then. A width or height below 1 becomes 1, which keeps the divisions below defined but
// means that a draw writes at least one pixel.
CrtKernel::CrtKernel(LookVariant variant, int width, int height)
    : variant_(variant == LookVariant::Sharp ? LookVariant::Crt2x : variant),
      p_(crtParameters(variant_)),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)) {
  const auto w = static_cast<size_t>(width_);
  const auto h = static_cast<size_t>(height_);
  tapColumn_.resize(w);
  tapWeights_.resize(3 * w);
  for (size_t x = 0; x < w; ++x) {
    // At a width of 640, column 1 has u = 0.75 and c = 0, so its taps lie 1.25, 0.25 and 0.75
    // source columns away and the middle one weighs most.
    const double u = (double(x) + 0.5) * pc::kVideoWidth / width_;
    const double c = std::floor(u);
    std::array<double, 3> weights{};
    double sum = 0;
    for (int j = -1; j <= 1; ++j) {
      const double d = u - (c + j + 0.5);
      weights[static_cast<size_t>(j + 1)] = std::exp(-d * d / (2 * p_.blurWidth * p_.blurWidth));
      sum += weights[static_cast<size_t>(j + 1)];
    }
    // Runs from -1 to 318, unclamped: blurred handles the edges by repeating columns in its
    // planes.
    tapColumn_[x] = static_cast<int>(c) - 1;
    for (size_t j = 0; j < 3; ++j) tapWeights_[3 * x + j] = static_cast<float>(weights[j] / sum);
  }

  // Each distance met gets one beam table: Ck * exp(-d^2 / 2 sigma(Ck)^2) at Ck = i / kBeamSteps,
  // and once more at 1, so that light 1 (or a rounding above) interpolates within it.
  std::map<double, int> tableOf;
  // Tables are numbered in the order they are appended, and drawRows finds one by multiplying its
  // number by kBeamSteps + 2, so each must hold exactly that many floats. With 400 scanlines in
  // 1,600 rows the distances are 0.125, 0.375, 0.625 and 0.875, and four tables serve the whole
  // picture.
  const auto table = [&](double d) {
    const auto [at, added] = tableOf.try_emplace(d, static_cast<int>(tableOf.size()));
    if (added) {
      for (int i = 0; i <= kBeamSteps + 1; ++i) {
        const double light = std::min(1.0, double(i) / kBeamSteps);
        const double sigma = p_.sigmaDark + (p_.sigmaBright - p_.sigmaDark) * light;
        beamTables_.push_back(static_cast<float>(light * std::exp(-d * d / (2 * sigma * sigma))));
      }
    }
    return at->second;
  };
  rowSources_.resize(h);
  rowTables_.resize(h);
  for (size_t y = 0; y < h; ++y) {
    const double v = (double(y) + 0.5) * p_.scanlines / height_;
    // Row 0 of 1,600 with 400 scanlines has v = 0.125, so k0 = -1, above the picture and unlit,
    // and scanline 0 lies at d1 = 0.375.
    const int k0 = static_cast<int>(std::floor(v - 0.5));
    const double d0 = v - (k0 + 0.5);
    const std::array<int, 2> scanlines{k0, k0 + 1};
    const std::array<double, 2> distances{d0, 1 - d0};
    for (size_t n = 0; n < 2; ++n) {
      const int k = scanlines[n];
      const bool lit = k >= 0 && k < p_.scanlines;
      // With 400 scanlines, 6 and 7 both show row 3; with 200, each scanline shows the row of its
      // own number.
      rowSources_[y][n] = lit ? k * static_cast<int>(pc::kVideoHeight) / p_.scanlines : -1;
      // An unlit scanline can use any table, since it reads dark_ and each table's entry for no
      // light is 0. Table 0 exists because each output row has at least one lit scanline.
      rowTables_[y][n] = lit ? table(distances[n]) : 0;
    }
  }

  // The slot pattern repeats every 4 rows and the other masks don't depend on the row, so these
  // phases cover any height.
  maskPhases_ = p_.mask == MaskKind::SlotMask ? 4 : 1;
  maskRows_.resize(static_cast<size_t>(maskPhases_) * 3 * w);
  for (int phase = 0; phase < maskPhases_; ++phase) {
    for (size_t x = 0; x < w; ++x) {
      for (int ch = 0; ch < 3; ++ch) {
        const double m = maskFactor(p_, static_cast<int>(x), phase, ch);
        // Both gains are folded in here, which leaves encodeRow a single multiplication a column.
        maskRows_[(static_cast<size_t>(phase) * 3 + static_cast<size_t>(ch)) * w + x] =
            static_cast<float>(m * p_.maskGain * p_.beamGain);
      }
    }
  }
  for (std::vector<float>& row : ring_) row.assign(3 * w, 0);
  dark_.assign(3 * w, 0);
  levels_.assign(3 * w, 0);
}

const float* CrtKernel::blurred(int row, const uint8_t* indices,
                                std::span<const uint8_t, 768> dac) {
  // The two rows an output row needs are the same or neighbours, so different ones land in
  // different slots and the second call can't overwrite the first's result. The pointer returned
  // holds good until another row of the same parity is asked for.
  const auto slot = static_cast<size_t>(row % 2);
  float* out = ring_[slot].data();
  if (ringRow_[slot] == row) return out;
  ringRow_[slot] = row;
  // Rows of one frame may come with different DACs, so the bytes are compared and the palette is
  // made again only when they differ.
  if (!paletteMade_ || std::memcmp(paletteDac_.data(), dac.data(), paletteDac_.size()) != 0) {
    std::memcpy(paletteDac_.data(), dac.data(), paletteDac_.size());
    linearPaletteOf(dac, palette_);
    paletteMade_ = true;
  }
  // The row's light, one plane a channel, with the edge columns repeated once on either side.
  constexpr size_t kPlane = pc::kVideoWidth + 2;
  const uint8_t* source = indices + static_cast<size_t>(row) * pc::kVideoWidth;
  for (size_t x = 0; x < kPlane; ++x) {
    // Entries 0 and 1 both take column 0, and entries 320 and 321 both take column 319, which
    // stands in for clamping each tap.
    const size_t column = std::clamp<size_t>(x, 1, pc::kVideoWidth) - 1;
    for (size_t ch = 0; ch < 3; ++ch)
      light_[ch * kPlane + x] = palette_[3 * size_t{source[column]} + ch];
  }
  const auto w = static_cast<size_t>(width_);
  for (size_t ch = 0; ch < 3; ++ch) {
    const float* plane = &light_[ch * kPlane];
    float* to = out + ch * w;
    for (size_t x = 0; x < w; ++x) {
      // The + 1 skips the repeated left edge: a first tap of -1 reads entry 0, and one of 318
      // reads entries 319 to 321, the plane's last.
      const float* taps = plane + (tapColumn_[x] + 1);
      const float* weights = &tapWeights_[3 * x];
      to[x] = weights[0] * taps[0] + weights[1] * taps[1] + weights[2] * taps[2];
    }
  }
  return out;
}

// dacOfRow is given a source row (0-199), not an output row. rowPixels counts pixels, not bytes,
// and must be at least the kernel's width; pixels beyond the width are left as they were.
template <typename DacOfRow>
void CrtKernel::drawRows(const uint8_t* indices, const DacOfRow& dacOfRow, ChannelLayout layout,
                         uint32_t* out, std::size_t rowPixels) {
  // The slots are tagged by row number alone, so they are emptied for each draw; otherwise rows
  // blurred from the previous picture would be taken for this one's.
  ringRow_ = {-1, -1};
  const std::array<uint32_t, 3> shifts{layout.redShift, layout.greenShift, layout.blueShift};
  const auto w = static_cast<size_t>(width_);
  for (size_t y = 0; y < static_cast<size_t>(height_); ++y) {
    std::array<const float*, 2> rows{};
    std::array<const float*, 2> tables{};
    for (size_t n = 0; n < 2; ++n) {
      const int source = rowSources_[y][n];
      rows[n] = source < 0 ? dark_.data()
                           : blurred(source, indices, dacOfRow(static_cast<uint32_t>(source)));
      tables[n] = &beamTables_[static_cast<size_t>(rowTables_[y][n]) * (kBeamSteps + 2)];
    }
    const float* mask = &maskRows_[(y % static_cast<size_t>(maskPhases_)) * 3 * w];
    for (size_t ch = 0; ch < 3; ++ch) {
      const float* first = rows[0] + ch * w;
      const float* second = rows[1] + ch * w;
      const float* gains = mask + ch * w;
      // Each channel is a plane of w values in the rows, the mask and levels_ alike, so one offset
      // of ch * w serves them all.
      encodeRow(first, second, tables, gains, &levels_[ch * w], w);
    }
    uint32_t* to = out + y * rowPixels;
    const uint8_t* red = &levels_[0];
    const uint8_t* green = &levels_[w];
    const uint8_t* blue = &levels_[2 * w];
    for (size_t x = 0; x < w; ++x) {
      to[x] = layout.fixedBits | uint32_t{red[x]} << shifts[0] | uint32_t{green[x]} << shifts[1] |
              uint32_t{blue[x]} << shifts[2];
    }
  }
}

// Asks the frame for each row's DAC, so a palette change partway down the picture shows where it
// happened.
void CrtKernel::draw(const pc::Frame& frame, ChannelLayout layout, uint32_t* out,
                     std::size_t rowPixels) {
  drawRows(
      frame.pixels.data(), [&frame](uint32_t y) { return frame.dacOfRow(y); }, layout, out,
      rowPixels);
}

void CrtKernel::draw(std::span<const uint8_t, pc::kVideoBytes> indices,
                     std::span<const uint8_t, 768> dac, ChannelLayout layout, uint32_t* out,
                     std::size_t rowPixels) {
  drawRows(
      indices.data(), [dac](uint32_t) { return dac; }, layout, out, rowPixels);
}

}  // namespace host
