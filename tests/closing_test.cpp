#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "palette_writes.h"
#include "pc/display_end.h"
#include "transitions/closing.h"
#include "video/adapter.h"
#include "video/screens.h"

namespace {

using testing_pc::PaletteTest;
using uvra::Palette;
using uvra::Screen;

constexpr uint8_t kColour = 7;  // not 0, so that the fill is seen on a zero-filled screen

// How often SpinDelay is called with n.
struct Spins {
  uint16_t n;
  int calls;
};

struct Case {
  uint8_t kind;
  int setPalettes;
  int waitRetraces;
  std::array<Spins, 2> spins;  // calls 0 where a kind spins with one count only
};

constexpr Case kCases[] = {
    {1, 0, 0, {{{150, 160}, {0, 0}}}},  {2, 0, 0, {{{150, 100}, {0, 0}}}},
    {3, 33, 32, {{{10, 32}, {0, 0}}}},  {4, 98, 32, {{{0, 32}, {20, 64}}}},
    {5, 98, 32, {{{0, 32}, {20, 64}}}},
};

class CloseScreenTest : public PaletteTest {
 protected:
  // Some picture on screen and a palette on display that a closing has to bring back.
  void setTheStage(Screen screen) {
    uint8_t* bytes = uvra::ScreenBytes(screen);
    for (uint16_t i = 0; i < uvra::kScreenBytes; ++i) bytes[i] = static_cast<uint8_t>(i % 251);
    uvra::SetPalette(scatteredPalette());
    forgetEvents();
  }

  [[nodiscard]] static bool allOf(Screen screen, uint8_t colour) {
    const uint8_t* bytes = uvra::ScreenBytes(screen);
    return std::all_of(bytes, bytes + uvra::kScreenBytes, [&](uint8_t b) { return b == colour; });
  }

  [[nodiscard]] std::map<int64_t, int> spinCounts() const {
    std::map<int64_t, int> counts;
    for (const auto& r : observer_.events) {
      if (r.op == "SpinDelay") ++counts[r.event.field("n")];
    }
    return counts;
  }

  // The display 31/32 of the way from palette to black, as the last pass of a fade leaves it.
  [[nodiscard]] static Palette nearlyBlack(const Palette& palette) {
    Palette out;
    for (size_t i = 0; i < out.size(); ++i) {
      out[i] = static_cast<uint8_t>(palette[i] <= 16 ? 0 : palette[i] <= 48 ? 1 : 2);
    }
    return out;
  }
};

TEST_F(CloseScreenTest, EveryKindEndsFilledWithThePaletteAsItWas) {
  for (const Case& c : kCases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    setTheStage(uvra::DisplayScreen);

    uvra::CloseScreen(uvra::DisplayScreen, kColour, c.kind);

    EXPECT_TRUE(allOf(uvra::DisplayScreen, kColour));
    EXPECT_EQ(dac(), scatteredPalette());
    EXPECT_EQ(uvra::WorkPalette, Palette{});
    EXPECT_EQ(observer_.count("SetPalette"), c.setPalettes);
    EXPECT_EQ(observer_.count("WaitRetrace"), c.waitRetraces);
    std::map<int64_t, int> expectedSpins;
    for (const Spins& s : c.spins) {
      if (s.calls > 0) expectedSpins[s.n] = s.calls;
    }
    EXPECT_EQ(spinCounts(), expectedSpins);
  }
}

// The palette kinds clear the screen while the display is dark, after the last fading write and
// before the one that puts the palette back.
TEST_F(CloseScreenTest, PaletteKindsClearInTheDarkThenRestore) {
  Palette white;
  white.fill(63);
  Palette negative;
  for (size_t i = 0; i < negative.size(); ++i) {
    negative[i] = static_cast<uint8_t>(63 - scatteredPalette()[i]);
  }
  struct DarkCase {
    uint8_t kind;
    const Palette* passedThrough;  // shown exactly by write 33; none for a fade to black
  };
  const DarkCase kDarkCases[] = {{3, nullptr}, {4, &white}, {5, &negative}};

  for (const DarkCase& c : kDarkCases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    setTheStage(uvra::DisplayScreen);

    uvra::CloseScreen(uvra::DisplayScreen, kColour, c.kind);

    const std::vector<std::string> tail{"SetPalette", "ClearScreen", "SetPalette"};
    const auto ops = observer_.ops({"Refresh", "SpinDelay", "WaitRetrace"});
    ASSERT_GE(ops.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), ops.end() - 3));
    EXPECT_EQ(observer_.count("ClearScreen"), 1);
    EXPECT_EQ(ops.front(), "GetPalette");

