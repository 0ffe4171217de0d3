// The colour seam: the DAC's 6-bit components as 8-bit colours, for every display and recording.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/dac_level.h"
#include "pc/display_end.h"
#include "pc/memory.h"

namespace host {

// The 256 DAC entries as 8-bit red, green, blue, entry k at byte 3k: an indexed image's palette.
using RgbPalette = std::array<uint8_t, 768>;
[[nodiscard]] RgbPalette rgbPaletteOf(std::span<const uint8_t, 768> dac);

// Where the channels of a 32-bit pixel lie: each 8-bit channel's shift, and bits set in every
// pixel (an opaque alpha, or none).
struct ChannelLayout {
  uint8_t redShift = 16;
  uint8_t greenShift = 8;
  uint8_t blueShift = 0;
  uint32_t fixedBits = 0;
  friend bool operator==(const ChannelLayout&, const ChannelLayout&) = default;
};
// 0xAARRGGBB with alpha opaque: a streaming texture's ARGB8888.
inline constexpr ChannelLayout kArgb8888{16, 8, 0, 0xFF00'0000};
// 0x00RRGGBB: in memory on a little-endian machine the bytes blue, green, red, 0.
inline constexpr ChannelLayout kXrgb8888{16, 8, 0, 0};
// 0xAABBGGRR with alpha opaque: in memory on a little-endian machine the bytes red, green, blue,
// 255, as a canvas takes them.
inline constexpr ChannelLayout kRgbaBytes{0, 8, 16, 0xFF00'0000};

// The 256 DAC entries as 32-bit pixels of one layout.
using ColourTable = std::array<uint32_t, 256>;
[[nodiscard]] ColourTable colourTableOf(std::span<const uint8_t, 768> dac, ChannelLayout layout);

// Writes one row's 320 indices through colours into to.
void convertRow(const uint8_t* from, uint32_t* to, const ColourTable& colours);

// Writes a refresh's 64,000 indices through colours into out, 320 pixels a row, rows pitchBytes
// apart (at least 1,280, a multiple of 4), as a locked texture or a canvas takes them.
void convertFrame(std::span<const uint8_t, pc::kVideoBytes> indices, const ColourTable& colours,
                  uint32_t* out, std::size_t pitchBytes = pc::kVideoWidth * sizeof(uint32_t));

// A refresh as 64,000 indices through one DAC, as indexed pictures (PNG, GIF, the window's
// texture) take it.
struct IndexedPicture {
  std::array<uint8_t, pc::kVideoBytes> pixels{};
  std::array<uint8_t, 768> dac{};
};

// The frame through one DAC. A frame whose rows were drawn with different DACs (the beam caught a
// palette change) has its colours numbered anew: exactly while they number 256 or fewer, and
// beyond that each further colour shown by the nearest of the first 256.
void singleDacOf(const pc::Frame& frame, IndexedPicture& out);

// The frame itself when its rows share one DAC; else the frame through singleDacOf, held in
// scratch.
[[nodiscard]] pc::Frame withSingleDac(const pc::Frame& frame, IndexedPicture& scratch);

// Mixes pictures of 32-bit pixels by weight in linear light, as the screen's light adds up over
// time: each of the four 8-bit channels on its own through the sRGB curve, summed, and back
// through its inverse, so that it serves every channel layout; an opaque alpha stays opaque.
// Weights are in kWhole's and the parts of one mix add up to exactly kWhole, so a colour that is
// the same in every part comes out as it was; white and black in halves give 188, not 128.
class PixelMix {
 public:
  static constexpr uint32_t kWhole = 1 << 16;

  // Begins a mix of pictures of `pixels` pixels each.
  void start(std::size_t pixels);
  void add(std::span<const uint32_t> picture, uint32_t weight);
  // The mix, each channel rounded to the nearest, into out (as many pixels as each part).
  void finish(std::span<uint32_t> out) const;

 private:
  std::vector<uint32_t> sums_;  // four channels a pixel, their light weighted, added up
};

}  // namespace host
