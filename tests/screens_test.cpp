// The screens, the screen table and the whole-screen and rectangle operations.
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "pc_fixture.h"
#include "sequence/intro.h"
#include "video/screens.h"

namespace {

using uvra::DisplayScreen;
using uvra::Screen;
using uvra::ScreenBytes;
using uvra::ScreenTable;

class ScreensTest : public testing_pc::PcTest {
 protected:
  void SetUp() override {
    uvra::ClearProgramGlobals();
    uvra::InitScreens();
  }

  // Fills a screen with a pattern that tells every pixel from its neighbours.
  static void fillPattern(Screen screen, int salt) {
    uint8_t* bytes = ScreenBytes(screen);
    for (int i = 0; i < uvra::kScreenBytes; ++i)
      bytes[i] = static_cast<uint8_t>(i * 7 + i / 320 + salt);
  }
  static uint8_t at(Screen screen, int x, int y) { return ScreenBytes(screen)[y * 320 + x]; }
};

TEST_F(ScreensTest, AllocateScreensFormsItsCountPlusOneInEightBits) {
  struct Case {
    uint8_t n;
    int allocated;
  };
  constexpr Case kCases[] = {{0, 0}, {1, 1}, {3, 3}, {7, 7}, {8, 7}, {200, 7}, {254, 7}, {255, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "n = " << int{c.n});
    pc::Machine machine(quietConfig());
    pc::ScopedMachine current(machine);
    uvra::ClearProgramGlobals();
    uvra::InitScreens();
    uvra::AllocateScreens(c.n);
    std::array<uint16_t, 8> seen{};
    for (int k = 1; k <= 7; ++k) {
      const Screen s = ScreenTable.handle[k];
      if (k <= c.allocated) {
        EXPECT_NE(s, DisplayScreen) << "slot " << k;
        EXPECT_NE(ScreenTable.block[k], nullptr);
        for (int j = 1; j < k; ++j) EXPECT_NE(seen[j], s.segment) << "slots share a screen";
        const uint8_t* bytes = ScreenBytes(s);
        EXPECT_TRUE(
            std::all_of(bytes, bytes + uvra::kScreenBytes, [](uint8_t b) { return b == 0; }));
      } else {
        EXPECT_EQ(s, DisplayScreen) << "slot " << k;
      }
      seen[k] = s.segment;
    }
    EXPECT_EQ(machine.heap().inUse(), static_cast<uint32_t>(c.allocated) * uvra::kScreenBytes);
  }
}

TEST_F(ScreensTest, AllocateScreensStopsWith203WhenTheHeapRunsShortKeepingEarlierBlocks) {
  pc::MachineConfig config = quietConfig();
  config.heapBytes = 150'000;  // room for two screens
  pc::Machine machine(config);
  const int code = machine.run([] {
    uvra::ClearProgramGlobals();
    uvra::InitScreens();
    uvra::AllocateScreens(3);
  });
  EXPECT_EQ(code, 203);
  EXPECT_EQ(machine.console(), "Runtime error 203 at 0002:0049.\n");
  EXPECT_NE(ScreenTable.handle[2], DisplayScreen);
  EXPECT_EQ(ScreenTable.handle[3], DisplayScreen);
  EXPECT_EQ(machine.heap().inUse(), 128'000u);
}

TEST_F(ScreensTest, CopyRectCopiesInclusiveCornersAndNothingElse) {
  struct Case {
    int16_t x1, y1, x2, y2, dx, dy;
  };
  constexpr Case kCases[] = {
      {5, 5, 5, 9, 100, 100},    // one column: one pixel a row
      {10, 3, 16, 4, 0, 0},      // odd width: the last pixel of each row too
      {10, 3, 17, 4, 300, 190},  // even width, to the bottom right corner
      {0, 0, 319, 199, 0, 0},    // the whole screen
      {1, 0, 319, 199, 0, 0},    // the pan's first rectangle at offset 1
      {10, 3, 9, 4, 0, 0},       // no width: nothing
      {10, 3, 4, 4, 0, 0},       // x2 < x1: nothing, where a row's move would be of -5 bytes
      {10, 5, 16, 4, 0, 0},      // y2 < y1: nothing
  };
  uvra::AllocateScreens(2);
  const Screen a = ScreenTable.handle[1];
  const Screen b = ScreenTable.handle[2];
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
    fillPattern(a, 1);
    fillPattern(b, 99);
    std::array<uint8_t, uvra::kScreenBytes> before{};
    std::copy_n(ScreenBytes(b), before.size(), before.begin());
    uvra::CopyRect(c.x1, c.y1, c.x2, c.y2, a, c.dx, c.dy, b);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const bool inside =
            x >= c.dx && x <= c.dx + (c.x2 - c.x1) && y >= c.dy && y <= c.dy + (c.y2 - c.y1);
        const uint8_t expected =
            inside ? at(a, c.x1 + x - c.dx, c.y1 + y - c.dy) : before[y * 320 + x];
        ASSERT_EQ(at(b, x, y), expected) << "at " << x << "," << y;
      }
    }
  }
}

