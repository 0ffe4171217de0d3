// The closing transitions as the show runs them, read from the trace of the real executable.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "run_program.h"
#include "trace_reader.h"

namespace {

using testing_trace::fieldOf;

bool isOp(const std::string& line, const std::string& op) {
  return fieldOf(line, "op") == op;
}

std::string blackDisplayCrc() {
  const std::vector<uint8_t> black(64'000, 0);
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", crc32(0, black.data(), static_cast<uInt>(black.size())));
  return hex;
}

struct ShowCase {
  int kind;
  bool fadesThePalette;
};

constexpr ShowCase kShowCases[] = {{1, false}, {2, false}, {3, true}, {4, true}, {5, true}};

// Refreshes that a closing spans at least: each kind takes a good part of a second.
constexpr size_t kManyRefreshes = 30;

TEST(ClosingShow, EveryKindEndsBlackWithThePictureInTheDac) {
  for (const ShowCase& c : kShowCases) {
    SCOPED_TRACE("closing " + std::to_string(c.kind));
    const testing_run::ScratchFolder folder;
    testing_run::copyStoreInto(folder.path());
    const auto run = testing_run::runUvra(
        {"--headless", "--closing", std::to_string(c.kind), "--key", "15000", "--trace", "t.jsonl"},
        folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> lines = testing_run::readLines(folder / "t.jsonl");

    // The palette the closing has to bring back: the picture's once it is applied, else the last
    // one shown before the key.
    std::optional<std::string> pictureDac;
    std::optional<std::string> displayBefore;
    std::optional<std::string> dacBefore;
    size_t keyRead = lines.size();
    size_t closed = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (isOp(line, "ApplyPicturePalette")) pictureDac = fieldOf(line, "dac_crc32");
      if (keyRead == lines.size() && fieldOf(line, "dac_crc32")) {
        dacBefore = fieldOf(line, "dac_crc32");
        displayBefore = fieldOf(line, "display_crc32");
      }
      if (isOp(line, "ReadKey")) keyRead = i;
      if (isOp(line, "CloseScreen")) closed = i;
    }
    ASSERT_LT(keyRead, closed);
    ASSERT_LT(closed, lines.size()) << "no CloseScreen in the trace";
    const std::string& closing = lines[closed];
    EXPECT_EQ(fieldOf(closing, "kind"), std::to_string(c.kind));
    EXPECT_EQ(fieldOf(closing, "display_crc32"), blackDisplayCrc());
    EXPECT_EQ(fieldOf(closing, "dac_crc32"), pictureDac ? pictureDac : dacBefore);

    std::set<std::string> framesSeen;
    size_t refreshes = 0;
    for (size_t i = keyRead; i < closed; ++i) {
      if (!isOp(lines[i], "Refresh")) continue;
      ++refreshes;
      framesSeen.insert(*fieldOf(lines[i], "crc32"));
    }
    EXPECT_GE(refreshes, kManyRefreshes);
    // A fill in colour 0 shows nothing on a display that is black already.
    if (c.fadesThePalette || displayBefore != blackDisplayCrc()) {
      EXPECT_GE(framesSeen.size(), kManyRefreshes);
    }
  }
}

}  // namespace
