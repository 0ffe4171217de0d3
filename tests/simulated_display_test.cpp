// A headless show against a simulated display, read back from the Present lines of its trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"
#include "scratch.h"
#include "trace_reader.h"

namespace {

using testing_trace::TraceLine;
using testing_trace::weightsOf;

// The refreshes' start times in microseconds, by number, and the Present lines, of one show.
struct Shown {
  // Ordered by refresh number, so that the last entry is the last refresh and the entry for n + 1
  // gives the end of refresh n.
  std::map<int64_t, uint64_t> refreshUs;
  std::vector<TraceLine> presents;
};

// Runs one headless show with a fixed seed and key press, so that shows differ only in the options
// added at the end. A failed exit is recorded but does not stop the reading of the trace.
Shown runAgainstDisplay(const scratch::Folder& folder, const std::vector<std::string>& options) {
  const std::string trace = (folder / "t.jsonl").string();
  std::vector<std::string> arguments{"--headless", "--seed",  "7",  "--key",
                                     "3000",       "--trace", trace};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const auto run = testing_run::runUvra(arguments, UVRA_BUILD_DIR);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  Shown shown;
  for (const TraceLine& line : testing_trace::readTrace(trace)) {
    if (line.op == "Refresh") shown.refreshUs[*line.number("n")] = line.t;
    if (line.op == "Present") shown.presents.push_back(line);
  }
  return shown;
}

TEST(SimulatedDisplayTest, EachVblankShowsTheLatestRefresh) {
  struct Case {
    const char* hz;
    uint64_t fewest;  // vblanks a refresh stays on
    uint64_t most;
    uint64_t gapLow;  // refreshes between two left out, when some are
    uint64_t gapHigh;
  };
  // The figures follow from refreshes at about 70 Hz. At 60 Hz some 10 of every 70 are left out,
  // one in 7; at 50 Hz some 20 of 70, one in 3.5, so the gaps are 3 or 4. At 144 Hz each stays for
  // two vblanks or three.
  constexpr Case kCases[] = {{"144", 2, 3, 0, 0}, {"60", 0, 1, 6, 7}, {"50", 0, 1, 3, 4}};
  const scratch::Folder folder;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.hz);
    const Shown shown = runAgainstDisplay(folder, {"--display-hz", c.hz});
    ASSERT_GT(shown.refreshUs.size(), 100u);
    std::map<int64_t, uint64_t> counts;
    // Every refresh starts at zero, so that one no vblank shows is still in the map and counts as
    // left out.
    for (const auto& [n, t] : shown.refreshUs) counts[n] = 0;
    for (size_t k = 0; k < shown.presents.size(); ++k) {
      const TraceLine& present = shown.presents[k];
      ASSERT_EQ(present.number("vblank"), static_cast<int64_t>(k));
      const int64_t n = *present.number("refresh");
      ASSERT_TRUE(shown.refreshUs.contains(n));
      // The latest refresh that started at or before the vblank.
      EXPECT_LE(shown.refreshUs.at(n), present.t);
      // The last refresh in the trace has no successor to bound it.
      if (shown.refreshUs.contains(n + 1)) {
        EXPECT_GT(shown.refreshUs.at(n + 1), present.t);
      }
      ++counts[n];
    }
    counts.erase(std::prev(counts.end()));  // the last refresh is cut short by the end
    std::vector<int64_t> leftOut;
    for (const auto& [n, count] : counts) {
      EXPECT_GE(count, c.fewest) << "refresh " << n;
      EXPECT_LE(count, c.most) << "refresh " << n;
      if (count == 0) leftOut.push_back(n);
    }
    // A gapLow of 0 marks a display fast enough that no refresh may be left out.
    EXPECT_EQ(leftOut.empty(), c.gapLow == 0);
    for (size_t i = 1; i < leftOut.size(); ++i) {
      const auto gap = static_cast<uint64_t>(leftOut[i] - leftOut[i - 1]);
      EXPECT_TRUE(gap == c.gapLow || gap == c.gapHigh) << leftOut[i - 1] << " to " << leftOut[i];
    }
  }
}

// A refresh weighs as much as its share of the 20 ms that end at the vblank. For a vblank at
// 40,000, a refresh from 14,000 to 28,000 overlaps by 8,000 and weighs 0.4; the next, to 42,000,
// overlaps by 12,000 and weighs 0.6.
TEST(SimulatedDisplayTest, BlendWeightsAreTheOverlapsAndAddUpToOne) {
  const scratch::Folder folder;
  const Shown shown = runAgainstDisplay(folder, {"--display-hz", "50", "--frame-blend"});
  ASSERT_GT(shown.presents.size(), 100u);
  constexpr double kVblankUs = 20'000;
  for (size_t k = 1; k < shown.presents.size(); ++k) {
    SCOPED_TRACE("vblank " + std::to_string(k));
    const TraceLine& present = shown.presents[k];
    const auto weights = weightsOf(present);
    ASSERT_FALSE(weights.empty()) << present.line;
    double sum = 0;
    double largest = 0;
    int64_t heaviest = 0;
    for (const auto& [n, w] : weights) {
      // A refresh ends where the next one starts, so the trace must hold that one too.
      ASSERT_TRUE(shown.refreshUs.contains(n + 1)) << n;
      const double start = static_cast<double>(shown.refreshUs.at(n));
      const double end = static_cast<double>(shown.refreshUs.at(n + 1));
      const double at = static_cast<double>(present.t);
      const double overlap = std::min(end, at) - std::max(start, at - kVblankUs);
      // The trace's times are whole microseconds.
      EXPECT_NEAR(w, overlap / kVblankUs, 2.0 / kVblankUs) << "refresh " << n;
      sum += w;
      // Of equal weights the one listed later wins, and the present must name that refresh.
      if (w >= largest) {
        largest = w;
        heaviest = n;
      }
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_EQ(present.number("refresh"), heaviest);
  }
}

TEST(SimulatedDisplayTest, RefusesWhatItCannotSimulate) {
  struct Case {
    std::vector<std::string> arguments;
    const char* says;
  };
  // The first case has a valid rate but no --headless; the other two have it, with a rate of zero
  // and one that is no number.
  const Case kCases[] = {
      {{"--display-hz", "60"}, "add --headless"},
      {{"--headless", "--display-hz", "0"}, "--display-hz"},
      {{"--headless", "--display-hz", "sixty"}, "--display-hz"},
  };
  const scratch::Folder folder;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments.back());
    const auto run = testing_run::runUvra(c.arguments, folder.path());
    // 64 is EX_USAGE in sysexits.h, the status for a wrong command line.
    EXPECT_EQ(run.exitCode, 64);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

}  // namespace
