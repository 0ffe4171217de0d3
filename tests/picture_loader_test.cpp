// The picture loader: records decoded into a screen and the picture palette, its error stops,
// and that no record, however made, reaches outside the screen or the block it is read into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pc_fixture.h"
#include "picture/loader.h"
#include "scratch.h"
#include "video/screens.h"

namespace {

using uvra::Screen;

// A screen of the test's own, in free memory well away from the heap, between guard bytes.
constexpr Screen kScreen{0x4000};
constexpr uint32_t kGuardBytes = 65'536;
constexpr uint8_t kGuard = 0xA5;
constexpr uint8_t kBackground = 0xEE;  // what the screen holds before a record is loaded

// Junk in front of the record, so that the record's offset counts.
constexpr uint32_t kRecordOffset = 77;

struct Record {
  uint16_t paletteSize = 0;
  std::vector<uint8_t> paletteBlock;
  uint8_t byteMarker = 0;
  uint8_t wordMarker = 7;
  uint8_t layout = 1;
  std::vector<uint8_t> packed;
};

// A record with no palette.
Record pixelsOnly(std::vector<uint8_t> packed, uint8_t byteMarker = 0, uint8_t wordMarker = 7,
                  uint8_t layout = 1) {
  return {0, {}, byteMarker, wordMarker, layout, std::move(packed)};
}

Record withPalette(uint16_t paletteSize, std::vector<uint8_t> block, std::vector<uint8_t> packed) {
  return {paletteSize, std::move(block), 0, 7, 1, std::move(packed)};
}

// The record's bytes behind kRecordOffset bytes of junk.
std::vector<uint8_t> fileWith(const Record& r) {
  std::vector<uint8_t> file(kRecordOffset + 30, 0);
  std::fill_n(file.begin(), kRecordOffset, 0x5A);
  const std::string_view title = "test record";
  std::copy(title.begin(), title.end(), file.begin() + kRecordOffset);
  file.insert(file.end(),
              {static_cast<uint8_t>(r.paletteSize), static_cast<uint8_t>(r.paletteSize >> 8)});
  file.insert(file.end(), r.paletteBlock.begin(), r.paletteBlock.end());
  const auto size = static_cast<uint16_t>(r.packed.size());
  file.insert(file.end(), {r.byteMarker, r.wordMarker, r.layout, static_cast<uint8_t>(size),
                           static_cast<uint8_t>(size >> 8)});
  file.insert(file.end(), r.packed.begin(), r.packed.end());
  return file;
}

// A palette block of 256 grey bytes of 120 (grey 20), with the first entries replaced.
std::vector<uint8_t> paletteBlockStartingWith(std::vector<uint8_t> first, int firstEntries) {
  first.insert(first.end(), 256 - firstEntries, 120);
  return first;
}

// The screen's pixels and the guard bytes around it, in the machine's memory.
uint8_t* guardedArea(pc::Machine& machine) {
  return machine.memory().at(kScreen.segment, 0) - kGuardBytes;
}
constexpr uint32_t kGuardedAreaBytes = kGuardBytes + uvra::kScreenBytes + kGuardBytes;

void prepareScreen(pc::Machine& machine) {
  std::memset(guardedArea(machine), kGuard, kGuardedAreaBytes);
  std::memset(machine.memory().at(kScreen.segment, 0), kBackground, uvra::kScreenBytes);
}

// Whether anything outside the screen was written.
testing::AssertionResult guardsIntact(pc::Machine& machine) {
  const uint8_t* area = guardedArea(machine);
  for (uint32_t i = 0; i < kGuardedAreaBytes; ++i) {
    if (i == kGuardBytes) i += uvra::kScreenBytes;
    if (area[i] != kGuard) {
      return testing::AssertionFailure()
             << "byte " << static_cast<int64_t>(i) - kGuardBytes << " from the screen's start";
    }
  }
  return testing::AssertionSuccess();
}

class LoaderTest : public testing_pc::PcTest {
 protected:
  LoaderTest() {
    prepareScreen(machine_);
    uvra::PicturePalette.fill(0);
  }

  // Loads the record from a file of its own; returns the exit code, or nothing if it returned.
  std::optional<int> load(const Record& record) { return loadFile(fileWith(record)); }
  std::optional<int> loadFile(const std::vector<uint8_t>& bytes) {
    scratch::writeBytes(store_, bytes);
    return loadName(store_);
  }
  std::optional<int> loadName(const std::string& name) {
    bool returned = false;
    const int code = machine_.run([&] {
      uvra::LoadPicture(name, kRecordOffset, kScreen);
      returned = true;
    });
    if (returned) return std::nullopt;
    return code;
  }

