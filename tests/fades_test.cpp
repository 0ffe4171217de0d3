#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "palette/fades.h"
#include "palette_writes.h"

namespace {

using testing_pc::PaletteTest;
using uvra::Palette;

constexpr int kPasses = 32;

// One component's way through FadePalette: what each of the 32 writes shows.
struct FadeCase {
  uint8_t start;
  uint8_t target;
  std::array<uint8_t, kPasses> shown;
};

constexpr FadeCase kFadeCases[] = {
    // One value a pass, two apart, and left 2 short of black.
    {63, 0, {63, 61, 59, 57, 55, 53, 51, 49, 47, 45, 43, 41, 39, 37, 35, 33,
             31, 30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8,  6,  4,  2}},
    {0, 63, {0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30,
             32, 33, 35, 37, 39, 41, 43, 45, 47, 49, 51, 53, 55, 57, 59, 61}},
    // A half rounds away from zero, both ways.
    {0, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {1, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {3, 0, {3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
            1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
    // A difference of 16 or less reaches its target in the last pass.
    {10, 20, {10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 15,
              15, 15, 16, 16, 16, 17, 17, 17, 18, 18, 18, 18, 19, 19, 19, 20}},
};
constexpr size_t kFadeCaseCount = std::size(kFadeCases);

class FadeTest : public PaletteTest {};

// All cases in one fade, case k in every component i with i mod 6 = k, so that each component is
// seen to take its own way.
TEST_F(FadeTest, EachPassShowsTheRoundedShareOfTheWay) {
  Palette start;
  Palette target;
  for (size_t i = 0; i < start.size(); ++i) {
    start[i] = kFadeCases[i % kFadeCaseCount].start;
    target[i] = kFadeCases[i % kFadeCaseCount].target;
  }
  const Palette startBefore = start;
  const Palette targetBefore = target;

  uvra::FadePalette(start, target, 3);

  ASSERT_EQ(writes().size(), static_cast<size_t>(kPasses));
  for (size_t k = 0; k < kFadeCaseCount; ++k) {
    const FadeCase& c = kFadeCases[k];
    SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.target));
    for (int j = 0; j < kPasses; ++j) {
      for (size_t i = k; i < start.size(); i += kFadeCaseCount) {
        ASSERT_EQ(writes()[static_cast<size_t>(j)][i], c.shown[static_cast<size_t>(j)])
            << "pass " << j << ", component " << i;
      }
    }
  }
  EXPECT_EQ(dac(), writes().back());
  EXPECT_EQ(start, startBefore);
  EXPECT_EQ(target, targetBefore);
}

// Every pass waits for the retrace, writes, then spins with the delay given, even a delay of 0;
// nothing follows the last pass.
TEST_F(FadeTest, PassIsRetraceThenWriteThenSpin) {
  const Palette same = scatteredPalette();
  uvra::FadePalette(same, same, 0);

  std::vector<std::string> expected;
  for (int j = 0; j < kPasses; ++j) {
    expected.insert(expected.end(), {"WaitRetrace", "SetPalette", "SpinDelay"});
  }
  EXPECT_EQ(observer_.ops({"Refresh"}), expected);
  for (const auto& r : observer_.events) {
    if (r.op == "SpinDelay") {
      EXPECT_EQ(r.event.field("n"), 0);
    }
  }
  for (const Palette& written : writes()) EXPECT_EQ(written, same);
}

TEST_F(FadeTest, FadeToBlackShowsThePaletteThenDarkensOneStepAPass) {
  Palette bright;
  bright.fill(63);
  const Palette given = bright;

  uvra::FadeToBlack(bright, 20);

  ASSERT_EQ(writes().size(), 65u);
  for (size_t p = 0; p < writes().size(); ++p) {
    const auto level = static_cast<uint8_t>(p < 63 ? 63 - p : 0);
    Palette expected;
    expected.fill(level);
    ASSERT_EQ(writes()[p], expected) << "write " << p;
  }
  EXPECT_EQ(bright, given);

  // The first write comes at once; each later one after its spin, and no retrace wait at all.
  std::vector<std::string> expected{"SetPalette"};
  for (int p = 0; p < 64; ++p) expected.insert(expected.end(), {"SpinDelay", "SetPalette"});
  EXPECT_EQ(observer_.ops({"Refresh"}), expected);
  for (const auto& r : observer_.events) {
    if (r.op == "SpinDelay") {
      EXPECT_EQ(r.event.field("n"), 20);
    }
  }
}

TEST(InvertPalette, TakesEachComponentFrom63InEightBits) {
  struct Case {
    uint8_t in;
    uint8_t out;
  };
  constexpr Case kCases[] = {{0, 63}, {63, 0}, {31, 32}, {64, 255}, {255, 64}};
  Palette palette;
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = kCases[i % std::size(kCases)].in;

  uvra::InvertPalette(palette);

  for (size_t i = 0; i < palette.size(); ++i) {
    const Case& c = kCases[i % std::size(kCases)];
    SCOPED_TRACE("component " + std::to_string(i) + " of " + std::to_string(c.in));
    ASSERT_EQ(palette[i], c.out);
  }

  // Twice gives back any byte values.
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i);
  const Palette before = palette;
  uvra::InvertPalette(palette);
  uvra::InvertPalette(palette);
  EXPECT_EQ(palette, before);
}

}  // namespace
