// The colour seam's first half: the DAC's 6-bit components as 8-bit colours, and a refresh
// through them into 32-bit pixels.
#include "host/shared/colour.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(ColourTest, EverySixBitValueWidensToEightBitsWithTheEndsAtTheEnds) {
  for (uint8_t v = 0; v < 64; ++v) {
    SCOPED_TRACE(int{v});
    const uint8_t wide = pc::dacTo8Bit(v);
    // The top six bits are the value, the bottom two repeat its top two: evenly spread over 0-255.
    EXPECT_EQ(wide >> 2, v);
    EXPECT_EQ(wide & 3, v >> 4);
    EXPECT_NEAR(wide, v * 255.0 / 63.0, 2.0);
    if (v > 0) {
      EXPECT_GT(wide, pc::dacTo8Bit(static_cast<uint8_t>(v - 1)));
    }
  }
  EXPECT_EQ(pc::dacTo8Bit(0), 0);
  EXPECT_EQ(pc::dacTo8Bit(63), 255);
}

TEST(ColourTest, EachLayoutPutsTheWidenedChannelsWhereItSays) {
  std::array<uint8_t, 768> dac{};
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i * 5 % 64);
  const host::RgbPalette rgb = host::rgbPaletteOf(dac);
  for (size_t i = 0; i < rgb.size(); ++i) ASSERT_EQ(rgb[i], pc::dacTo8Bit(dac[i])) << i;

  struct Case {
    const char* name;
    host::ChannelLayout layout;
    std::array<uint8_t, 4> bytes;  // entry 1 (6-bit 15, 20, 25) in memory, little-endian
  };
  constexpr Case kCases[] = {
      {"ARGB8888", host::kArgb8888, {0x65, 0x51, 0x3C, 0xFF}},
      {"XRGB8888", host::kXrgb8888, {0x65, 0x51, 0x3C, 0x00}},
      {"RGBA bytes", host::kRgbaBytes, {0x3C, 0x51, 0x65, 0xFF}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const host::ColourTable colours = host::colourTableOf(dac, c.layout);
    const uint32_t one = colours[1];
    EXPECT_EQ(
        (std::array<uint8_t, 4>{static_cast<uint8_t>(one), static_cast<uint8_t>(one >> 8),
                                static_cast<uint8_t>(one >> 16), static_cast<uint8_t>(one >> 24)}),
        c.bytes);
    for (size_t k = 0; k < colours.size(); ++k) {
      const uint32_t want = c.layout.fixedBits | uint32_t{rgb[3 * k]} << c.layout.redShift |
                            uint32_t{rgb[3 * k + 1]} << c.layout.greenShift |
                            uint32_t{rgb[3 * k + 2]} << c.layout.blueShift;
      ASSERT_EQ(colours[k], want) << "entry " << k;
    }
  }
}

