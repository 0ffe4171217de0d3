// The show with the store the build packs: both pictures loaded and panned over, the error
// stops when the store is missing or cut short or the heap is too small, and the heap it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pack/png_reader.h"
#include "pc_fixture.h"
#include "picture/loader.h"
#include "picture/store_format.h"
#include "scratch.h"
#include "sequence/intro.h"
#include "trace_reader.h"
#include "video/screens.h"

namespace {

const std::string kBuiltStore = std::string(UVRA_BUILD_DIR) + "/UVRA.EXE";

// The defaulted comparison lets the tests match whole steps at once, so a right op with a wrong
// value fails too.
struct Step {
  std::string op;
  int64_t value;  // the offset of a LoadPicture or PanFrame, the code of an Exit, else -1
  friend bool operator==(const Step&, const Step&) = default;
};

// The phases, the key read, the text mode and the exit, from a trace of JSON lines.
std::vector<Step> stepsOf(const std::string& trace) {
  std::vector<Step> steps;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const std::string op = testing_trace::parseTraceLine(line).op;
    if (op != "LoadPicture" && op != "ApplyPicturePalette" && op != "PanFrame" && op != "ReadKey" &&
        op != "SetTextMode" && op != "Exit") {
      continue;
    }
    int64_t value = -1;
    // The raw line is searched for both keys, and code would win if a line held both. A ReadKey
    // line keeps -1 even if it holds one of them. stoll stops at the first character that is not a
    // digit, so what follows the number does no harm.
    for (const char* key : {"\"offset\":", "\"code\":"}) {
      if (const auto at = line.find(key); at != std::string::npos && op != "ReadKey") {
        value = std::stoll(line.substr(at + std::strlen(key)));
      }
    }
    steps.push_back({op, value});
  }
  return steps;
}

