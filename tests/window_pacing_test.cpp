// How the window holds the machine clock to real time: each refresh due at its own moment, no
// drift over a minute, a hiccup made good, a stall waited out.
#include "host/window_pacing.h"

#include <gtest/gtest.h>

namespace {

using Clock = host::RealTimePacer::Clock;
using std::chrono::nanoseconds;

// The host's time of refresh k, one refresh after the start at host time `start`.
nanoseconds sinceFirst(uint64_t k) {
  return nanoseconds((pc::refreshStart(k) - pc::refreshStart(1)) / 1000);
}

class RealTimePacerTest : public ::testing::Test {
 protected:
  Clock::time_point start_ = Clock::time_point(std::chrono::hours(1));
  host::RealTimePacer pacer_;
};

TEST_F(RealTimePacerTest, RefreshesAreDueAtTheirMachineTimesOverAMinuteWithoutDrift) {
  EXPECT_EQ(pacer_.dueTime(pc::refreshStart(1), start_), start_);
  const uint64_t aMinute = 70 * 60 + 6;
  for (uint64_t k = 2; k <= aMinute; ++k) {
    // The host wakes a little before each refresh is due.
    const Clock::time_point now = start_ + sinceFirst(k) - std::chrono::milliseconds(3);
    const Clock::time_point due = pacer_.dueTime(pc::refreshStart(k), now);
    ASSERT_LE(std::chrono::abs(due - (start_ + sinceFirst(k))), nanoseconds(1)) << k;
  }
  // 4,206 refreshes at 70.086 Hz are 60.012 seconds.
  EXPECT_NEAR(std::chrono::duration<double>(sinceFirst(aMinute)).count(), 60.0, 0.02);
}

TEST_F(RealTimePacerTest, AHostLateByLessThanTwoRefreshesCatchesUp) {
  (void)pacer_.dueTime(pc::refreshStart(1), start_);
  const Clock::time_point late = start_ + sinceFirst(2) + std::chrono::milliseconds(20);
  EXPECT_EQ(pacer_.dueTime(pc::refreshStart(2), late), start_ + sinceFirst(2));
  // The refresh after is due where it always was.
  EXPECT_EQ(pacer_.dueTime(pc::refreshStart(3), late), start_ + sinceFirst(3));
}

TEST_F(RealTimePacerTest, AStalledHostMakesTheMachineClockWaitRatherThanRace) {
  (void)pacer_.dueTime(pc::refreshStart(1), start_);
  const Clock::time_point stalled = start_ + std::chrono::seconds(2);
  EXPECT_EQ(pacer_.dueTime(pc::refreshStart(2), stalled), stalled);
  // From there on the refreshes come one refresh apart again, not all at once.
  const Clock::time_point due3 = pacer_.dueTime(pc::refreshStart(3), stalled);
  EXPECT_EQ(due3 - stalled, sinceFirst(3) - sinceFirst(2));
}

}  // namespace