    const auto& w = writes();
    EXPECT_EQ(w.front(), scatteredPalette());  // pass 0 of the fade
    if (c.passedThrough == nullptr) {
      EXPECT_EQ(w[31], nearlyBlack(scatteredPalette()));
    } else {
      EXPECT_EQ(w[32], *c.passedThrough);
      EXPECT_EQ(w[96], Palette{});
    }
    EXPECT_EQ(w.back(), scatteredPalette());
  }
}

// The refresh scanout takes each refresh as the beam starts row 0, 37 lines after the retrace:
// through white, every fade pass, written in the blanking right after the wait for the retrace,
// shows whole in the refresh it was written in, and the darkening's first refreshes, whose row 0
// falls between two of its unsynchronised writes, are one grey all over.
TEST_F(CloseScreenTest, ThroughWhiteEachFadePassShowsWholeInItsOwnRefresh) {
  // Palette writes and refreshes in the order they happen, each with the clock.
  struct Log final : pc::DisplayEnd {
    struct Entry {
      bool write;
      pc::Picoseconds clock;
      uint64_t number;               // a refresh's
      pc::Picoseconds start;         // a refresh's retrace
      std::vector<uint8_t> colours;  // a refresh's: the colour of each pixel, its DAC entry's red
      Palette dac;
    };
    explicit Log(const pc::Machine& m) : machine(m) {}
    void refresh(const pc::Frame& frame) override {
      Entry& e =
          entries.emplace_back(Entry{false, machine.now(), frame.number, frame.time, {}, {}});
      std::copy(frame.dac.begin(), frame.dac.end(), e.dac.begin());
      for (const uint8_t pixel : frame.pixels) e.colours.push_back(frame.dac[3 * pixel]);
    }
    const pc::Machine& machine;
    std::vector<Entry> entries;
  } log(machine_);
  struct Writes final : pc::Observer {
    explicit Writes(Log& l) : log(l) {}
    [[nodiscard]] bool wantsDetail() const override { return true; }
    void onEvent(uint64_t, const pc::Event& event) override {
      if (event.op != "SetPalette") return;
      Log::Entry& e = log.entries.emplace_back(Log::Entry{true, log.machine.now(), 0, 0, {}, {}});
      std::copy_n(event.palette, e.dac.size(), e.dac.begin());
    }
    Log& log;
  } writes(log);
  uvra::SetGraphicsMode();
  setTheStage(uvra::DisplayScreen);
  machine_.setDisplayEnd(&log);
  machine_.setObserver(&writes);

  uvra::CloseScreen(uvra::DisplayScreen, kColour, 4);

  int write = 0;
  uint64_t lastFadeRefresh = 0;
  int uniform = 0;
  for (size_t i = 0; i < log.entries.size(); ++i) {
    const Log::Entry& e = log.entries[i];
    if (!e.write) {
      // Taken once row 0's moment has come, 37 lines of 800 dots at 25.175 MHz after the retrace
      // (at the end of the step that passed it), within the refresh.
      EXPECT_GE(e.clock - e.start, 37 * 800 * pc::kPsPerSecond / 25'175'000) << e.number;
      EXPECT_EQ(pc::refreshAt(e.clock), e.number);
      const bool oneGrey = std::all_of(e.colours.begin(), e.colours.end(),
                                       [&](uint8_t c) { return c == e.colours.front(); });
      if (lastFadeRefresh != 0 && e.number > lastFadeRefresh && e.number <= lastFadeRefresh + 4) {
        EXPECT_TRUE(oneGrey) << "refresh " << e.number << " of the darkening";
        uniform += oneGrey;
      }
      continue;
    }
    ++write;
    if (write > 31) continue;  // the last pass's refresh also catches the darkening's first write
    SCOPED_TRACE(testing::Message() << "fade pass " << write - 1);
    const auto next = std::find_if(log.entries.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                   log.entries.end(), [](const Log::Entry& f) { return !f.write; });
    ASSERT_NE(next, log.entries.end());
    EXPECT_EQ(next->number, pc::refreshAt(e.clock));  // the refresh it was written in
    EXPECT_EQ(next->dac, e.dac);                      // whole
    lastFadeRefresh = next->number + 1;
  }
  EXPECT_EQ(write, 98);
  EXPECT_EQ(uniform, 4);
}

