// Holding the machine clock to a host's clock in milliseconds: no drift, and a stall is not made
// good by racing.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/shared/refresh_pacing.h"

namespace {

constexpr double kRefreshMs = 14.268123138;  // pc::refreshStart(1), in milliseconds
constexpr double kBrowserLagMs = 250.0;      // what the page allows

TEST(RefreshPacingTest, RefreshesAreDueAtTheirMachineTimeFromTheFirstOnWithoutDrift) {
  host::RefreshPacer pacer(kBrowserLagMs);
  EXPECT_DOUBLE_EQ(pacer.dueMs(pc::refreshStart(1), 1'000.0), 1'000.0);
  // However early or late (within the lag allowed) the host asks, the due times stay put.
  struct Case {
    uint64_t refresh;
    double askedAtMs;
  };
  constexpr Case kCases[] = {{2, 1'000.5}, {3, 1'040.0}, {4, 1'020.0}, {5, 1'070.0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.refresh);
    EXPECT_NEAR(pacer.dueMs(pc::refreshStart(c.refresh), c.askedAtMs),
                1'000.0 + static_cast<double>(c.refresh - 1) * kRefreshMs, 1e-6);
  }
  // A day of refreshes later, still on the machine clock's own time to the microsecond.
  const uint64_t aDay = 24ull * 3'600 * 70;
  const double dayMs = static_cast<double>(pc::refreshStart(aDay)) / 1e9;
  EXPECT_NEAR(pacer.dueMs(pc::refreshStart(aDay), 1'000.0 + dayMs - kRefreshMs),
              1'000.0 + dayMs - kRefreshMs, 1e-3);
}

TEST(RefreshPacingTest, AHostLateBeyondAQuarterSecondStopsTheClockForTheTimeLost) {
  host::RefreshPacer pacer(kBrowserLagMs);
  (void)pacer.dueMs(pc::refreshStart(1), 0.0);
  // Late by just under the most allowed: shown at once, the origin stays.
  const double late = pacer.dueMs(pc::refreshStart(2), kRefreshMs + kBrowserLagMs - 1.0);
  EXPECT_NEAR(late, kRefreshMs, 1e-6);
  // Half a second late (a hidden page, a stall): due now, and the next refresh one refresh on.
  const double stalledAt = 2 * kRefreshMs + 500.0;
  EXPECT_DOUBLE_EQ(pacer.dueMs(pc::refreshStart(3), stalledAt), stalledAt);
  EXPECT_NEAR(pacer.dueMs(pc::refreshStart(4), stalledAt), stalledAt + kRefreshMs, 1e-6);
}

}  // namespace

namespace {

// The window's pacer allows two refreshes of lag: a hiccup is made good, a stall waited out.
TEST(RefreshPacingTest, TheWindowsPacerMakesGoodTwoRefreshesAndWaitsOutAStall) {
  host::RefreshPacer pacer(2 * kRefreshMs);
  const double start = 3'600'000.0;  // an hour into the host's clock
  (void)pacer.dueMs(pc::refreshStart(1), start);
  // Twenty milliseconds late: shown at once, and the refresh after is due where it always was.
  EXPECT_NEAR(pacer.dueMs(pc::refreshStart(2), start + kRefreshMs + 20.0), start + kRefreshMs,
              1e-6);
  EXPECT_NEAR(pacer.dueMs(pc::refreshStart(3), start + kRefreshMs + 20.0), start + 2 * kRefreshMs,
              1e-6);
  // Two seconds stalled: due now, then one refresh apart again, not all at once.
  const double stalled = start + 2'000.0;
  EXPECT_DOUBLE_EQ(pacer.dueMs(pc::refreshStart(4), stalled), stalled);
  EXPECT_NEAR(pacer.dueMs(pc::refreshStart(5), stalled), stalled + kRefreshMs, 1e-6);
}

// A host's time read back as machine time: the inverse of when refreshes are due, from the origin
// in force, so that a vblank seen on the host's clock falls among the refreshes where it should.
TEST(RefreshPacingTest, AHostTimeStandsForTheMachineTimeDueThen) {
  host::RefreshPacer pacer(2 * kRefreshMs);
  EXPECT_EQ(pacer.machineTimeAt(5'000.0), 0u);  // no origin yet
  const double start = 3'600'000.0;
  (void)pacer.dueMs(pc::refreshStart(1), start);
  struct Case {
    double sinceStartMs;
    pc::Picoseconds machine;
  };
  constexpr Case kCases[] = {
      {0.0, pc::refreshStart(1)},
      {kRefreshMs * 9, pc::refreshStart(10)},
      {2.5, pc::refreshStart(1) + 2'500'000'000},
      {-1'000'000.0, 0},  // before machine time 0
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.sinceStartMs);
    EXPECT_NEAR(static_cast<double>(pacer.machineTimeAt(start + c.sinceStartMs)),
                static_cast<double>(c.machine), 1'000.0);  // within a nanosecond
  }
  // After a stall the machine clock waited: the same host time stands for an earlier moment.
  const double stalled = start + 2'000.0;
  (void)pacer.dueMs(pc::refreshStart(3), stalled);
  EXPECT_NEAR(static_cast<double>(pacer.machineTimeAt(stalled + kRefreshMs)),
              static_cast<double>(pc::refreshStart(4)), 1'000.0);
}

}  // namespace

namespace {

// A host starved in every way a busy machine starves it: the machine clock is never ahead of the
// host's, and never runs faster than it by more than the lag the pacer makes good, so that the
// time lost is waited out, not raced through.
TEST(RefreshPacingTest, AStarvedHostNeverHasTheMachineClockAheadOrRacing) {
  struct Case {
    const char* what;
    double workMs;    // what each refresh takes the host
    double hiccupMs;  // and, every tenth, this much more
    double stallMs;   // and, every 500th, this much more (a stopped process)
  };
  constexpr Case kCases[] = {
      {"an idle host", 1.0, 0.0, 0.0},        {"a host slower than the machine", 20.0, 0.0, 0.0},
      {"a host far slower", 100.0, 0.0, 0.0}, {"hiccups within the lag", 1.0, 25.0, 0.0},
      {"hiccups beyond it", 1.0, 40.0, 0.0},  {"a process stopped for seconds", 1.0, 0.0, 3'000.0},
      {"all at once", 15.0, 40.0, 3'000.0},
  };
  for (const double lagMs : {2 * kRefreshMs, kBrowserLagMs}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << lagMs << " ms of lag made good");
      host::RefreshPacer pacer(lagMs);
      double nowMs = 50'000.0;
      // The machine's lead over the host at each refresh shown: never above the first's, and never
      // above the least before it by more than the lag.
      double firstLeadMs = 0;
      double leastLeadMs = 0;
      double leadMs = 0;
      for (uint64_t k = 1; k <= 2'000; ++k) {
        const pc::Picoseconds start = pc::refreshStart(k);
        nowMs = std::max(nowMs, pacer.dueMs(start, nowMs));  // waits until it is due
        leadMs = static_cast<double>(start) / 1e9 - nowMs;
        if (k == 1) firstLeadMs = leastLeadMs = leadMs;
        ASSERT_LE(leadMs, firstLeadMs + 1e-6) << "refresh " << k << " ahead of the host";
        ASSERT_LE(leadMs, leastLeadMs + lagMs + 1e-6) << "refresh " << k << " raced";
        leastLeadMs = std::min(leastLeadMs, leadMs);
        nowMs += c.workMs + (k % 10 == 0 ? c.hiccupMs : 0.0) + (k % 500 == 0 ? c.stallMs : 0.0);
      }
      // The three stalls are the machine's too: at the end it is behind by all of them (less the
      // refresh each came in), not caught up.
      if (c.stallMs > 0) {
        EXPECT_GE(firstLeadMs - leadMs, 3 * (c.stallMs - kRefreshMs));
      }
    }
  }
}

}  // namespace
