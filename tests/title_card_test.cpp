// The title card: where DrawRomText puts each cell, the two fades step by step, and the show's
// title card as the executable's trace and captured refreshes show it.
#include "sequence/title_card.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "font_file.h"
#include "pc/speed_profile.h"
#include "pc/vga.h"
#include "pc_fixture.h"
#include "picture/store_format.h"
#include "run_program.h"
#include "scratch.h"
#include "store_fields.h"
#include "trace_reader.h"
#include "video/adapter.h"

namespace {

using testing_font::Picture;

constexpr int kGuardBytes = 8 * 320;  // memory watched on either side of the display

uint32_t crcOf(const uint8_t* bytes, size_t length, uint32_t crc = 0) {
  return static_cast<uint32_t>(crc32(crc, bytes, static_cast<uInt>(length)));
}

// A background that holds neither colour 1 nor 0 anywhere, so that every write shows.
Picture patternPicture() {
  Picture picture(testing_font::kWidth * testing_font::kHeight);
  for (int y = 0; y < testing_font::kHeight; ++y) {
    for (int x = 0; x < testing_font::kWidth; ++x) {
      picture[y * testing_font::kWidth + x] = static_cast<uint8_t>(0x80 | ((3 * x + 5 * y) & 0x3F));
    }
  }
  return picture;
}

class TitleCardTest : public testing_pc::PcTest {
 protected:
  void SetUp() override { setDisplay(patternPicture()); }

  void setDisplay(const Picture& picture) {
    std::memcpy(uvra::ScreenBytes(uvra::DisplayScreen), picture.data(), picture.size());
  }
  [[nodiscard]] Picture display() {
    const uint8_t* bytes = uvra::ScreenBytes(uvra::DisplayScreen);
    return Picture(bytes, bytes + testing_font::kWidth * testing_font::kHeight);
  }
  // The memory just before the display and just behind its 64,000 bytes.
  [[nodiscard]] std::vector<uint8_t> guards() {
    const uint8_t* video = uvra::ScreenBytes(uvra::DisplayScreen);
    std::vector<uint8_t> bytes(video - kGuardBytes, video);
    bytes.insert(bytes.end(), video + 64'000, video + 64'000 + kGuardBytes);
    return bytes;
  }
  [[nodiscard]] std::array<uint8_t, 3> dacEntry1() const {
    const auto& dac = machine_.vga().dac();
    return {dac[3], dac[4], dac[5]};
  }

