// Holding the machine clock to a host's clock in milliseconds: no drift, and a stall is not made
// good by racing.
#include <gtest/gtest.h>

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
