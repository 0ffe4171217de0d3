// A refresh through its DAC into the 32-bit colours the window shows.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/dac_convert.h"

namespace {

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

// A frame whose pixel n shows the DAC entry of case n mod the number of cases.
class DacConvertTest : public testing::Test {
 protected:
  DacConvertTest() {
    dac_.fill(0x2A);  // entries no case names, so that a wrong index shows
    for (const Case& c : kCases) {
      dac_[3 * c.index] = c.red;
      dac_[3 * c.index + 1] = c.green;
      dac_[3 * c.index + 2] = c.blue;
    }
    for (size_t n = 0; n < pixels_.size(); ++n) pixels_[n] = kCases[n % kCaseCount].index;
  }

  [[nodiscard]] pc::Frame frame() const {
    return {1, 0, pc::VideoMode::Graphics320, pixels_, dac_};
  }

  std::array<uint8_t, pc::kVideoBytes> pixels_{};
  std::array<uint8_t, 768> dac_{};
};

TEST_F(DacConvertTest, EveryPixelBecomesItsDacEntryWidenedToOpaqueArgb) {
  std::vector<uint32_t> out(pc::kVideoBytes);
  host::convertFrame(frame(), out.data());
  for (size_t n = 0; n < out.size(); ++n) {
    const Case& c = kCases[n % kCaseCount];
    ASSERT_EQ(out[n], c.argb) << "pixel " << n << ", index " << int{c.index};
  }
}

TEST_F(DacConvertTest, RowsLandAPitchApartAndThePaddingIsLeftAlone) {
  constexpr size_t kPitchWords = 336;  // a texture row rounded up to 64 bytes
  constexpr uint32_t kUntouched = 0x1234'5678;
  std::vector<uint32_t> out(kPitchWords * host::kFrameHeight, kUntouched);
  host::convertFrame(frame(), out.data(), kPitchWords * sizeof(uint32_t));
  for (size_t y = 0; y < host::kFrameHeight; ++y) {
    SCOPED_TRACE(y);
    for (size_t x = 0; x < kPitchWords; ++x) {
      const uint32_t expected = x < host::kFrameWidth
                                    ? kCases[(y * host::kFrameWidth + x) % kCaseCount].argb
                                    : kUntouched;
      ASSERT_EQ(out[y * kPitchWords + x], expected) << "x " << x;
    }
  }
}

}  // namespace
