// The intro's entry: the whole show, once, from start-up to exit.
#pragma once

#include <cstdint>
#include <optional>

namespace uvra {

// What the person running the show chose in place of the intro's draws: a reveal kind (1 to 11)
// and a closing kind (1 to 5). The draws are made all the same, so that every later random
// number is the one the drawn show gets.
struct IntroChoices {
  std::optional<uint8_t> reveal;
  std::optional<uint8_t> closing;
};

// Runs the show with choices and ends the program; never returns.
[[noreturn]] void RunIntro(const IntroChoices& choices = {});

// The panning loop: sweeps a 320-column window over slots 2 and 3 until a key waits.
void PanUntilKey();

// Composes the frame at pan offset i (1 to 194) in slot 1 and copies it to the display.
void ShowPanFrame(int16_t offset);

// Zeroes every global of the program, as loading a fresh image into memory does.
void ClearProgramGlobals();

}  // namespace uvra
