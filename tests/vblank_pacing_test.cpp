// The window's pacing against a simulated display: on a display's vblanks the machine clock stays
// on real time whatever the display's rate, each refresh is presented at the first vblank after it
// is due, refreshes are skipped only on a display slower than the machine's 70.086 Hz, and what
// each vblank shows is what the display sampler answers, as a headless show's simulated display
// tells it.
#include "host/window/vblank_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"
#include "scratch.h"
#include "trace_reader.h"

namespace {

using testing_trace::TraceLine;
using testing_trace::weightsOf;

// Refresh k as the PC hands it over; what it shows doesn't matter to the pacing.
pc::Frame refreshNumber(uint64_t k) {
  return {k, pc::refreshStart(k), pc::VideoMode::Graphics320, pc::kBlankPixels, pc::kBlankDac};
}

constexpr double kRefreshMs = 14.268123138;  // pc::refreshStart(1), in milliseconds

// A display whose vblanks come every periodMs from phaseMs on, and a host clock (from 1,000 ms)
// that moves only when the window sleeps, presents, or the machine works. The first present,
// which learns when vblanks come, meets one before the second refresh is due.
class SimulatedDisplay final : public host::PresentTarget {
 public:
  SimulatedDisplay(double periodMs, double phaseMs) : periodMs_(periodMs), phaseMs_(phaseMs) {}

  double nowMs() override { return nowMs_; }
  void sleepUntilMs(double ms) override { nowMs_ = std::max(nowMs_, ms); }
  void present(const host::Sample& sample, const host::DisplaySampler&) override {
    if (periodMs_ > 0) {
      nowMs_ = phaseMs_ + std::ceil((nowMs_ - phaseMs_) / periodMs_ + 1e-9) * periodMs_;
    }
    Shown s{sample.refresh, nowMs_, {}};
    for (const host::Share& share : sample.shares) {
      s.weights.emplace_back(share.refresh, sample.weight(share));
    }
    shown.push_back(std::move(s));
  }
  void work(double ms) { nowMs_ += ms; }

  struct Shown {
    uint64_t refresh;
    double atMs;
    std::vector<std::pair<uint64_t, double>> weights;  // in a blend, each refresh's
  };
  std::vector<Shown> shown;

 private:
  double periodMs_;
  double phaseMs_;
  double nowMs_ = 1'000.0;
};

TEST(VblankPacingTest, AMinuteOnAnyDisplayKeepsTheMachineClockOnRealTime) {
  struct Case {
    double displayHz;  // 0: presents wait for no vblank, each refresh at its own moment
    double workMs;     // what the machine takes to reach the next refresh
    uint64_t skipped;  // over the minute's 4,205 refreshes
  };
  // Below 70.086 Hz some refreshes meet no vblank: 10.086 a second at 60 Hz, 20.086 at 50.
  constexpr Case kCases[] = {
      {0, 1.0, 0},  {50, 1.0, 1'205}, {59, 0.0, 665}, {60, 1.0, 605},
      {75, 1.0, 0}, {120, 1.0, 0},    {144, 1.0, 0},  {240, 0.0, 0},
  };
  constexpr uint64_t kMinute = 4'205;  // refreshes in a minute, at 70.086 Hz
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.displayHz << " Hz, " << c.workMs << " ms of work");
    const double periodMs = c.displayHz > 0 ? 1'000.0 / c.displayHz : 0.0;
    SimulatedDisplay display(periodMs, 3.7);
    host::VblankPacing pacing(display, periodMs);
    for (uint64_t k = 1; k <= kMinute; ++k) {
      pacing.refresh(refreshNumber(k));
      display.work(c.workMs);
    }
    const host::PresentFigures& figures = pacing.figures();
    EXPECT_LE(figures.worstDriftMs, 2.0);
    EXPECT_EQ(figures.late, 0u);
    EXPECT_NEAR(static_cast<double>(figures.skipped), static_cast<double>(c.skipped), 2.0);
    // Each refresh presented is shown no earlier than it is due, and within one vblank (or at
    // once) after; and none is shown twice out of order.
    uint64_t last = 0;
    for (const SimulatedDisplay::Shown& s : display.shown) {
      ASSERT_GE(s.refresh, last);
      if (s.refresh == last) continue;
      last = s.refresh;
      const double dueMs = 1'000.0 + static_cast<double>(s.refresh - 1) * kRefreshMs;
      ASSERT_GE(s.atMs, dueMs - 1e-6) << "refresh " << s.refresh;
      ASSERT_LT(s.atMs, dueMs + std::max(periodMs, 1e-3)) << "refresh " << s.refresh;
    }
  }
}