struct Case {
  uint8_t index;
  uint8_t red, green, blue;  // 6-bit DAC components
  uint32_t argb;
};
constexpr Case kCases[] = {
    {0, 0, 0, 0, 0xFF00'0000},    {255, 63, 63, 63, 0xFFFF'FFFF}, {7, 63, 0, 0, 0xFFFF'0000},
    {128, 0, 32, 0, 0xFF00'8200}, {200, 1, 2, 3, 0xFF04'080C},    {13, 16, 47, 62, 0xFF41'BEFB},
};
constexpr size_t kCaseCount = std::size(kCases);

// A refresh whose pixel n shows the DAC entry of case n mod the number of cases.
class ConvertFrameTest : public testing::Test {
 protected:
  ConvertFrameTest() {
    dac_.fill(0x2A);  // entries no case names, so that a wrong index shows
    for (const Case& c : kCases) {
      dac_[3 * c.index] = c.red;
      dac_[3 * c.index + 1] = c.green;
      dac_[3 * c.index + 2] = c.blue;
    }
    for (size_t n = 0; n < pixels_.size(); ++n) pixels_[n] = kCases[n % kCaseCount].index;
  }

  [[nodiscard]] host::ColourTable colours() const {
    return host::colourTableOf(dac_, host::kArgb8888);
  }

  std::array<uint8_t, pc::kVideoBytes> pixels_{};
  std::array<uint8_t, 768> dac_{};
};

TEST_F(ConvertFrameTest, EveryPixelBecomesItsDacEntryWidenedToOpaqueArgb) {
  std::vector<uint32_t> out(pc::kVideoBytes);
  host::convertFrame(pixels_, colours(), out.data());
  for (size_t n = 0; n < out.size(); ++n) {
    const Case& c = kCases[n % kCaseCount];
    ASSERT_EQ(out[n], c.argb) << "pixel " << n << ", index " << int{c.index};
  }
}

TEST_F(ConvertFrameTest, RowsLandAPitchApartAndThePaddingIsLeftAlone) {
  constexpr size_t kPitchWords = 336;  // a texture row rounded up to 64 bytes
  constexpr uint32_t kUntouched = 0x1234'5678;
  std::vector<uint32_t> out(kPitchWords * pc::kVideoHeight, kUntouched);
  host::convertFrame(pixels_, colours(), out.data(), kPitchWords * sizeof(uint32_t));
  for (size_t y = 0; y < pc::kVideoHeight; ++y) {
    SCOPED_TRACE(y);
    for (size_t x = 0; x < kPitchWords; ++x) {
      const uint32_t expected =
          x < pc::kVideoWidth ? kCases[(y * pc::kVideoWidth + x) % kCaseCount].argb : kUntouched;
      ASSERT_EQ(out[y * kPitchWords + x], expected) << "x " << x;
    }
  }
}

// A blend of pictures mixes the light of each 8-bit channel on its own, by weight, and gives the
// level of that light rounded to the nearest: whatever the layout, a channel the parts agree on
// (an opaque alpha) comes out as it was.
TEST(ColourTest, AMixWeighsTheLightOfEachChannelOnItsOwn) {
  constexpr uint32_t kWhole = host::PixelMix::kWhole;
  struct Mix {
    const char* what;
    std::vector<uint32_t> parts;  // one pixel each
    std::vector<uint32_t> weights;
    uint32_t mixed;
  };
  const Mix kMixes[] = {
      {"one part", {0xFF12'3456}, {kWhole}, 0xFF12'3456},
      {"the same colour thrice",
       {0xFF80'40C0, 0xFF80'40C0, 0xFF80'40C0},
       {kWhole / 4, kWhole / 2, kWhole / 4},
       0xFF80'40C0},
      {"black and white halved", {0xFF00'0000, 0xFFFF'FFFF}, {kWhole / 2, kWhole / 2}, 0xFFBC'BCBC},
      {"a quarter of each channel",
       {0x0000'0000, 0xFFFF'FFFF},
       {3 * kWhole / 4, kWhole / 4},
       0x8989'8989},
      {"channels apart",
       {0x00FF'0000, 0x0000'FF00},
       {kWhole / 3, kWhole - kWhole / 3},
       0x009C'D500},
  };
  host::PixelMix mix;
  // Every level mixed with itself comes back as itself.
  std::vector<uint32_t> levels(256);
  for (uint32_t v = 0; v < 256; ++v) levels[v] = v * 0x0101'0101u;
  mix.start(levels.size());
  mix.add(levels, kWhole / 3);
  mix.add(levels, kWhole - kWhole / 3);
  std::vector<uint32_t> back(levels.size());
  mix.finish(back);
  EXPECT_EQ(back, levels);
  for (const Mix& c : kMixes) {
    SCOPED_TRACE(c.what);
    // A row of three pixels, the same in each, so that pixels don't bleed into each other.
    mix.start(3);
    for (size_t i = 0; i < c.parts.size(); ++i) {
      const std::vector<uint32_t> picture{c.parts[i], c.parts[i], c.parts[i]};
      mix.add(picture, c.weights[i]);
    }
    std::vector<uint32_t> out(3);
    mix.finish(out);
    for (const uint32_t pixel : out) EXPECT_EQ(pixel, c.mixed) << std::hex << pixel;
  }
}

}  // namespace
