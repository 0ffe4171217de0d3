#pragma once

#include <cstdint>
#include <span>

#include "palette.h"

namespace paint {

// The largest stored record picture 1 may take.
inline constexpr int kRecordLimit = 63546;

// Returns the bytes the run-length coder needs for pixels taken in order: literals cost 1,
// runs of 4 or more cost 3 (up to 255 long) or 4 (up to 65535); when all 256 colours occur,
// the two least-used colours (lowest index on ties) are markers and cost a run each time.
int packedSize(std::span<const std::uint8_t> pixels);

// Returns the bytes the palette takes: 1 for a grey entry, 3 for any other.
int paletteSize(const Palette& palette);

// Returns the whole stored record: header, palette, and the packed pixels.
int recordSize(std::span<const std::uint8_t> pixels, const Palette& palette);

}  // namespace paint