// Kinds 1 and 2 fill two lines a pass, one from each edge, and spin after each pass.
TEST_F(CloseScreenTest, FillKindsMeetFromBothEdges) {
  struct FillCase {
    uint8_t kind;
    const char* fill;
    const char* line;
    int passes;
    std::array<int64_t, 2> firstPass;
    std::array<int64_t, 2> lastPass;
  };
  constexpr FillCase kFillCases[] = {
      {1, "FillColumn", "column", 160, {0, 319}, {318, 1}},
      {2, "FillRow", "row", 100, {0, 199}, {198, 1}},
  };
  for (const FillCase& c : kFillCases) {
    SCOPED_TRACE(c.fill);
    setTheStage(uvra::DisplayScreen);

    uvra::CloseScreen(uvra::DisplayScreen, kColour, c.kind);

    std::vector<std::string> expected;
    for (int i = 0; i < c.passes; ++i)
      expected.insert(expected.end(), {c.fill, c.fill, "SpinDelay"});
    EXPECT_EQ(observer_.ops({"Refresh"}), expected);
    std::vector<int64_t> lines;
    for (const auto& r : observer_.events) {
      if (r.op == c.fill) {
        EXPECT_EQ(r.event.field("colour"), kColour);
        lines.push_back(r.event.field(c.line));
      }
    }
    ASSERT_EQ(lines.size(), static_cast<size_t>(2 * c.passes));
    EXPECT_EQ(lines[0], c.firstPass[0]);
    EXPECT_EQ(lines[1], c.firstPass[1]);
    EXPECT_EQ(lines[lines.size() - 2], c.lastPass[0]);
    EXPECT_EQ(lines.back(), c.lastPass[1]);
  }
}

// The palette kinds fade the display whatever screen they are given, but fill only that screen.
TEST_F(CloseScreenTest, PaletteKindsOnAnotherScreenFillOnlyIt) {
  uvra::AllocateScreens(1);
  const Screen other = uvra::ScreenTable.handle[1];
  for (const Case& c : kCases) {
    if (c.kind < 3) continue;
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    setTheStage(uvra::DisplayScreen);
    const std::vector<uint8_t> display(uvra::ScreenBytes(uvra::DisplayScreen),
                                       uvra::ScreenBytes(uvra::DisplayScreen) + uvra::kScreenBytes);
    uvra::ClearScreen(other, 0);
    forgetEvents();

    uvra::CloseScreen(other, kColour, c.kind);

    EXPECT_TRUE(allOf(other, kColour));
    EXPECT_TRUE(std::equal(display.begin(), display.end(), uvra::ScreenBytes(uvra::DisplayScreen)));
    EXPECT_EQ(observer_.count("SetPalette"), c.setPalettes);
    EXPECT_NE(writes()[31], scatteredPalette());
    EXPECT_EQ(dac(), scatteredPalette());
    EXPECT_EQ(uvra::WorkPalette, Palette{});
  }
}

// Kinds 4 and 5 leave the WorkPalette all zero, which is what makes a later kind 3 fade to black.
TEST_F(CloseScreenTest, FadeToBlackAfterAFadeThroughStillGoesBlack) {
  for (const uint8_t first : {uint8_t{4}, uint8_t{5}}) {
    SCOPED_TRACE("kind 3 after kind " + std::to_string(first));
    setTheStage(uvra::DisplayScreen);
    uvra::CloseScreen(uvra::DisplayScreen, kColour, first);
    forgetEvents();

    uvra::CloseScreen(uvra::DisplayScreen, kColour, 3);

    ASSERT_EQ(writes().size(), 33u);
    EXPECT_EQ(writes()[31], nearlyBlack(scatteredPalette()));
    EXPECT_EQ(dac(), scatteredPalette());
  }
}

TEST_F(CloseScreenTest, OtherKindsDoNothingAtAll) {
  setTheStage(uvra::DisplayScreen);
  const std::vector<uint8_t> display(uvra::ScreenBytes(uvra::DisplayScreen),
                                     uvra::ScreenBytes(uvra::DisplayScreen) + uvra::kScreenBytes);
  const auto clockBefore = machine_.now();
  for (int kind = 0; kind <= 255; ++kind) {
    if (kind >= 1 && kind <= 5) continue;
    SCOPED_TRACE("kind " + std::to_string(kind));
    uvra::CloseScreen(uvra::DisplayScreen, kColour, static_cast<uint8_t>(kind));
    ASSERT_TRUE(observer_.events.empty());
  }
  EXPECT_EQ(machine_.now(), clockBefore);
  EXPECT_TRUE(std::equal(display.begin(), display.end(), uvra::ScreenBytes(uvra::DisplayScreen)));
  EXPECT_EQ(dac(), scatteredPalette());
  EXPECT_EQ(uvra::WorkPalette, Palette{});
}

}  // namespace
