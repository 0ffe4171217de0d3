// The picture store's reader: decodes one picture record into a screen and the picture palette.
#pragma once

#include <cstdint>
#include <string>

#include "video/palette.h"
#include "video/screens.h"

namespace uvra {

// The first picture's palette: all zero from start-up, written only by a record that carries one.
extern Palette PicturePalette;

// Reads the picture record at byte offset of fileName, decodes its pixels into screen and, when
// it carries a palette, its palette into the PicturePalette; stops the program on any failed
// file step or allocation. The reads take the disk's time and the decoding the processor's.
void LoadPicture(const std::string& fileName, uint32_t offset, Screen screen);

// What a decoding did: the runs it read and the pixels it wrote.
struct DecodedItems {
  uint32_t runs = 0;
  uint32_t pixels = 0;
};

// Decodes size bytes of run-length coded pixels into screen in the layout given (1: rows, any
// other value: columns). Pixels past index 63,999 are never written, and an item that would
// reach past the last byte ends the decoding unread.
DecodedItems DecodePackedPixels(const uint8_t* packed, uint16_t size, uint8_t byteMarker,
                                uint8_t wordMarker, uint8_t layout, Screen screen);

// All 256 palette registers take the PicturePalette at once, without a wait for the retrace.
void ApplyPicturePalette();

}  // namespace uvra
