// The intro's entry: the whole show, once, from start-up to exit.
#pragma once

#include <cstdint>

namespace uvra {

// Runs the show and ends the program; never returns.
[[noreturn]] void RunIntro();

// The panning loop: sweeps a 320-column window over slots 2 and 3 until a key waits.
void PanUntilKey();

// Composes the frame at pan offset i (1 to 194) in slot 1 and copies it to the display.
void ShowPanFrame(int16_t offset);

// Zeroes every global of the program, as loading a fresh image into memory does.
void ClearProgramGlobals();

}  // namespace uvra
