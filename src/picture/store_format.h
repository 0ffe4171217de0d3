// The picture store's layout: the file the show reads its pictures from, where the two records
// lie in it, and the fixed fields of a picture record. The loader reads it; the packer writes it.
#pragma once

#include <cstdint>

#include "video/screens.h"

namespace uvra {

inline constexpr char kStoreFileName[] = "UVRA.EXE";     // the program's own file, no path added
inline constexpr uint32_t kFirstRecordOffset = 13'056;   // record 1, the first picture (3300h)
inline constexpr uint32_t kSecondRecordOffset = 76'602;  // record 2, the second picture (12B3Ah)

inline constexpr uint16_t kTitleBytes = 30;  // a record's title field, which the loader skips
inline constexpr uint8_t kGreyBase = 100;    // a palette byte b >= 100 is one grey, b - 100
inline constexpr uint8_t kRowLayout = 1;     // Layout 1 codes rows; any other value, columns
inline constexpr uint16_t kPicturePixels = kScreenBytes;  // one screen's, indices 0 to 63,999

}  // namespace uvra
