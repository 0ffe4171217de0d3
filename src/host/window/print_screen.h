// Print Screen: the picture on the screen saved as a PNG, every pixel a 5 x 6 block (1600 x 1200,
// the picture at 4:3 in whole pixels).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pc/memory.h"

namespace host {

// The first of folder/uvra-1.png, uvra-2.png, ... that isn't there yet.
[[nodiscard]] std::string freePictureName(const std::string& folder);

// Writes the picture of colour indices in the 6-bit DAC's colours to a new file in folder, never
// over one that is there, and returns its path. Throws std::runtime_error with one line naming
// the file when it can't be written.
std::string savePicture(const std::string& folder, std::span<const uint8_t, pc::kVideoBytes> pixels,
                        std::span<const uint8_t, 768> dac);

}  // namespace host