  const testing_font::Glyphs glyphs_ = testing_font::fileGlyphs();
};

// Which characters of a text are drawn, and with the first cell where.
TEST_F(TitleCardTest, DrawRomTextPutsEachCellOneColumnRightOfXAndSkipsWhatItCannotDraw) {
  struct Case {
    const char* name;
    int16_t x;
    int16_t y;
    std::array<uint8_t, 4> text;  // length-prefixed
    uint8_t drawn;                // bit i - 1 set: character i is drawn
  };
  constexpr Case kCases[] = {
      {"first cell from column x + 1", 0, 0, {2, 'A', '/'}, 0b11},
      {"a cell from column 0", -1, 0, {1, 'A'}, 0b1},
      {"a cell from column -1", -2, 0, {2, 'A', 'B'}, 0b10},
      {"a cell to column 319", 311, 192, {1, 'A'}, 0b1},
      {"a second cell to column 320", 304, 100, {2, 'A', 'B'}, 0b01},
      {"a cell to row 200", 100, 193, {1, 'A'}, 0},
      {"a cell from row -1", 100, -1, {1, 'A'}, 0},
      {"cells far right", 32'760, 0, {3, 'A', 'B', 'C'}, 0},
      {"cells far left", -32'768, 0, {3, 'A', 'B', 'C'}, 0},
      {"a code from 128 up keeps its cell", 104, 96, {3, 'A', 0x80, 'B'}, 0b101},
      {"code 255", 104, 96, {1, 0xFF}, 0},
      {"an empty text", 104, 96, {0, 'A'}, 0},
  };
  // Behind the table the ROM holds other bytes (its code), which are no glyphs.
  uint8_t* behindTable = machine_.memory().at(0xF000, 0xFA6E) + 128 * 8;
  std::memset(behindTable, 0xFF, 128 * 8);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    setDisplay(patternPicture());
    const std::vector<uint8_t> guardsBefore = guards();
    uvra::DrawRomText(c.x, c.y, uvra::DisplayScreen, c.text.data(), 1);

    Picture expected = patternPicture();
    for (int i = 1; i <= c.text[0]; ++i) {
      if (c.drawn & (1 << (i - 1))) {
        testing_font::putGlyph(expected, c.x + 8 * i - 7, c.y, glyphs_, c.text[i], 1);
      }
    }
    EXPECT_TRUE(display() == expected);
    EXPECT_TRUE(guards() == guardsBefore);
  }
}

// The title's cells span columns 105 to 216 and rows 96 to 103; pixels under clear bits keep
// the background; the stroke adds to the L's cell alone.
TEST_F(TitleCardTest, TitleAndStrokeLandInTheirCellsOverWhatLiesThere) {
  uvra::DrawRomText(uvra::kTitleX, uvra::kTitleY, uvra::DisplayScreen, uvra::kTitleText.data(),
                    uvra::kTitleColour);
  Picture titleOnly = patternPicture();
  testing_font::putText(titleOnly, 105, 96, glyphs_, "KALMORIAN UVRA", 1);
  ASSERT_TRUE(display() == titleOnly);

  uvra::DrawRomText(uvra::kStrokeX, uvra::kStrokeY, uvra::DisplayScreen, uvra::kStrokeText.data(),
                    uvra::kTitleColour);
  int changed = 0;
  const Picture withStroke = display();
  for (int y = 0; y < testing_font::kHeight; ++y) {
    for (int x = 0; x < testing_font::kWidth; ++x) {
      if (withStroke[y * 320 + x] == titleOnly[y * 320 + x]) continue;
      ++changed;
      EXPECT_TRUE(x >= 121 && x <= 128 && y >= 96 && y <= 103) << "at " << x << ", " << y;
    }
  }
  EXPECT_GT(changed, 0);
  Picture both = titleOnly;
  testing_font::putGlyph(both, 121, 96, glyphs_, '/', 1);
  EXPECT_TRUE(withStroke == both);
}

// Each fade step: the next retrace, then DAC entry 1 to the level, then 10 ms; one a refresh.
TEST_F(TitleCardTest, FadesStepThroughTheGreyLevelsOneARefresh) {
  struct Case {
    const char* name;
    void (*run)();
    int drawings;  // DrawRomText calls before the first step
    int firstLevel;
    int step;
    std::array<uint8_t, 3> endsAt;
  };
  constexpr Case kCases[] = {
      {"ShowTitleCard", uvra::ShowTitleCard, 2, 1, +1, {63, 63, 63}},
      {"HideTitleCard", uvra::HideTitleCard, 0, 62, -1, {0, 0, 0}},
  };
  setDisplay(Picture(64'000, 0));
  uvra::SetColor(uvra::kTitleColour, 0, 0, 0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    observer_.events.clear();
    c.run();

    std::vector<std::string> expectedOps(c.drawings, "DrawRomText");
    for (int s = 0; s < 63; ++s) {
      expectedOps.insert(expectedOps.end(), {"WaitRetrace", "SetColor", "Delay"});
    }
    EXPECT_EQ(observer_.ops({"Refresh"}), expectedOps);

    int level = c.firstLevel;
    int64_t lastRefresh = -1;
    for (const testing_pc::Recorded& r : observer_.events) {
      const int64_t refresh = observer_.refreshAt(r.timeUs);
      if (r.op == "Delay") {
        EXPECT_EQ(r.event.field("ms"), 10);
      }
      if (r.op != "SetColor") continue;
      SCOPED_TRACE(testing::Message() << "level " << level);
      EXPECT_EQ(r.event.field("index"), 1);
      EXPECT_EQ(r.event.rgb,
                (std::array<uint8_t, 3>{uint8_t(level), uint8_t(level), uint8_t(level)}));
      if (lastRefresh >= 0) {
        EXPECT_EQ(refresh, lastRefresh + 1);
      }
      lastRefresh = refresh;
      level += c.step;
    }
    EXPECT_EQ(dacEntry1(), c.endsAt);
    EXPECT_TRUE(display() == testing_font::titlePicture(glyphs_, 0));
  }
}

// --- The executable ---------------------------------------------------------------------------

using testing_trace::fieldOf;

struct TitleTrace {
  std::vector<std::string> levels;      // DAC entry 1's writes, as "[r,g,b]"
  std::vector<int64_t> refreshOfLevel;  // the refresh under way at each
  std::string showPhase;                // the ShowTitleCard and HideTitleCard lines
  std::string hidePhase;
};

TitleTrace readTrace(const std::filesystem::path& path) {
  TitleTrace trace;
  const std::vector<testing_trace::TraceLine> lines = testing_trace::readTrace(path);
  // A Refresh line comes once its picture is taken, after what the program did in it until then:
  // the refresh under way at a moment is the latest to start at or before it.
  std::vector<std::pair<uint64_t, int64_t>> refreshes;
  for (const testing_trace::TraceLine& line : lines) {
    if (line.op == "Refresh") refreshes.emplace_back(line.t, line.number("n").value_or(-1));
  }
  std::sort(refreshes.begin(), refreshes.end());
  for (const testing_trace::TraceLine& line : lines) {
    if (line.op == "SetColor" && line.field("index") == "1") {
      trace.levels.push_back(line.field("rgb").value_or(""));
      const auto after = std::upper_bound(
          refreshes.begin(), refreshes.end(),
          std::pair<uint64_t, int64_t>{line.t, std::numeric_limits<int64_t>::max()});
      trace.refreshOfLevel.push_back(after == refreshes.begin() ? 0 : std::prev(after)->second);
    }
    if (line.op == "ShowTitleCard") trace.showPhase = line.line;
    if (line.op == "HideTitleCard") trace.hidePhase = line.line;
  }
  return trace;
}

std::string hex32(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// The checksum of the DAC as the mode set loads it, with entry 1 grey at level.
std::string dacCrcWithEntry1(uint8_t level) {
  pc::DacRegisters dac = pc::defaultVgaPalette();
  dac[3] = dac[4] = dac[5] = level;
  return hex32(crcOf(dac.data(), dac.size()));
}

// A captured refresh as 8-bit red, green, blue.
std::vector<uint8_t> readRgbPng(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << "cannot read " << path << ": " << image.message;
    return {};
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << "cannot decode " << path << ": " << image.message;
    return {};
  }
  EXPECT_EQ(image.width, 320u);
  EXPECT_EQ(image.height, 200u);
  return rgb;
}

// The title fades in and out over 63 refreshes each way, one level a refresh, on every PC; between
// the two it holds white while the pictures load (TheWhiteTitleHoldsWhileThePicturesAreRead...).
TEST(TitleCardShow, FadesInAndOutOverSixtyThreeRefreshesEachAtEverySpeed) {
  const testing_font::Glyphs glyphs = testing_font::fileGlyphs();
  const Picture title = testing_font::titlePicture(glyphs, 0);
  const std::string titleCrc = hex32(crcOf(title.data(), title.size()));
  constexpr const char* kSpeeds[] = {"486", "386", "pentium"};
  for (const char* speed : kSpeeds) {
    SCOPED_TRACE(speed);
    const testing_run::ScratchFolder folder;
    testing_run::copyStoreInto(folder.path());
    // The key ends the show as soon as the pan starts.
    const auto result = testing_run::runUvra(
        {"--headless", "--key", "2500", "--speed", speed, "--trace", "t.jsonl"}, folder.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const TitleTrace trace = readTrace(folder / "t.jsonl");

    // Start-up blacks entry 1, then 63 levels up and 63 down.
    ASSERT_EQ(trace.levels.size(), 1u + 63 + 63);
    EXPECT_EQ(trace.levels[0], "[0,0,0]");
    for (size_t s = 1; s < trace.levels.size(); ++s) {
      const int level = s <= 63 ? static_cast<int>(s) : 126 - static_cast<int>(s);
      const std::string grey = std::to_string(level);
      EXPECT_EQ(trace.levels[s], "[" + grey + "," + grey + "," + grey + "]") << "step " << s;
      if (s > 1 && s != 64) {
        EXPECT_EQ(trace.refreshOfLevel[s], trace.refreshOfLevel[s - 1] + 1) << "step " << s;
      }
    }

    EXPECT_EQ(fieldOf(trace.showPhase, "display_crc32"), titleCrc);
    EXPECT_EQ(fieldOf(trace.showPhase, "dac_crc32"), dacCrcWithEntry1(63));
    EXPECT_EQ(fieldOf(trace.hidePhase, "display_crc32"), titleCrc);
    EXPECT_EQ(fieldOf(trace.hidePhase, "dac_crc32"), dacCrcWithEntry1(0));
  }
}

// What loading one record costs on the machine clock, from the record's own bytes: every byte from
// PaletteSize to the last packed one read from the disk, and the decoder's runs and pixels.
pc::Picoseconds loadingTime(const std::vector<uint8_t>& store, size_t offset,
                            const pc::SpeedProfile& speed) {
  const testing_store::RecordFields f = testing_store::fieldsOf(store, offset);
  const uint8_t byteMarker = store[f.byteRunMarker];
  const uint8_t wordMarker = store[f.wordRunMarker];
  uint64_t runs = 0;
  uint64_t pixels = 0;
  for (size_t c = f.packedPixels; c < f.end;) {
    const uint8_t b = store[c];
    if (b == byteMarker) {
      pixels += store[c + 2];
      c += 3;
    } else if (b == wordMarker) {
      pixels += testing_store::wordAt(store, c + 2);
      c += 4;
    } else {
      ++pixels;
      ++c;
    }
    runs += b == byteMarker || b == wordMarker ? 1 : 0;
  }
  pixels = std::min<uint64_t>(pixels, 64'000);
  return (f.end - f.paletteSize) * pc::kPsPerSecond / speed.diskBytesPerSecond +
         runs * speed.decodeRunPs + pixels * speed.decodePixelPs;
}

// The white title stands while both records are read from the disk and decoded, on each PC for
// as long as its disk and processor take: the LoadPicture phases come that much after
// ShowTitleCard, and the fade-out's first step waits for the retrace after the second.
TEST(TitleCardShow, TheWhiteTitleHoldsWhileThePicturesAreReadAndDecoded) {
  struct Case {
    const char* speed;
    int64_t heldRefreshes;  // from the refresh that shows level 63 to the one that shows 62
  };
  constexpr Case kCases[] = {{"486", 14}, {"386", 24}, {"pentium", 4}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.speed);
    const testing_run::ScratchFolder folder;
    testing_run::copyStoreInto(folder.path());
    const auto result = testing_run::runUvra(
        {"--headless", "--key", "400", "--speed", c.speed, "--trace", "t.jsonl"}, folder.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<uint64_t> phaseUs;
    for (const testing_trace::TraceLine& line : testing_trace::readTrace(folder / "t.jsonl")) {
      if (line.op == "ShowTitleCard" || line.op == "LoadPicture") phaseUs.push_back(line.t);
    }
    ASSERT_EQ(phaseUs.size(), 3u);
    const std::vector<uint8_t> store = scratch::readBytes((folder / "UVRA.EXE").string());
    const pc::SpeedProfile speed = *pc::findSpeedProfile(c.speed);
    const size_t offsets[] = {uvra::kFirstRecordOffset, uvra::kSecondRecordOffset};
    for (size_t r = 0; r < 2; ++r) {
      SCOPED_TRACE(r + 1);
      const auto tookUs =
          static_cast<double>(loadingTime(store, offsets[r], speed) / pc::kPsPerMicrosecond);
      // Each moment is in whole microseconds, rounded down.
      EXPECT_NEAR(static_cast<double>(phaseUs[r + 1] - phaseUs[r]), tookUs, 1.0);
    }

    const TitleTrace trace = readTrace(folder / "t.jsonl");
    ASSERT_EQ(trace.levels.size(), 1u + 63 + 63);
    EXPECT_EQ(trace.refreshOfLevel[64] - trace.refreshOfLevel[63], c.heldRefreshes);
    // The hold ends at the first retrace after the second picture is decoded.
    const uint64_t loaded = pc::refreshAt(phaseUs[2] * pc::kPsPerMicrosecond);
    EXPECT_EQ(trace.refreshOfLevel[64], static_cast<int64_t>(loaded) + 1);
  }
}

// The show as a user runs it: the trace and the captured refreshes of the fade-in.
TEST(TitleCardShow, CapturedRefreshInTheFadeInShowsTheTitleInGrey) {
  const testing_font::Glyphs glyphs = testing_font::fileGlyphs();
  const Picture title = testing_font::titlePicture(glyphs, 0);
  const testing_run::ScratchFolder folder;
  testing_run::copyStoreInto(folder.path());
  const auto result = testing_run::runUvra(
      {"--headless", "--trace", "t.jsonl", "--capture", "frames/"}, folder.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const TitleTrace trace = readTrace(folder / "t.jsonl");
  ASSERT_EQ(trace.levels.size(), 1u + 63 + 63);
  ASSERT_EQ(trace.levels[32], "[32,32,32]");

  // Level 32 is written in the blanking of refresh n, right after its retrace, so refresh n,
  // captured as file n - 1 (000000.png is refresh 1), shows it whole.
  char name[32];
  std::snprintf(name, sizeof name, "%06lld.png",
                static_cast<long long>(trace.refreshOfLevel[32] - 1));
  const std::vector<uint8_t> rgb = readRgbPng(folder / "frames" / name);
  ASSERT_EQ(rgb.size(), title.size() * 3);
  constexpr uint8_t kGrey32 = (32 << 2) | (32 >> 4);  // level 32 in 8 bits
  int wrong = 0;
  for (size_t p = 0; p < title.size(); ++p) {
    const uint8_t want = title[p] == 1 ? kGrey32 : 0;
    if (rgb[3 * p] != want || rgb[3 * p + 1] != want || rgb[3 * p + 2] != want) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
