/*
 * Copies the table's 1,024 glyph bytes into ROM, ending at F000:FE6D.
 */
#include "pc/rom_font.h"

#include <algorithm>

namespace pc {

void installRomFont(Memory& memory) {
  const RomFontTable& glyphs = romFontGlyphs();
  std::copy(glyphs.begin(), glyphs.end(), memory.at(kRomSegment, kRomFontOffset));
}

}  // namespace pc
