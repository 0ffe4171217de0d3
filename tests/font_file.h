// The console font the build made the ROM table from, read straight from its file, and pictures
// of glyphs placed as the intro's text drawing must place them.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace testing_font {

inline constexpr int kCodes = 128;
inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
using Glyphs = std::array<uint8_t, kCodes * 8>;
using Picture = std::vector<uint8_t>;  // 320 x 200 colour indices, row by row

// Codes 0 to 127 of the PSF1 font at UVRA_ROM_FONT, behind its 4-byte header.
inline Glyphs fileGlyphs() {
  Glyphs glyphs{};
  gzFile file = gzopen(UVRA_ROM_FONT, "rb");
  if (file == nullptr) {
    ADD_FAILURE() << "cannot open " << UVRA_ROM_FONT;
    return glyphs;
  }
  std::array<uint8_t, 4> header{};
  const bool read = gzread(file, header.data(), 4) == 4 &&
                    gzread(file, glyphs.data(), glyphs.size()) == int{glyphs.size()};
  gzclose(file);
  EXPECT_TRUE(read) << "short font file " << UVRA_ROM_FONT;
  return glyphs;
}

// Sets the glyph's set bits in colour in the 8x8 cell whose left column is left: bit 7 of a row
// on the left column, rows from the top.
inline void putGlyph(Picture& picture, int left, int top, const Glyphs& glyphs, uint8_t code,
                     uint8_t colour) {
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      if (glyphs[code * 8 + row] & (0x80 >> column)) {
        picture[(top + row) * kWidth + left + column] = colour;
      }
    }
  }
}

// Puts text's characters side by side, the first cell starting at column left.
inline void putText(Picture& picture, int left, int top, const Glyphs& glyphs,
                    std::string_view text, uint8_t colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    putGlyph(picture, left + 8 * static_cast<int>(i), top, glyphs, static_cast<uint8_t>(text[i]),
             colour);
  }
}

// The display as the title card leaves it: the title's cells from column 105 and the stroke in
// the cell of the L (from column 121), rows 96 to 103, in colour 1 on background.
inline Picture titlePicture(const Glyphs& glyphs, uint8_t background) {
  Picture picture(kWidth * kHeight, background);
  putText(picture, 105, 96, glyphs, "KALMORIAN UVRA", 1);
  putText(picture, 121, 96, glyphs, "/", 1);
  return picture;
}

}  // namespace testing_font