TEST(StoreRunTest, TheShowLoadsBothPicturesAppliesThePaletteAndPans) {
  scratch::Folder folder;
  const std::string trace = folder / "t.jsonl";
  // Run in the build folder, where the packed store lies, while the trace goes to the scratch
  // folder.
  const scratch::Run run = scratch::runIn(UVRA_BUILD_DIR, UVRA_EXECUTABLE,
                                          {"--headless", "--key", "20000", "--trace", trace});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::vector<Step> steps = stepsOf(scratch::readText(trace));
  // Three opening steps, more than one whole pass of 388 frames and three closing steps. This also
  // keeps the fixed indexes and end() - 3 below within the vector.
  ASSERT_GT(steps.size(), 3u + 388 + 3);
  EXPECT_EQ(steps[0], (Step{"LoadPicture", 13'056}));
  EXPECT_EQ(steps[1], (Step{"LoadPicture", 76'602}));
  EXPECT_EQ(steps[2], (Step{"ApplyPicturePalette", -1}));
  // Frames at 1 to 194, then 194 to 1, and again, until the key.
  for (size_t i = 3; i + 3 < steps.size(); ++i) {
    // Both turning points show twice in a row: positions 0 and 193 give 1 and 194, position 194
    // gives 388 - 194 = 194 again, 387 gives 1, and the next pass starts at 1.
    const auto inPass = static_cast<int64_t>((i - 3) % 388);
    ASSERT_EQ(steps[i], (Step{"PanFrame", inPass < 194 ? inPass + 1 : 388 - inPass})) << i;
  }
  const std::vector<Step> end(steps.end() - 3, steps.end());
  EXPECT_EQ(end, (std::vector<Step>{{"ReadKey", -1}, {"SetTextMode", -1}, {"Exit", 0}}));
}

TEST(StoreRunTest, AMissingOrShortStoreAndASmallHeapStopTheShow) {
  const std::vector<uint8_t> store = scratch::readBytes(kBuiltStore);
  // The cut at 500 bytes into record 2 must really shorten the store, and first() below may not
  // ask for more bytes than the span has.
  ASSERT_GT(store.size(), uvra::kSecondRecordOffset + 500u);
  struct Case {
    const char* name;
    size_t storeBytes;  // 0: no store at all
    const char* options;
    int exitCode;
    const char* report;
  };
  // Each exit code equals the number in its report. A heap of 150,000 bytes has room for two
  // pictures of 64,000 (128,000) but not for three (192,000).
  const Case kCases[] = {
      {"no store", 0, "", 2, "Runtime error 002 at 0001:0A3F.\n"},
      {"the store cut inside record 2", uvra::kSecondRecordOffset + 500, "", 100,
       "Runtime error 100 at 0001:0BC5.\n"},
      {"room for two screens only", store.size(), "--heap 150000", 203,
       "Runtime error 203 at 0002:0049.\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so that no store from the case before is found.
    scratch::Folder folder;
    if (c.storeBytes > 0) {
      scratch::writeBytes(folder / uvra::kStoreFileName, std::span(store).first(c.storeBytes));
    }
    const scratch::Run run = scratch::runIn(folder.path(), UVRA_EXECUTABLE,
                                            scratch::words(std::string("--headless ") + c.options));
    EXPECT_EQ(run.exitCode, c.exitCode);
    // The whole of standard output is compared, so anything printed besides the report fails the
    // case.
    EXPECT_EQ(run.out, c.report);
  }
}

class BuiltStoreTest : public testing_pc::PcTest {};

// The stored PackedSize of the record at offset.
uint16_t packedSizeAt(const std::vector<uint8_t>& store, uint32_t offset) {
  const uint32_t paletteSize = store[offset + 30] | store[offset + 31] << 8;
  // The 32 bytes are the title and PaletteSize; the 3 are the two run markers and the layout byte.
  // A PaletteSize of 600 puts PackedSize at offset + 635. The stored size is taken as the length
  // of the palette block, without walking its entries as fieldsOf does.
  const uint32_t at = offset + 32 + paletteSize + 3;
  return static_cast<uint16_t>(store[at] | store[at + 1] << 8);
}

TEST_F(BuiltStoreTest, HoldsTheAssetsAndPeaksAtThreeScreensAndTheLargerBlock) {
  uvra::ClearProgramGlobals();
  ASSERT_EQ(machine_.run([] {
    // The screens must be allocated before their handles are used as targets for the loads.
    uvra::InitScreens();
    uvra::AllocateScreens(3);
    uvra::LoadPicture(kBuiltStore, uvra::kFirstRecordOffset, uvra::ScreenTable.handle[2]);
    uvra::LoadPicture(kBuiltStore, uvra::kSecondRecordOffset, uvra::ScreenTable.handle[3]);
  }),
            0)
      << machine_.console();
  const std::string assets = std::string(UVRA_SOURCE_DIR) + "/assets/";
  const pack::IndexedPicture first = pack::readIndexedPng(assets + "picture-1.png");
  const pack::IndexedPicture second = pack::readIndexedPng(assets + "picture-2.png");
  EXPECT_TRUE(std::equal(first.pixels.begin(), first.pixels.end(),
                         uvra::ScreenBytes(uvra::ScreenTable.handle[2])));
  EXPECT_TRUE(std::equal(second.pixels.begin(), second.pixels.end(),
                         uvra::ScreenBytes(uvra::ScreenTable.handle[3])));
  // Compared after both loads, so this also fails if loading the second record leaves other
  // colours in the palette than the first picture's.
  EXPECT_TRUE(std::equal(first.palette.begin(), first.palette.end(), uvra::PicturePalette.begin()));

  const std::vector<uint8_t> store = scratch::readBytes(kBuiltStore);
  const uint16_t larger = std::max(packedSizeAt(store, uvra::kFirstRecordOffset),
                                   packedSizeAt(store, uvra::kSecondRecordOffset));
  // Only one packed block may be on the heap at a time: blocks of 20,000 and 30,000 bytes would
  // add 30,000 to the three screens, not 50,000.
  EXPECT_EQ(machine_.heap().peak(), 3u * uvra::kScreenBytes + larger);
  // Both packed blocks are released by the end, and only the screens stay allocated.
  EXPECT_EQ(machine_.heap().inUse(), 3u * uvra::kScreenBytes);
}

}  // namespace
