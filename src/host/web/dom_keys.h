// The page's keyboard: what a key pressed in the browser does to the PC, worked out from the
// key event's fields alone so that it can be checked without a browser.
#pragma once

#include <string_view>

#include "pc/bios_keys.h"

namespace host {

// A key press as the page's keydown event tells it.
struct DomKey {
  std::string_view code;  // KeyboardEvent.code: where the key sits, whatever the layout
  std::string_view key;   // KeyboardEvent.key: what it types in the user's layout, or its name
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// What the PC keyboard at the key's place gives the BIOS: the character the layout typed (a
// control code with Ctrl, an extended key with Alt) with the place's scan code; the cursor,
// editing and function keys as extended keys; Ctrl-Break for Ctrl+Pause or Ctrl+Scroll Lock;
// nothing for a modifier or lock key alone, or a key the PC keyboard lacks.
[[nodiscard]] pc::NamedKey mapDomKey(const DomKey& key);

}  // namespace host