  uint8_t pixel(int x, int y) { return uvra::ScreenBytes(kScreen)[y * 320 + x]; }

  scratch::Folder folder_;
  std::string store_ = folder_ / "UVRA.EXE";
};

// A rectangle of the screen that the record paints in one colour.
struct Paint {
  int x, y, w, h;
  uint8_t colour;
};

struct DecodeCase {
  const char* name;
  uint8_t byteMarker;
  uint8_t wordMarker;
  uint8_t layout;
  std::vector<uint8_t> packed;
  std::vector<Paint> paints;  // everything else keeps the background
};

const DecodeCase kDecodeCases[] = {
    {"literals along a row",
     0,
     7,
     1,
     {5, 6, 250},
     {{0, 0, 1, 1, 5}, {1, 0, 1, 1, 6}, {2, 0, 1, 1, 250}}},
    {"byte run, then a literal", 0, 7, 1, {0, 9, 4, 5}, {{0, 0, 4, 1, 9}, {4, 0, 1, 1, 5}}},
    {"word run of the same count", 0, 7, 1, {7, 9, 4, 0, 5}, {{0, 0, 4, 1, 9}, {4, 0, 1, 1, 5}}},
    {"word run's count is little-endian", 0, 7, 1, {7, 9, 0x2C, 0x01}, {{0, 0, 300, 1, 9}}},
    {"zero-count runs write nothing", 0, 7, 1, {0, 9, 0, 7, 9, 0, 0, 5}, {{0, 0, 1, 1, 5}}},
    {"a marker's value as a run's colour",
     0,
     7,
     1,
     {0, 0, 3, 7, 7, 2, 0},
     {{0, 0, 3, 1, 0}, {3, 0, 2, 1, 7}}},
    {"equal markers start byte runs",
     3,
     3,
     1,
     {3, 9, 2, 0, 7},
     {{0, 0, 2, 1, 9}, {2, 0, 1, 1, 0}, {3, 0, 1, 1, 7}}},
    {"a run passing a row's end goes on in the next row",
     0,
     7,
     1,
     {7, 8, 0x3E, 0x01, 0, 9, 5},
     {{0, 0, 318, 1, 8}, {318, 0, 2, 1, 9}, {0, 1, 3, 1, 9}}},
    {"literals down a column", 0, 7, 2, {5, 6}, {{0, 0, 1, 1, 5}, {0, 1, 1, 1, 6}}},
    {"a run passing row 199 goes on in the next column",
     0,
     7,
     2,
     {7, 8, 198, 0, 0, 9, 5},
     {{0, 0, 1, 198, 8}, {0, 198, 1, 2, 9}, {1, 0, 1, 3, 9}}},
    {"a run ending on row 199 leaves the next column",
     0,
     7,
     2,
     {7, 8, 0x90, 0x01},
     {{0, 0, 2, 200, 8}}},
    {"a run past sixteen columns ends inside the seventeenth",
     0,
     7,
     2,
     {7, 3, 0xE4, 0x0C},
     {{0, 0, 16, 200, 3}, {16, 0, 1, 100, 3}}},
    {"layout 0 codes columns", 0, 7, 0, {0, 9, 201}, {{0, 0, 1, 200, 9}, {1, 0, 1, 1, 9}}},
    {"layout 255 codes columns", 0, 7, 255, {0, 9, 201}, {{0, 0, 1, 200, 9}, {1, 0, 1, 1, 9}}},
    {"one word run fills the screen by rows", 0, 7, 1, {7, 4, 0x00, 0xFA}, {{0, 0, 320, 200, 4}}},
    {"one word run fills the screen by columns",
     0,
     7,
     2,
     {7, 4, 0x00, 0xFA},
     {{0, 0, 320, 200, 4}}},
    // Records no packer makes: the decoder writes nothing past pixel 63,999 and reads nothing
    // past the last byte.
    {"a run over the last pixel stops there",
     0,
     7,
     1,
     {7, 4, 0xFE, 0xF9, 0, 9, 5},
     {{0, 0, 320, 199, 4}, {0, 199, 318, 1, 4}, {318, 199, 2, 1, 9}}},
    {"items past the last pixel write nothing, rows",
     0,
     7,
     1,
     {7, 4, 0x00, 0xFA, 5, 7, 6, 0xFF, 0xFF},
     {{0, 0, 320, 200, 4}}},
    {"items past the last pixel write nothing, columns",
     0,
     7,
     2,
     {7, 4, 0xFF, 0xFF, 7, 6, 0xFF, 0xFF, 5},
     {{0, 0, 320, 200, 4}}},
    {"a byte run cut short by the end is dropped", 0, 7, 1, {5, 0, 9}, {{0, 0, 1, 1, 5}}},
    {"a word run cut short by the end is dropped", 0, 7, 1, {5, 7, 9, 4}, {{0, 0, 1, 1, 5}}},
    {"a marker as the last byte is dropped", 0, 7, 1, {5, 7}, {{0, 0, 1, 1, 5}}},
    {"no packed pixels decode nothing", 0, 7, 1, {}, {}},
};

TEST_F(LoaderTest, DecodesEachItemKindInBothLayouts) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.name);
    prepareScreen(machine_);
    ASSERT_EQ(load(pixelsOnly(c.packed, c.byteMarker, c.wordMarker, c.layout)), std::nullopt)
        << machine_.console();
    std::vector<uint8_t> expected(uvra::kScreenBytes, kBackground);
    for (const Paint& p : c.paints) {
      for (int y = p.y; y < p.y + p.h; ++y) std::fill_n(&expected[y * 320 + p.x], p.w, p.colour);
    }
    const uint8_t* pixels = uvra::ScreenBytes(kScreen);
    const auto differs = std::mismatch(expected.begin(), expected.end(), pixels).first;
    EXPECT_EQ(differs, expected.end())
        << "first wrong pixel at offset " << differs - expected.begin();
    EXPECT_TRUE(guardsIntact(machine_));
    EXPECT_EQ(machine_.heap().inUse(), 0u);
    EXPECT_EQ(machine_.files().openCount(), 0);
  }
}

