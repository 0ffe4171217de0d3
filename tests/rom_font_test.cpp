// The ROM's 8x8 character table: where a fresh PC has it, what it holds, and the build-time tool
// that makes it from the console font.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "font_file.h"
#include "pc/runtime.h"
#include "pc_fixture.h"
#include "run_program.h"

namespace {

constexpr uint16_t kFontSegment = 0xF000;
constexpr uint16_t kFontOffset = 0xFA6E;

class RomFontTest : public testing_pc::PcTest {
 protected:
  // The 8 bytes of code c in the ROM, as the program reads them in place.
  static std::array<uint8_t, 8> romGlyph(uint8_t c) {
    std::array<uint8_t, 8> glyph{};
    std::memcpy(glyph.data(), rt::Absolute(kFontSegment, kFontOffset) + 8 * c, 8);
    return glyph;
  }
};

TEST_F(RomFontTest, HoldsThePcGlyphsBitSevenLeftmostRowsFromTheTop) {
  struct Case {
    uint8_t code;
    std::array<uint8_t, 8> glyph;
  };
  constexpr Case kCases[] = {
      {0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},    // blank
      {'A', {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},  // its apex at the top
      {'/', {0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x80, 0x00}},  // from top right to bottom left
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "code " << int{c.code});
    EXPECT_EQ(romGlyph(c.code), c.glyph);
  }
}

TEST_F(RomFontTest, EveryCodeIsTheConsoleFontsGlyph) {
  const testing_font::Glyphs file = testing_font::fileGlyphs();
  for (int code = 0; code < testing_font::kCodes; ++code) {
    SCOPED_TRACE(testing::Message() << "code " << code);
    EXPECT_EQ(0,
              std::memcmp(romGlyph(static_cast<uint8_t>(code)).data(), file.data() + 8 * code, 8));
  }
}

// Writes bytes to path through zlib, as a gzip file.
void writeGzip(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  gzFile file = gzopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())),
            static_cast<int>(bytes.size()));
  gzclose(file);
}

// A PSF1 font of 256 glyphs: its header, then glyphBytes bytes of glyphs (a run 1, 2, 3, ...).
std::vector<uint8_t> psf1(uint8_t magic0, uint8_t charSize, size_t glyphBytes) {
  std::vector<uint8_t> bytes{magic0, 0x04, 0x00, charSize};
  for (size_t i = 0; i < glyphBytes; ++i) bytes.push_back(static_cast<uint8_t>(i + 1));
  return bytes;
}

TEST(RomFontTool, TakesOnlyAnEightByEightPsf1FontAndNamesThePackageOtherwise) {
  struct Case {
    const char* name;
    bool writeFile;
    uint8_t magic0;
    uint8_t charSize;
    size_t glyphBytes;
    bool accepted;
  };
  constexpr Case kCases[] = {
      {"256 glyphs of 8 rows", true, 0x36, 8, 256 * 8, true},
      {"just the 128 glyphs the table needs", true, 0x36, 8, 128 * 8, true},
      {"no file", false, 0x36, 8, 0, false},
      {"not a PSF1 font", true, 0x37, 8, 256 * 8, false},
      {"glyphs of 16 rows", true, 0x36, 16, 256 * 16, false},
      {"fewer than 128 glyphs", true, 0x36, 8, 127 * 8, false},
      {"no more than a header", true, 0x36, 8, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const testing_run::ScratchFolder folder;
    if (c.writeFile) writeGzip(folder / "font.psf.gz", psf1(c.magic0, c.charSize, c.glyphBytes));
    const auto result =
        testing_run::runProgram(UVRA_ROMFONT_TOOL, {"font.psf.gz", "glyphs.cpp"}, folder.path());
    EXPECT_EQ(result.exitCode == 0, c.accepted) << result.err;
    EXPECT_EQ(std::filesystem::exists(folder / "glyphs.cpp"), c.accepted);
    if (c.accepted) continue;
    EXPECT_NE(result.err.find("font.psf.gz"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("console-data"), std::string::npos) << result.err;
  }
}

}  // namespace
