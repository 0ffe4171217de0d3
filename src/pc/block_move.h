// The processor's block moves of the program's drawing: rows of a screen moved as the PC's string
// moves did them, a row at a time, in as few host instructions as a row needs.
#pragma once

#include <cstdint>

namespace pc {

// Moves rows rows of width bytes from the segment at fromSegment to the one at toSegment, the
// first at offset from to offset to; each next row lies 320 bytes further on in both, the offsets
// wrapping at 64 KiB as within one segment. Each row is moved whole before the next, and a row
// whose source and destination overlap lands as memmove lands it, as the library's block move
// did.
void moveRows(uint8_t* toSegment, uint16_t to, const uint8_t* fromSegment, uint16_t from,
              uint32_t width, uint32_t rows);

}  // namespace pc
