// The window's keyboard: what a key pressed in the window does to the PC, worked out without a
// display so that it can be checked on its own.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>

#include "pc/bios_keys.h"

namespace host {

// A key of the window as a player, which the PC never sees.
enum class PlayerKey : uint8_t {
  None,
  Pause,     // P: pauses, or plays on
  StepBack,  // the comma: a refresh back, while paused
  StepOn,    // the full stop: a refresh on, while paused
  Restart,   // Home: back to the show's start
  Back,      // Left: 5 s back
  On,        // Right: 5 s on
};

// What one key press in the window does.
struct WindowKey {
  bool togglesFullscreen = false;  // Alt+Enter, the host's own shortcut, which the PC never sees
  bool savesPicture = false;       // Print Screen, likewise the host's: the picture as a PNG
  PlayerKey player = PlayerKey::None;           // without Ctrl or Alt: pause, step and seek
  pc::NamedKey pc{pc::KeyEffect::Nothing, {}};  // what reaches the PC's keyboard
};

// The key at scancode (where it sits on the keyboard, whatever the layout says) pressed with the
// modifiers and locks of modifiers (SDL_Keymod bits): a keystroke as the PC keyboard at that
// place gives it, Ctrl-Break for Ctrl+Pause or Ctrl+Scroll Lock, nothing for a modifier, lock or
// Windows key alone or a key the PC keyboard lacks, the fullscreen toggle, the picture saved, or
// (with neither Ctrl nor Alt) a player's key: P, the comma, the full stop, Home, Left, Right.
[[nodiscard]] WindowKey mapWindowKey(SDL_Scancode scancode, uint16_t modifiers);

}  // namespace host
