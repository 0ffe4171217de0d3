// The ROM BIOS 8x8 graphics character table for codes 0 to 127, at F000:FA6E, as programs read
// it in place. Its glyphs are made at build time from the console font the system ships.
#pragma once

#include <array>
#include <cstdint>

#include "pc/memory.h"

namespace pc {

inline constexpr uint16_t kRomFontOffset = 0xFA6E;  // within kRomSegment
inline constexpr int kRomFontCodes = 128;           // the table covers codes 0 to 127
inline constexpr int kRomFontGlyphBytes = 8;        // one byte a row, from the top; bit 7 leftmost

using RomFontTable = std::array<uint8_t, kRomFontCodes * kRomFontGlyphBytes>;

// The glyphs of codes 0 to 127, 8 bytes a code (defined in the source made at build time).
[[nodiscard]] const RomFontTable& romFontGlyphs();

// Lays the table into the ROM at F000:FA6E, as it stands in every PC from power-on.
void installRomFont(Memory& memory);

}  // namespace pc
