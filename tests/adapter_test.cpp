// The display adapter as the program drives it, and the VGA's ports underneath.
#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/hardware.h"
#include "pc_fixture.h"
#include "video/adapter.h"
#include "video/screens.h"

namespace {

using AdapterTest = testing_pc::PcTest;

// Each component stays in 0 to 63, so the six-bit DAC can give it back unchanged. Neighbouring
// components differ by 37 or 38 modulo 64, so a swapped or shifted one shows: entry 1 is 48, 21,
// 58.
uvra::Palette rampPalette() {
  uvra::Palette p{};
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i * 37 + i / 3) % 64);
  return p;
}

TEST_F(AdapterTest, GraphicsModeClearsTheDisplayAndLoadsABlackEntryZero) {
  // Filled with 9 first, so that the zeros found later must come from the mode set.
  std::memset(uvra::ScreenBytes(uvra::DisplayScreen), 9, uvra::kScreenBytes);
  uvra::SetGraphicsMode();
  EXPECT_EQ(machine_.vga().mode(), pc::VideoMode::Graphics320);
  const uint8_t* bytes = uvra::ScreenBytes(uvra::DisplayScreen);
  EXPECT_TRUE(std::all_of(bytes, bytes + uvra::kScreenBytes, [](uint8_t b) { return b == 0; }));
  // The OR is 0 only if red, green and blue are all 0.
  EXPECT_EQ(machine_.vga().dac()[0] | machine_.vga().dac()[1] | machine_.vga().dac()[2], 0);
  EXPECT_EQ(machine_.vga().dac()[15 * 3], 63);  // entry 15 is white
  uvra::SetTextMode();
  EXPECT_EQ(machine_.vga().mode(), pc::VideoMode::Text80x25);
}

TEST_F(AdapterTest, SetPaletteThenGetPaletteGivesThePaletteBack) {
  const uvra::Palette p = rampPalette();
  uvra::SetPalette(p);
  uvra::Palette q{};
  uvra::GetPalette(q);
  EXPECT_EQ(p, q);
}

TEST_F(AdapterTest, SetColorWritesOneEntryAndLeavesTheRest) {
  const uvra::Palette p = rampPalette();
  uvra::SetPalette(p);
  uvra::SetColor(1, 10, 20, 30);
  uvra::Palette q{};
  uvra::GetPalette(q);
  EXPECT_EQ(q[3], 10);
  EXPECT_EQ(q[4], 20);
  EXPECT_EQ(q[5], 30);
  // With entry 1 put back to the ramp's values, one comparison covers the other 255 entries.
  q[3] = p[3], q[4] = p[4], q[5] = p[5];
  EXPECT_EQ(p, q);
}

// One index write serves six data writes, which fill entry 255 and then entry 0. 0xC1 keeps 0x01
// and 0x42 keeps 0x02.
TEST_F(AdapterTest, TheDacAdvancesAfterBlueAndKeepsSixBits) {
  hw::PortOut(pc::kDacWriteIndexPort, 255);
  for (const int v : {0xC1, 0x42, 0x3F, 7, 8, 9})
    hw::PortOut(pc::kDacDataPort, static_cast<uint8_t>(v));
  const auto& dac = machine_.vga().dac();
  EXPECT_EQ(dac[255 * 3], 0x01);  // only the low six bits are kept
  EXPECT_EQ(dac[255 * 3 + 1], 0x02);
  EXPECT_EQ(dac[255 * 3 + 2], 0x3F);
  EXPECT_EQ(dac[0], 7);  // the index wrapped from 255 to 0
  EXPECT_EQ(dac[1], 8);
  EXPECT_EQ(dac[2], 9);
  // Reading advances and wraps in the same way, so one read index is enough for both entries.
  hw::PortOut(pc::kDacReadIndexPort, 255);
  std::vector<uint8_t> read;
  for (int i = 0; i < 6; ++i) read.push_back(hw::PortIn(pc::kDacDataPort));
  EXPECT_EQ(read, (std::vector<uint8_t>{1, 2, 0x3F, 7, 8, 9}));
}

TEST_F(AdapterTest, WaitRetraceReturnsAtTheStartOfTheNextRetraceNeverInTheCurrentOne) {
  const pc::Picoseconds port = machine_.config().speed.portAccessPs;
  struct Case {
    const char* when;
    pc::Picoseconds at;  // time within refresh 10
  };
  // All four moments fall within refresh 10, so each wait has to end at the start of refresh 11.
  // In the first two the retrace bit is already set, and a wait without its first loop would
  // return at once.
  const Case kCases[] = {{"at the start of a retrace", 0},
                         {"inside a retrace", 30 * pc::kPsPerMicrosecond},
                         {"just after a retrace", pc::kRetraceLengthPs + port},
                         {"late in a refresh", pc::refreshStart(1) - 5 * port}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.when);
    // A new machine for each case starts its clock afresh, since advance takes a duration and not
    // a moment.
    pc::Machine machine(quietConfig());
    pc::ScopedMachine current(machine);
    machine.advance(pc::refreshStart(10) + c.at);
    uvra::WaitRetrace();
    const pc::Picoseconds next = pc::refreshStart(11);
    EXPECT_GE(machine.now(), next);
    EXPECT_LE(machine.now(), next + 2 * port);  // the poll that saw the bit set, and its cost
  }
}

TEST_F(AdapterTest, ConsecutiveRetraceWaitsAreOneRefreshApart) {
  uvra::WaitRetrace();
  const pc::Picoseconds first = machine_.now();
  uvra::WaitRetrace();
  // Each wait may end up to two port accesses after its retrace begins, so the distance between
  // them can be off by that much either way.
  EXPECT_NEAR(static_cast<double>(machine_.now() - first), static_cast<double>(pc::refreshStart(1)),
              2.0 * static_cast<double>(machine_.config().speed.portAccessPs));
}

TEST_F(AdapterTest, SpinDelayRunsItsCountPlusOnePassesInSixteenBits) {
  struct Case {
    uint16_t n;
    uint64_t passes;
  };
  // 65,535 + 1 wraps to 0 in 16 bits, which runs the full 65,536 passes; 65,534 is the last count
  // that doesn't wrap.
  constexpr Case kCases[] = {{0, 1}, {10, 11}, {150, 151}, {65'534, 65'535}, {65'535, 65'536}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.n);
    const pc::Picoseconds start = machine_.now();
    uvra::SpinDelay(c.n);
    EXPECT_EQ(machine_.now() - start, c.passes * machine_.config().speed.spinPassPs);
  }
  EXPECT_EQ(observer_.count("SpinDelay"), 5);
}

TEST_F(AdapterTest, WritesToTheDisplayShowAtTheNextRefresh) {
  struct Frames final : pc::DisplayEnd {
    std::vector<uint8_t> firstPixel;
    void refresh(const pc::Frame& frame) override { firstPixel.push_back(frame.pixels[0]); }
  } frames;
  machine_.setDisplayEnd(&frames);
  uvra::SetGraphicsMode();
  uvra::ClearScreen(uvra::DisplayScreen, 5);
  // Refreshes are handed over as the machine's clock moves on, and the delay moves it without
  // touching the display.
  uvra::SpinDelay(1000);  // about 50 ms at the 486's speed: three refreshes
  // Must stop the test on failure, as back() needs a non-empty vector. Only the last refresh is
  // compared, because earlier ones may predate the clear.
  ASSERT_GE(frames.firstPixel.size(), 3u);
  EXPECT_EQ(frames.firstPixel.back(), 5);
}

}  // namespace
