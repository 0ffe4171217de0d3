// The page's query string: each parameter means what the command line's option means, and a bad
// one is said, never left out.
#include <gtest/gtest.h>

#include "host/shared/show_parts.h"
#include "host/web/page_query.h"

namespace {

TEST(PageQueryTest, ParametersMeanWhatTheOptionsMean) {
  // Decoded, %3A is a colon and %2C a comma, so keys reads "1500:f1,9000". The seed is 2^64 - 1,
  // the largest an unsigned 64-bit number holds.
  const host::ParsedQuery parsed = host::parsePageQuery(
      "?seed=18446744073709551615&reveal=3&closing=5&speed=386&scanout=refresh"
      "&keys=1500%3Af1%2C9000&trace=1&at=42&store=https%3A%2F%2Fexample.org%2Fmine.exe");
  // Stops the test here on a failed parse, since the next line dereferences the settings.
  ASSERT_TRUE(parsed.settings) << parsed.error;
  const host::PageSettings& s = *parsed.settings;
  EXPECT_EQ(s.show.seed, 18446744073709551615ull);
  EXPECT_EQ(s.show.reveal, 3);
  EXPECT_EQ(s.show.closing, 5);
  EXPECT_EQ(s.show.speed.name, "386");
  ASSERT_EQ(s.show.keys.size(), 2u);
  EXPECT_EQ(s.show.keys[0].ms, 1'500u);
  EXPECT_EQ(s.show.keys[0].key.key, (pc::BiosKey{0, 0x3B}));
  EXPECT_EQ(s.show.keys[1].ms, 9'000u);
  // The entry "9000" has no ":NAME" part, and such a press is the space bar.
  EXPECT_EQ(s.show.keys[1].key.key, (pc::BiosKey{' ', 0x39}));
  EXPECT_TRUE(s.trace);
  EXPECT_FALSE(s.headless);
  EXPECT_EQ(s.holdAt, 42u);

  // An empty query is valid: seed and reveal stay unset rather than becoming zero, and the speed
  // falls back to the default profile.
  const host::ParsedQuery none = host::parsePageQuery("");
  ASSERT_TRUE(none.settings);
  EXPECT_FALSE(none.settings->show.seed);
  EXPECT_FALSE(none.settings->show.reveal);
  EXPECT_TRUE(none.settings->show.keys.empty());
  EXPECT_EQ(none.settings->show.speed.name, pc::defaultSpeedProfile().name);
}

TEST(PageQueryTest, ABadValueIsOneLineNamingIt) {
  struct Case {
    const char* query;
    const char* said;  // the start of the line
  };
  // The second seed is 2^64, one more than the largest accepted above. In the repeated parameters
  // each value differs, and "Seed" shows that names are case-sensitive.
  constexpr Case kCases[] = {
      {"seed=-1", "seed wants a whole number"},
      {"seed=18446744073709551616", "seed wants a whole number"},
      {"seed=", "seed wants a whole number"},
      {"reveal=256", "reveal wants a whole number from 1 to 11"},
      {"closing=x", "closing wants a whole number from 1 to 5"},
      {"speed=8086", "speed takes 486, 386 or pentium"},
      {"scanout=tv", "scanout takes refresh or beam"},
      {"keys=12ms", "keys wants MS[:NAME]"},
      {"keys=12:f13", "keys wants one of the keys' names, not 'f13'"},
      {"keys=12,", "keys ends in a comma"},
      {"trace=yes", "trace wants 1 or 0"},
      {"at=0", "at wants a refresh number"},
      {"seed=1&seed=2", "seed is given twice"},
      {"store=a.exe&store=b.exe", "store is given twice"},
      {"Seed=1", "no parameter is called 'Seed'"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.query);
    const host::ParsedQuery parsed = host::parsePageQuery(c.query);
    EXPECT_FALSE(parsed.settings);
    // Only the start is compared, so the rest of a message may change freely; the newline check
    // below covers all of it.
    EXPECT_TRUE(parsed.error.starts_with(c.said)) << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos);
  }
}

TEST(PageQueryTest, TheSeedOfTheTimeOfDayIsItsHundredthsSinceMidnight) {
  EXPECT_EQ(host::seedOfTimeOfDay({0, 0, 0, 0}), 0u);
  EXPECT_EQ(host::seedOfTimeOfDay({23, 59, 59, 99}), 8'639'999u);
  // 1 * 360000 + 2 * 6000 + 3 * 100 + 4 = 372304.
  EXPECT_EQ(host::seedOfTimeOfDay({1, 2, 3, 4}), 372'304u);
}

}  // namespace
