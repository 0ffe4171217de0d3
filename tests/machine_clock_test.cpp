// The machine clock: refreshes at 70.086 Hz with no drift, scripted keys on time (and keys
// scheduled later in their order), frames handed over.
#include <vector>

#include "pc/display_timing.h"
#include "pc_fixture.h"

namespace {

TEST(MachineClockTest, RefreshesComeAt70086MillihertzWithoutDrift) {
  // 25.175 MHz / (800 x 449) = 70.0863 Hz.
  EXPECT_EQ(pc::refreshStart(1), 14'268'123'138u);
  EXPECT_EQ(pc::refreshStart(1'007), 14'368'000'000'000u);  // exactly, every 1,007 refreshes
  // A day's worth of refreshes ends within a picosecond of where the dot clock puts it.
  const uint64_t aDay = 24ull * 3'600 * 70;
  const long double exactPs = static_cast<long double>(aDay) * 359'200.0L * 1e12L / 25'175'000.0L;
  EXPECT_NEAR(static_cast<double>(static_cast<long double>(pc::refreshStart(aDay)) - exactPs), 0.0,
              1.0);
  for (uint64_t k : {0ull, 1ull, 2ull, 1'006ull, 1'007ull, 123'456'789ull}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(pc::refreshAt(pc::refreshStart(k)), k);
    if (k > 0) {
      EXPECT_EQ(pc::refreshAt(pc::refreshStart(k) - 1), k - 1);
    }
  }
}

// In the refresh scanout refresh n is handed over as the beam starts its row 0, 37 lines of 800
// dots at 25.175 MHz after the n-th retrace, with the retrace's moment as its time.
TEST(MachineClockTest, EachRefreshIsHandedOverOnceWithItsNumberAndTimeAsRowZeroStarts) {
  struct Frames final : pc::DisplayEnd {
    explicit Frames(const pc::Machine& m) : machine(m) {}
    struct Seen {
      uint64_t number;
      pc::Picoseconds time;
      pc::Picoseconds handedAt;
    };
    std::vector<Seen> seen;
    void refresh(const pc::Frame& frame) override {
      seen.push_back({frame.number, frame.time, machine.now()});
    }
    const pc::Machine& machine;
  };
  pc::Machine machine;
  Frames frames(machine);
  machine.setDisplayEnd(&frames);
  constexpr pc::Picoseconds kRowZero = 37 * 800 * pc::kPsPerSecond / 25'175'000;
  machine.advance(pc::refreshStart(3) + kRowZero - 1);
  EXPECT_EQ(frames.seen.size(), 2u);
  machine.advance(1);
  ASSERT_EQ(frames.seen.size(), 3u);
  EXPECT_EQ(frames.seen.back().handedAt, pc::refreshStart(3) + kRowZero);
  machine.advance(pc::kPsPerSecond);
  ASSERT_EQ(frames.seen.size(), 73u);  // row 0 of refreshes 1 to 73 within 1.0440 s
  for (size_t i = 0; i < frames.seen.size(); ++i) {
    EXPECT_EQ(frames.seen[i].number, i + 1);
    EXPECT_EQ(frames.seen[i].time, pc::refreshStart(i + 1));
  }
}

TEST(MachineClockTest, ScriptedKeysArriveWhenTheClockPassesThem) {
  pc::MachineConfig config;
  config.keys = {{30 * pc::kPsPerMillisecond, *pc::findNamedKey("b")},
                 {10 * pc::kPsPerMillisecond, *pc::findNamedKey("a")}};
  pc::Machine machine(config);
  machine.advance(10 * pc::kPsPerMillisecond - 1);
  EXPECT_TRUE(machine.keyboard().empty());
  machine.advance(1);
  ASSERT_EQ(machine.keyboard().count(), 1);
  machine.advance(20 * pc::kPsPerMillisecond);
  ASSERT_EQ(machine.keyboard().count(), 2);
  EXPECT_EQ(machine.keyboard().take().character, 'a');
  EXPECT_EQ(machine.keyboard().take().character, 'b');
}

TEST(MachineClockTest, AKeyScheduledLaterComesInTimeOrderAmongTheScriptsKeys) {
  pc::MachineConfig config;
  config.keys = {{10 * pc::kPsPerMillisecond, *pc::findNamedKey("a")},
                 {30 * pc::kPsPerMillisecond, *pc::findNamedKey("c")}};
  pc::Machine machine(config);
  machine.advance(5 * pc::kPsPerMillisecond);
  machine.scheduleKey({20 * pc::kPsPerMillisecond, *pc::findNamedKey("b")});
  machine.scheduleKey({5 * pc::kPsPerMillisecond, *pc::findNamedKey("z")});  // due already
  EXPECT_TRUE(machine.keyboard().empty());
  machine.advance(0);  // the clock moving on, even by nothing, presses what is due
  ASSERT_EQ(machine.keyboard().count(), 1);
  machine.advance(20 * pc::kPsPerMillisecond - 1);
  ASSERT_EQ(machine.keyboard().count(), 3);
  machine.advance(10 * pc::kPsPerMillisecond);
  ASSERT_EQ(machine.keyboard().count(), 4);
  for (const char c : {'z', 'a', 'b', 'c'}) EXPECT_EQ(machine.keyboard().take().character, c);
  EXPECT_EQ(machine.config().keys.size(), 4u);
}

TEST(MachineClockTest, SpeedProfilesAreTablesOfCosts) {
  struct Case {
    const char* name;
    uint64_t spinUs;
    uint64_t video;
  };
  constexpr Case kCases[] = {
      {"486", 50, 4'480'000}, {"386", 120, 2'000'000}, {"pentium", 10, 20'000'000}};
  for (const Case& c : kCases) {
    const auto profile = pc::findSpeedProfile(c.name);
    ASSERT_TRUE(profile) << c.name;
    EXPECT_EQ(profile->spinPassPs, c.spinUs * pc::kPsPerMicrosecond);
    EXPECT_EQ(profile->videoBytesPerSecond, c.video);
  }
  EXPECT_EQ(pc::defaultSpeedProfile().name, "486");
  EXPECT_FALSE(pc::findSpeedProfile("8088"));
}

}  // namespace
