// The keys of a PC keyboard by name, as the BIOS reports them.
#pragma once

#include <optional>
#include <string_view>

#include "pc/keyboard.h"

namespace pc {

// What pressing a named key does to the BIOS.
enum class KeyEffect {
  Key,        // a keystroke goes into the buffer
  Nothing,    // Shift, Ctrl or Alt alone: nothing reaches the buffer
  CtrlBreak,  // the break: remembered, and the empty key goes in
};

struct NamedKey {
  KeyEffect effect = KeyEffect::Key;
  BiosKey key{};
};

// The key called name: a letter (upper case means with Shift) or digit, "space", "enter", "esc",
// "tab", "backspace", "f1" to "f12", "up", "down", "left", "right", "home", "end", "pgup", "pgdn",
// "ins", "del", "shift", "ctrl", "alt" or "ctrl-break". Cursor and function keys are extended
// keys: character code 0.
[[nodiscard]] std::optional<NamedKey> findNamedKey(std::string_view name);

// The scan code of the letter or digit c on the PC keyboard, or 0 for any other character.
[[nodiscard]] uint8_t scanCodeOf(char c);

// A key of the PC keyboard by its make code in scan code set 1. Grey marks the keys that the
// enhanced keyboard sends with an E0 prefix: the grey cursor block, keypad Enter and /, and
// Ctrl+Pause (which it sends as E0 46, the Break of Ctrl+Scroll Lock).
struct KeyboardKey {
  uint8_t scan = 0;
  bool grey = false;
};

// The shift and lock keys as the BIOS keeps them while another key is pressed.
struct ShiftState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

// What the BIOS keyboard interrupt makes of key pressed with shifts held, as the enhanced
// keyboard's BIOS does with the US layout: a keystroke (an extended one, character code 0, for
// the cursor and function keys and the Alt combinations), nothing (a shift or lock key alone,
// Pause, Print Screen, or a combination the BIOS ignores), or Ctrl-Break.
[[nodiscard]] NamedKey keystrokeOf(KeyboardKey key, ShiftState shifts);

}  // namespace pc