TEST(VblankPacingTest, AFasterDisplayHoldsEachRefreshForWholeVblanksAndSkipsNone) {
  struct Case {
    double displayHz;
    uint64_t fewest;  // vblanks each refresh is held for
    uint64_t most;
  };
  constexpr Case kCases[] = {{75, 1, 2}, {120, 1, 2}, {144, 2, 3}, {240, 3, 4}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.displayHz);
    SimulatedDisplay display(1'000.0 / c.displayHz, 0.25);
    host::VblankPacing pacing(display, 1'000.0 / c.displayHz);
    for (uint64_t k = 1; k <= 700; ++k) pacing.refresh(refreshNumber(k));
    std::vector<uint64_t> held(701, 0);
    for (const SimulatedDisplay::Shown& s : display.shown) ++held[s.refresh];
    // The last refresh is still on the screen; every one before it was held whole vblanks.
    for (uint64_t k = 1; k < 700; ++k) {
      ASSERT_GE(held[k], c.fewest) << "refresh " << k;
      ASSERT_LE(held[k], c.most) << "refresh " << k;
    }
  }
}

TEST(VblankPacingTest, AWindowThatCantBeSeenPresentsNothingAndSkipsNothing) {
  SimulatedDisplay display(1'000.0 / 60, 2.0);
  host::VblankPacing pacing(display, 1'000.0 / 60);
  for (uint64_t k = 1; k <= 700; ++k) pacing.refresh(refreshNumber(k), k <= 100 || k > 600);
  for (const SimulatedDisplay::Shown& s : display.shown) {
    ASSERT_FALSE(s.refresh > 100 && s.refresh < 600) << "refresh " << s.refresh;
  }
  // Skipped only while seen: about 10 in 70 of the 200 refreshes shown.
  EXPECT_NEAR(static_cast<double>(pacing.figures().skipped), 200.0 * 10.086 / 70.086, 3.0);
  EXPECT_LE(pacing.figures().worstDriftMs, 2.0);
}

TEST(VblankPacingTest, TheWindowShowsAtEachVblankWhatTheSimulatedDisplayShows) {
  struct Case {
    const char* hz;
    bool blend;
  };
  constexpr Case kCases[] = {{"50", false},  {"60", false}, {"75", false},
                             {"144", false}, {"50", true},  {"60", true}};
  const scratch::Folder folder;
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz" << (c.blend ? ", blended" : ""));
    const std::string trace = (folder / "t.jsonl").string();
    std::vector<std::string> arguments{
        "--headless", "--seed", "7", "--key", "3000", "--trace", trace, "--display-hz", c.hz};
    if (c.blend) arguments.emplace_back("--frame-blend");
    const auto run = testing_run::runUvra(arguments, UVRA_BUILD_DIR);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<uint64_t> refreshes;
    std::vector<TraceLine> presents;
    for (const TraceLine& line : testing_trace::readTrace(trace)) {
      if (line.op == "Refresh") refreshes.push_back(static_cast<uint64_t>(*line.number("n")));
      if (line.op == "Present") presents.push_back(line);
    }
    ASSERT_GT(presents.size(), 100u);

    // The same refreshes to the window, on a display whose vblanks fall where the simulated
    // display's do: the first refresh is due at 1,000 ms, and so is vblank 0.
    const double hz = std::stod(c.hz);
    SimulatedDisplay display(1'000.0 / hz, 1'000.0);
    host::VblankPacing pacing(display, 1'000.0 / hz,
                              c.blend ? host::Sampling::Blend : host::Sampling::Latest);
    for (const uint64_t n : refreshes) pacing.refresh(refreshNumber(n));

    // The first present learns when the vblanks come; from the next on, each vblank is told.
    const double originMs =
        1'000.0 - static_cast<double>(pc::refreshStart(refreshes.front())) / 1e9;
    ASSERT_GT(display.shown.size(), presents.size() - 3);
    size_t expected = 0;
    for (size_t i = 1; i < display.shown.size(); ++i) {
      const SimulatedDisplay::Shown& s = display.shown[i];
      const auto vblank = static_cast<size_t>(std::llround((s.atMs - 1'000.0) * hz / 1'000.0));
      if (expected != 0) {
        ASSERT_EQ(vblank, expected) << "no vblank left out or told twice";
      }
      expected = vblank + 1;
      if (vblank >= presents.size()) break;  // the show ended before the simulated display did
      const TraceLine& present = presents[vblank];
      SCOPED_TRACE(present.line);
      EXPECT_NEAR(static_cast<double>(present.t), (s.atMs - originMs) * 1'000.0, 1.0);
      ASSERT_EQ(static_cast<uint64_t>(*present.number("refresh")), s.refresh);
      const auto weights = weightsOf(present);
      ASSERT_EQ(weights.size(), s.weights.size());
      for (size_t k = 0; k < weights.size(); ++k) {
        EXPECT_EQ(static_cast<uint64_t>(weights[k].first), s.weights[k].first);
        EXPECT_NEAR(weights[k].second, s.weights[k].second, 1e-6);
      }
    }
    EXPECT_GE(expected, presents.size() - 1);
  }
}

}  // namespace

// A pause, a seek on and a seek back each leave the machine clock at another moment of real time:
// after rebase the next refresh is shown at once, the ones after at their pace, the refresh shown
// is the one handed over (numbered afresh after a seek back), and the drift leaves out the jump.
TEST(VblankPacingTest, AfterAPauseOrASeekTheNextRefreshIsShownAtOnce) {
  struct Jump {
    const char* what;
    double heldMs;  // real time that passes with no refresh
    uint64_t to;    // the refresh the machine hands over next
  };
  constexpr Jump kJumps[] = {
      {"a pause of three seconds", 3'000, 11},
      {"a seek 5 s on", 0, 10 + 350},
      {"a seek back to the start", 0, 1},
  };
  for (const double displayHz : {0.0, 60.0}) {
    for (const Jump& jump : kJumps) {
      SCOPED_TRACE(testing::Message() << jump.what << ", " << displayHz << " Hz");
      SimulatedDisplay display(displayHz > 0 ? 1'000.0 / displayHz : 0.0, 0.5);
      host::VblankPacing pacing(display, displayHz > 0 ? 1'000.0 / displayHz : 0.0);
      for (uint64_t k = 1; k <= 10; ++k) pacing.refresh(refreshNumber(k));
      const double driftMs = pacing.figures().driftMs;
      display.work(jump.heldMs);
      pacing.rebase();
      const double jumpedAtMs = display.nowMs();
      const size_t before = display.shown.size();
      for (uint64_t k = jump.to; k < jump.to + 3; ++k) pacing.refresh(refreshNumber(k));
      ASSERT_GT(display.shown.size(), before);
      const SimulatedDisplay::Shown& first = display.shown[before];
      const SimulatedDisplay::Shown& last = display.shown.back();
      // At once: the refresh handed over, or on a display slower than the machine the next one,
      // within a vblank; the rest at the machine's pace.
      const double vblankMs = displayHz > 0 ? 1'000.0 / displayHz : 0.0;
      if (displayHz > 0) {
        EXPECT_GE(first.refresh, jump.to);
        EXPECT_LE(first.refresh, jump.to + 1);
      } else {
        EXPECT_EQ(first.refresh, jump.to);
      }
      EXPECT_LE(first.atMs - jumpedAtMs,
                static_cast<double>(first.refresh - jump.to) * kRefreshMs + vblankMs + 1e-6);
      EXPECT_GE(last.refresh, jump.to + 1);
      EXPECT_LE(last.refresh, jump.to + 2);
      EXPECT_NEAR(last.atMs - jumpedAtMs, static_cast<double>(last.refresh - jump.to) * kRefreshMs,
                  vblankMs + 1e-6);
      EXPECT_NEAR(pacing.figures().driftMs, driftMs, vblankMs + 1e-6);
    }
  }
}
