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

}  // namespace pc
