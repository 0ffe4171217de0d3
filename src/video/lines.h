// The line, row, column and span primitives that the transitions draw with.
#pragma once

#include <cstdint>

#include "video/screens.h"

namespace uvra {

// Copies the pixels of the line from (x1, y1) to (x2, y2), in that order, from source to the same
// places of destination.
void CopyLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, Screen source, Screen destination);
// Sets the 320 pixels of a row to colour, left to right.
void FillRow(int16_t row, Screen screen, uint8_t colour);
// Sets the 200 pixels of a column to colour, top to bottom.
void FillColumn(int16_t column, Screen screen, uint8_t colour);
// Copies row sourceRow of source into row destinationRow of destination.
void CopyRow(int16_t sourceRow, Screen source, int16_t destinationRow, Screen destination);
// Copies columns x1 to x2 of row y of source to row dy of destination from column dx on; the
// leftmost pixel of an odd span moves alone and first.
void CopySpan(int16_t x1, int16_t x2, int16_t y, Screen source, int16_t dx, int16_t dy,
              Screen destination);

}  // namespace uvra
