// The closing transitions: the show's last picture brought to one colour.
#pragma once

#include <cstdint>

#include "video/screens.h"

namespace uvra {

// The closing kinds, numbered from 1.
inline constexpr uint8_t kClosingKinds = 5;

// Fills screen with colour by transition kind 1 to 5: 1 columns from both edges, 2 rows from
// both edges, 3 a fade to black, 4 a fade through white, 5 a fade through the negative. Kinds 3
// to 5 fade the DAC whatever screen is given and put its palette back at the end. The DAC's
// palette is as before and the WorkPalette all zero afterwards. Any other kind does nothing.
void CloseScreen(Screen screen, uint8_t colour, uint8_t kind);

}  // namespace uvra