TEST_F(LoaderTest, ReadsTheBlockInOneAllocationOfExactlyPackedSize) {
  std::vector<uint8_t> packed(1'001, 3);
  ASSERT_EQ(load(pixelsOnly(packed)), std::nullopt);
  EXPECT_EQ(machine_.heap().peak(), 1'001u);
  EXPECT_EQ(machine_.heap().inUse(), 0u);
}

TEST_F(LoaderTest, DecodingReadsNothingPastTheSizeItIsGiven) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // a last run whose count lies just behind the given size
    uint16_t size;
  };
  const Case kCases[] = {
      {"byte run", {5, 0, 9, 4, 0}, 3},
      {"word run", {5, 7, 9, 4, 0}, 4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    prepareScreen(machine_);
    uvra::DecodePackedPixels(c.bytes.data(), c.size, 0, 7, 1, kScreen);
    EXPECT_EQ(pixel(0, 0), 5);
    EXPECT_EQ(pixel(1, 0), kBackground);
  }
}

// What a record's items give, read one byte at a time in the order the items are written: the
// screen as the decoding should leave it, starting from kBackground, and the runs and pixels
// the decoding should count.
struct ItemByItem {
  std::vector<uint8_t> screen;
  uint32_t runs = 0;
  uint32_t pixels = 0;
};
ItemByItem itemByItem(const std::vector<uint8_t>& packed, uint8_t byteMarker, uint8_t wordMarker,
                      uint8_t layout) {
  std::vector<uint8_t> screen(uvra::kScreenBytes, kBackground);
  uint32_t runs = 0;
  const auto put = [&](uint32_t j, uint8_t colour) {
    if (j >= uvra::kScreenBytes) return;
    screen[layout == 1 ? j : j % 200 * 320 + j / 200] = colour;
  };
  size_t c = 0;
  uint32_t p = 0;
  while (c < packed.size() && p < uvra::kScreenBytes) {
    const uint8_t b = packed[c++];
    if (b != byteMarker && b != wordMarker) {
      put(p++, b);
      continue;
    }
    const size_t countBytes = b == byteMarker ? 1 : 2;
    if (packed.size() - c < 1 + countBytes) break;
    const uint8_t colour = packed[c++];
    uint32_t count = packed[c++];
    if (countBytes == 2) count |= uint32_t{packed[c++]} << 8;
    for (uint32_t k = 0; k < count; ++k) put(p++, colour);
    ++runs;
  }
  return {screen, runs, std::min<uint32_t>(p, uvra::kScreenBytes)};
}

TEST_F(LoaderTest, DecodingGivesWhatTheItemsSayOneByOne) {
  // Literals come in spans of every length between the runs, across the 320-pixel rows and the
  // 200-pixel columns, up to the screen's last pixel and past it, and up to a last run cut off.
  struct Case {
    const char* name;
    uint8_t byteMarker;
    uint8_t wordMarker;
    uint8_t layout;
    int markerOneIn;  // about one byte in this many is a marker
    size_t bytes;
    uint32_t runsUnder = 40;  // each run's count is below this
  };
  constexpr Case kCases[] = {
      {"rows, short spans", 0, 7, 1, 3, 20'000},
      {"rows, long spans", 0, 7, 1, 60, 20'000},
      {"rows, past the last pixel", 3, 9, 1, 40, 65'000},
      {"rows, equal markers", 5, 5, 1, 8, 9'000},
      {"columns, short spans", 0, 7, 2, 3, 20'000},
      {"columns, long spans", 0, 7, 0, 90, 20'000},
      {"columns, past the last pixel", 1, 2, 255, 40, 65'000},
      // Decodings that end in the first columns, or a few columns past a multiple of sixteen.
      {"columns, ending in the first columns", 0, 7, 2, 6, 700},
      {"columns, ending a few columns on", 0, 7, 2, 5, 3'800},
      {"columns, runs down several columns", 0, 7, 2, 12, 2'500, 600},
  };
  std::mt19937 random(11);
  for (const Case& c : kCases) {
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
      std::vector<uint8_t> packed(c.bytes - random() % 64);
      for (uint8_t& b : packed) {
        const bool marker = static_cast<int>(random() % c.markerOneIn) == 0;
        b = marker ? (random() % 2 ? c.byteMarker : c.wordMarker) : static_cast<uint8_t>(random());
      }
      // Runs of a few pixels, or a few columns, so that a word run does not fill the screen.
      for (size_t i = 0; i + 3 < packed.size(); ++i) {
        if (packed[i] != c.byteMarker && packed[i] != c.wordMarker) continue;
        const auto count = static_cast<uint32_t>(random() % c.runsUnder);
        packed[i + 2] = static_cast<uint8_t>(count);
        if (packed[i] != c.byteMarker) packed[i + 3] = static_cast<uint8_t>(count >> 8);
        i += packed[i] == c.byteMarker ? 2 : 3;
      }
      prepareScreen(machine_);
      const uvra::DecodedItems decoded =
          uvra::DecodePackedPixels(packed.data(), static_cast<uint16_t>(packed.size()),
                                   c.byteMarker, c.wordMarker, c.layout, kScreen);
      const ItemByItem want = itemByItem(packed, c.byteMarker, c.wordMarker, c.layout);
      EXPECT_EQ(decoded.runs, want.runs);
      EXPECT_EQ(decoded.pixels, want.pixels);
      const uint8_t* got = uvra::ScreenBytes(kScreen);
      for (uint32_t i = 0; i < uvra::kScreenBytes; ++i) {
        ASSERT_EQ(got[i], want.screen[i]) << "at column " << i % 320 << ", row " << i / 320;
      }
      ASSERT_TRUE(guardsIntact(machine_));
    }
  }
}

TEST_F(LoaderTest, PaletteEntriesAreOneGreyByteOrThreeComponents) {
  // 100 and 163 are the greys 0 and 63; 99 and 64 start three-byte entries, whose green and
  // blue are taken whatever their value; PaletteSize only has to be other than 0.
  const std::vector<uint8_t> block =
      paletteBlockStartingWith({100, 163, 99, 5, 6, 0, 200, 101, 64, 64, 64}, 5);
  ASSERT_EQ(load(withPalette(1, block, {0, 9, 2})), std::nullopt);
  uvra::Palette expected;
  for (int k = 0; k < 256; ++k) std::fill_n(&expected[3 * k], 3, 20);
  const uint8_t first[] = {0, 0, 0, 63, 63, 63, 99, 5, 6, 0, 200, 101, 64, 64, 64};
  std::copy(std::begin(first), std::end(first), expected.begin());
  EXPECT_EQ(uvra::PicturePalette, expected);
  EXPECT_EQ(pixel(0, 0), 9);  // the markers follow the block
  EXPECT_EQ(pixel(1, 0), 9);
  EXPECT_EQ(pixel(2, 0), kBackground);
}

TEST_F(LoaderTest, ARecordWithoutPaletteLeavesThePicturePalette) {
  for (int i = 0; i < 768; ++i) uvra::PicturePalette[i] = static_cast<uint8_t>(i % 64);
  const uvra::Palette before = uvra::PicturePalette;
  ASSERT_EQ(load(pixelsOnly({5})), std::nullopt);
  EXPECT_EQ(uvra::PicturePalette, before);
}

TEST_F(LoaderTest, ApplyPicturePaletteSetsAllRegistersAtOnce) {
  machine_.run([] { uvra::ApplyPicturePalette(); });
  EXPECT_EQ(machine_.vga().dac(), pc::DacRegisters{});  // nothing loaded yet: all black

  std::vector<uint8_t> block;
  for (int k = 0; k < 256; ++k)
    block.insert(block.end(), {uint8_t(k % 64), 1, uint8_t(63 - k % 64)});
  ASSERT_EQ(load(withPalette(768, block, {1})), std::nullopt);
  observer_.events.clear();
  machine_.run([] { uvra::ApplyPicturePalette(); });
  EXPECT_TRUE(std::equal(uvra::PicturePalette.begin(), uvra::PicturePalette.end(),
                         machine_.vga().dac().begin()));
  EXPECT_EQ(observer_.count("SetPalette"), 1);
  EXPECT_EQ(observer_.count("WaitRetrace"), 0);
}

// Each file step that fails stops the program with its error number, at its own place.
TEST_F(LoaderTest, EachFailedStepStopsWithItsErrorNumber) {
  const std::vector<uint8_t> block = paletteBlockStartingWith({10, 20, 30}, 1);
  const std::vector<uint8_t> whole = fileWith(withPalette(258, block, {1, 2, 3, 4}));
  const size_t record = kRecordOffset;
  const size_t markers = record + 32 + block.size();
  struct Case {
    const char* name;
    size_t keep;  // bytes of the file that are there
    const char* report;
  };
  const Case kCases[] = {
      {"the file ends before the record", record - 10, "Runtime error 100 at 0001:0A79.\n"},
      {"the file ends inside the title", record + 12, "Runtime error 100 at 0001:0A79.\n"},
      {"the file ends inside PaletteSize", record + 31, "Runtime error 100 at 0001:0A79.\n"},
      {"the file ends before the palette", record + 32, "Runtime error 100 at 0001:0AAC.\n"},
      {"the file ends before an entry's green", record + 33, "Runtime error 100 at 0001:0AF3.\n"},
      {"the file ends before an entry's blue", record + 34, "Runtime error 100 at 0001:0B14.\n"},
      {"the file ends inside the palette", record + 40, "Runtime error 100 at 0001:0AAC.\n"},
      {"the file ends before ByteRunMarker", markers, "Runtime error 100 at 0001:0B4D.\n"},
      {"the file ends before WordRunMarker", markers + 1, "Runtime error 100 at 0001:0B64.\n"},
      {"the file ends before Layout", markers + 2, "Runtime error 100 at 0001:0B7B.\n"},
      {"the file ends inside PackedSize", markers + 4, "Runtime error 100 at 0001:0B94.\n"},
      {"the file ends inside PackedPixels", whole.size() - 1, "Runtime error 100 at 0001:0BC5.\n"},
  };
  // From a file, and from the same bytes held in memory as the page serves the store.
  for (const bool held : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << c.name << (held ? ", held in memory" : ", from a file"));
      const std::string console = machine_.console();
      const std::vector<uint8_t> kept(whole.begin(),
                                      whole.begin() + static_cast<ptrdiff_t>(c.keep));
      if (held) {
        machine_.files().hold("HELD.EXE", kept);
        EXPECT_EQ(loadName("HELD.EXE"), 100);
      } else {
        EXPECT_EQ(loadFile(kept), 100);
      }
      EXPECT_EQ(machine_.console().substr(console.size()), c.report);
      ASSERT_EQ(machine_.files().close(5), pc::DosError::None);  // left open by the stop
    }
  }
  // The entries read before the stop stay in the palette.
  EXPECT_EQ(uvra::PicturePalette[0], 10);
  EXPECT_EQ(uvra::PicturePalette[1], 20);
  EXPECT_EQ(uvra::PicturePalette[2], 30);
  EXPECT_EQ(uvra::PicturePalette[3], 20);
}

TEST_F(LoaderTest, AFailedOpenStopsWithTheSystemsCode) {
  struct Case {
    const char* name;
    std::string fileName;
    int code;
  };
  std::filesystem::create_directory(folder_.path() / "folder");
  const Case kCases[] = {
      {"no such file", folder_ / "NOSUCH.EXE", 2},
      {"no such folder", folder_ / "nosuch/UVRA.EXE", 3},
      {"a folder", folder_ / "folder", 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string console = machine_.console();
    EXPECT_EQ(loadName(c.fileName), c.code);
    char report[40];
    std::snprintf(report, sizeof report, "Runtime error %03d at 0001:0A3F.\n", c.code);
    EXPECT_EQ(machine_.console().substr(console.size()), report);
  }
}

TEST(LoaderHeapTest, AHeapTooSmallForTheBlockStopsWith203) {
  pc::MachineConfig config;
  config.echoConsole = false;
  config.heapBytes = 2'000;
  pc::Machine machine(config);
  const pc::ScopedMachine current(machine);
  scratch::Folder folder;
  scratch::writeBytes(folder / "UVRA.EXE", fileWith(pixelsOnly(std::vector<uint8_t>(2'001, 1))));
  const int code =
      machine.run([&] { uvra::LoadPicture(folder / "UVRA.EXE", kRecordOffset, kScreen); });
  EXPECT_EQ(code, 203);
  EXPECT_EQ(machine.console(), "Runtime error 203 at 0001:0BA6.\n");
}

// Whatever the file holds, at whatever offset, the load either decodes or stops with 100, and
// writes nothing outside the screen.
TEST(LoaderRobustnessTest, AnyBytesAtAnyOffsetLeaveTheProcessIntact) {
  std::mt19937 random(20'240'601);
  scratch::Folder folder;
  const std::string store = folder / "UVRA.EXE";
  auto byte = [&] { return static_cast<uint8_t>(random()); };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<uint8_t> file;
    if (round % 2 == 0) {
      // Sheer noise, at times long enough to hold a palette block.
      file.resize(random() % 1'200);
      for (uint8_t& b : file) b = byte();
    } else {
      // A plausible header with noise for pixels: markers, layout and sizes as they come.
      const uint8_t byteMarker = byte();
      const uint8_t wordMarker = byte();
      Record record = pixelsOnly({}, byteMarker, wordMarker, byte());
      record.byteMarker = round % 3 == 0 ? record.wordMarker : record.byteMarker;
      record.packed.resize(random() % 3'000);
      for (uint8_t& b : record.packed) b = random() % 4 == 0 ? record.wordMarker : byte();
      file = fileWith(record);
      if (round % 5 == 1) file.resize(random() % file.size());
    }
    scratch::writeBytes(store, file);
    pc::MachineConfig config;
    config.echoConsole = false;
    pc::Machine machine(config);
    const pc::ScopedMachine current(machine);
    prepareScreen(machine);
    const auto offset = static_cast<uint32_t>(random() % (file.size() + 40));
    const int code = machine.run([&] { uvra::LoadPicture(store, offset, kScreen); });
    EXPECT_TRUE(code == 0 || code == 100) << code;
    ASSERT_TRUE(guardsIntact(machine));
  }
}

TEST(LoaderRobustnessTest, DecodingAnyBytesStaysInsideTheScreen) {
  std::mt19937 random(7);
  pc::MachineConfig config;
  config.echoConsole = false;
  pc::Machine machine(config);
  const pc::ScopedMachine current(machine);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    prepareScreen(machine);
    // Exactly as long as the decoder is told, so that a sanitiser sees any read past it.
    std::vector<uint8_t> packed(random() % 4'000);
    const auto byteMarker = static_cast<uint8_t>(random() % 4);
    const auto wordMarker = static_cast<uint8_t>(random() % 4);
    for (uint8_t& b : packed) b = static_cast<uint8_t>(random() % 2 ? random() % 4 : random());
    uvra::DecodePackedPixels(packed.data(), static_cast<uint16_t>(packed.size()), byteMarker,
                             wordMarker, static_cast<uint8_t>(random() % 3), kScreen);
    ASSERT_TRUE(guardsIntact(machine));
  }
}

}  // namespace
