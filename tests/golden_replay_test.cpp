// The show replayed against results kept in the tree: for a handful of runs of the real executable,
// every phase line of its trace (the display's and the DAC's checksums, at their times), the count
// and checksum of all its Refresh lines, and its exit code, against tests/golden/replay.tsv.
//
// A change that alters any frame, any palette or any moment of these runs fails here, however the
// other tests' own expectations move. scripts/update-golden-replay writes the table anew (it runs
// this test with UVRA_UPDATE_GOLDEN_REPLAY=1), for a change that is meant to alter the show.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pack/png_reader.h"
#include "pack/store_writer.h"
#include "run_program.h"
#include "scratch.h"
#include "trace_reader.h"

namespace {

namespace fs = std::filesystem;

const fs::path kTable = fs::path(UVRA_SOURCE_DIR) / "tests/golden/replay.tsv";

// One run of the show: its name in the table and its command line after --headless.
struct ReplayRun {
  const char* name;
  const char* arguments;
};

// Short runs (a key soon after the reveal, or during the title), so that all take a second or so,
// between them drawing reveals and closings of every pacing and running on every speed profile.
constexpr ReplayRun kRuns[] = {
    {"seed1", "--seed 1 --key 3000"},
    {"seed7", "--seed 7 --key 3500"},
    {"seed1-386", "--seed 1 --speed 386 --key 4500"},
    {"seed1-pentium", "--seed 1 --speed pentium --key 3000"},
    {"reveal7", "--seed 2 --reveal 7 --key 4000"},
    {"reveal1-closing1", "--seed 5 --reveal 1 --closing 1 --key 3500"},
    {"closing3", "--seed 3 --closing 3 --key 3000"},
    {"title-key", "--seed 4 --key 400"},
};

std::vector<std::string> wordsOf(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string hex8(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// Runs the show in a scratch folder, on the build's store or on the store given, and returns what
// the table keeps of it, one line each, every line led by the run's name.
std::vector<std::string> replay(const ReplayRun& run, const std::vector<uint8_t>* store = nullptr) {
  const scratch::Folder folder;
  if (store != nullptr) {
    scratch::writeBytes(folder / "UVRA.EXE", *store);
  } else {
    testing_run::copyStoreInto(folder.path());
  }
  std::vector<std::string> arguments{"--headless"};
  for (const std::string& word : wordsOf(run.arguments)) arguments.push_back(word);
  arguments.insert(arguments.end(), {"--trace", (folder / "trace.jsonl").string()});
  const testing_run::Outcome outcome = testing_run::runUvra(arguments, folder.path());

  const std::string name = run.name;
  std::vector<std::string> lines{name + "\targs\t" + run.arguments};
  uLong refreshCrc = crc32(0, nullptr, 0);
  uint64_t refreshes = 0;
  for (const testing_trace::TraceLine& line : testing_trace::readTrace(folder / "trace.jsonl")) {
    if (line.op == "Refresh") {
      const std::string text = line.line + "\n";
      refreshCrc = crc32(refreshCrc, reinterpret_cast<const Bytef*>(text.data()),
                         static_cast<uInt>(text.size()));
      ++refreshes;
    } else if (line.field("display_crc32")) {
      lines.push_back(name + "\tphase\t" + line.line);
    }
  }
  lines.push_back(name + "\trefreshes\t" + std::to_string(refreshes) + "\t" +
                  hex8(static_cast<uint32_t>(refreshCrc)));
  lines.push_back(name + "\texit\t" + std::to_string(outcome.exitCode));
  return lines;
}

// The stored lines of each run, by name.
std::map<std::string, std::vector<std::string>> storedRuns() {
  std::map<std::string, std::vector<std::string>> runs;
  for (const std::string& line : testing_run::readLines(kTable)) {
    if (line.empty() || line[0] == '#') continue;
    runs[line.substr(0, line.find('\t'))].push_back(line);
  }
  return runs;
}

// Nothing when both are the same; else the first line where they part.
std::string firstDifference(const std::vector<std::string>& stored,
                            const std::vector<std::string>& now) {
  const auto [s, n] = std::mismatch(stored.begin(), stored.end(), now.begin(), now.end());
  if (s == stored.end() && n == now.end()) return "";
  return "line " + std::to_string(s - stored.begin() + 1) +
         " of the run parts:\n  stored: " + (s == stored.end() ? "(none)" : *s) +
         "\n  now:    " + (n == now.end() ? "(none)" : *n);
}

void writeTable() {
  std::ofstream out(kTable, std::ios::trunc);
  out << "# The golden replay: what tests/golden_replay_test.cpp compares each run of the show "
         "with.\n"
         "# Written by scripts/update-golden-replay; only a change meant to alter the show moves "
         "it.\n"
         "# run\targs\tcommand line after --headless\n"
         "# run\tphase\tthe phase's trace line, checksums of the display and the DAC included\n"
         "# run\trefreshes\thow many Refresh lines\tCRC-32 of them all, each with its newline\n"
         "# run\texit\texit code\n";
  for (const ReplayRun& run : kRuns) {
    for (const std::string& line : replay(run)) out << line << "\n";
  }
  ASSERT_TRUE(out.good()) << kTable;
}

TEST(GoldenReplay, EveryRunGivesTheStoredTrace) {
  if (std::getenv("UVRA_UPDATE_GOLDEN_REPLAY") != nullptr) {
    writeTable();
    GTEST_SKIP() << "wrote " << kTable;
  }
  const auto stored = storedRuns();
  ASSERT_FALSE(stored.empty()) << "no runs in " << kTable;
  for (const ReplayRun& run : kRuns) {
    SCOPED_TRACE(std::string(run.name) + ": " + run.arguments);
    const auto it = stored.find(run.name);
    ASSERT_NE(it, stored.end()) << "the table has no run " << run.name;
    const std::string difference = firstDifference(it->second, replay(run));
    EXPECT_TRUE(difference.empty()) << difference;
  }
  EXPECT_EQ(stored.size(), std::size(kRuns)) << "the table keeps runs this test no longer makes";
}

// The table sees the pictures: one pixel changed in either of them parts a run from it.
struct PixelCase {
  int picture;  // 1 or 2
  int x;
  int y;
};

// A pixel of the first picture in the middle of the screen, and one of the second picture's
// left edge, which the pan brings in within its first frames.
constexpr PixelCase kPixelCases[] = {{1, 160, 100}, {2, 5, 199}};

TEST(GoldenReplay, OnePixelChangedInEitherPictureIsCaught) {
  const auto stored = storedRuns();
  const ReplayRun& run = kRuns[0];
  ASSERT_TRUE(stored.contains(run.name));
  for (const PixelCase& c : kPixelCases) {
    SCOPED_TRACE("picture " + std::to_string(c.picture) + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    const std::string assets = std::string(UVRA_SOURCE_DIR) + "/assets/";
    pack::IndexedPicture first = pack::readIndexedPng(assets + "picture-1.png");
    pack::IndexedPicture second = pack::readIndexedPng(assets + "picture-2.png");
    std::vector<uint8_t>& pixels = (c.picture == 1 ? first : second).pixels;
    // Another colour the picture already uses next to it, so that the store still packs.
    uint8_t& pixel = pixels[static_cast<size_t>(c.y * 320 + c.x)];
    const uint8_t other = pixels[static_cast<size_t>(c.y * 320 + (c.x + 1) % 320)] != pixel
                              ? pixels[static_cast<size_t>(c.y * 320 + (c.x + 1) % 320)]
                              : pixels[static_cast<size_t>(((c.y + 100) % 200) * 320 + c.x)];
    ASSERT_NE(other, pixel) << "pick a pixel with a neighbour of another colour";
    pixel = other;

    const std::vector<uint8_t> store = pack::layOutStore(pack::encodePictures(first, second));
    EXPECT_FALSE(firstDifference(stored.at(run.name), replay(run, &store)).empty());
  }
}

}  // namespace