// Segment FFFFh reaches 65,520 bytes past the first megabyte, as on a PC whose 21st address line
// is on. The machine's memory runs on past that, so that even a handle that no caller passes,
// with a rectangle whose rows wrap round its segment, writes and reads only the machine's own
// bytes; the sanitized build sees any byte outside them.
TEST_F(ScreensTest, AScreenAtTheTopOfTheAddressSpaceStaysInTheMachinesMemory) {
  constexpr Screen kTop{0xFFFF};
  uvra::ClearScreen(kTop, 9);
  fillPattern(DisplayScreen, 3);
  uvra::CopyRect(0, 0, 319, 199, DisplayScreen, 319, 199, kTop);
  EXPECT_EQ(at(kTop, 319, 199), at(DisplayScreen, 0, 0));
  // Row 6 starts at 63,999 + 6 x 320, which is offset 383 in sixteen bits.
  EXPECT_EQ(ScreenBytes(kTop)[383], at(DisplayScreen, 0, 6));
  uvra::CopyScreen(kTop, DisplayScreen);
  EXPECT_EQ(at(DisplayScreen, 319, 199), at(kTop, 319, 199));
}

TEST_F(ScreensTest, WholeScreenCopyRectEqualsCopyScreen) {
  uvra::AllocateScreens(3);
  const Screen a = ScreenTable.handle[1];
  fillPattern(a, 5);
  uvra::CopyRect(0, 0, 319, 199, a, 0, 0, ScreenTable.handle[2]);
  uvra::CopyScreen(a, ScreenTable.handle[3]);
  EXPECT_EQ(0, std::memcmp(ScreenBytes(ScreenTable.handle[2]), ScreenBytes(ScreenTable.handle[3]),
                           uvra::kScreenBytes));
}

TEST_F(ScreensTest, ThePansTwoRectanglesRewriteEveryPixelForEveryOffset) {
  uvra::AllocateScreens(3);
  const Screen left = ScreenTable.handle[1];
  const Screen right = ScreenTable.handle[2];
  const Screen frame = ScreenTable.handle[3];
  fillPattern(left, 1);
  fillPattern(right, 128);
  for (int16_t i = 1; i <= 319; ++i) {
    std::memset(ScreenBytes(frame), 0xEE, uvra::kScreenBytes);
    uvra::CopyRect(i, 0, 319, 199, left, 0, 0, frame);
    uvra::CopyRect(0, 0, static_cast<int16_t>(i - 1), 199, right, static_cast<int16_t>(320 - i), 0,
                   frame);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const uint8_t expected = x < 320 - i ? at(left, x + i, y) : at(right, x - (320 - i), y);
        ASSERT_EQ(at(frame, x, y), expected) << "offset " << i << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(ScreensTest, ClearScreenSetsEveryByte) {
  uvra::ClearScreen(DisplayScreen, 42);
  const uint8_t* bytes = ScreenBytes(DisplayScreen);
  EXPECT_TRUE(std::all_of(bytes, bytes + uvra::kScreenBytes, [](uint8_t b) { return b == 42; }));
}

TEST_F(ScreensTest, ACopyToTheDisplayCostsVideoMemoryTimeAndOneBetweenScreensSystemTime) {
  uvra::AllocateScreens(2);
  const auto& speed = machine_.config().speed;
  pc::Picoseconds start = machine_.now();
  uvra::CopyScreen(ScreenTable.handle[1], DisplayScreen);
  const pc::Picoseconds toDisplay = machine_.now() - start;
  start = machine_.now();
  uvra::CopyScreen(ScreenTable.handle[1], ScreenTable.handle[2]);
  const pc::Picoseconds betweenScreens = machine_.now() - start;
  EXPECT_EQ(toDisplay, 64'000ull * pc::kPsPerSecond / speed.videoBytesPerSecond);
  EXPECT_EQ(betweenScreens, 64'000ull * pc::kPsPerSecond / speed.systemBytesPerSecond);
  // At the 486's speed one copy to the display takes about one refresh.
  EXPECT_NEAR(static_cast<double>(toDisplay) / static_cast<double>(pc::refreshStart(1)), 1.0, 0.01);
}

}  // namespace
