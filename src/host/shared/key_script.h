// The key script: keys pressed at moments of the machine clock, as the command line's --key
// entries and the page's keys parameter write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios_keys.h"

namespace host {

// The latest moment of the machine clock the command line and the page can name: 10,000,000,000
// ms, about 115 days, well inside the 213 days the clock's picoseconds hold, so that no moment
// named wraps round to one early in the show.
inline constexpr uint64_t kMaxMachineMs = 10'000'000'000;

// A key of the key script: pressed at a moment of the machine clock.
struct KeyPress {
  uint64_t ms = 0;
  pc::NamedKey key;
};

// The key script entry "MS[:NAME]", or nothing with why in error.
[[nodiscard]] std::optional<KeyPress> parseKeyPress(const std::string& text, std::string& error);

// The name the key script knows key by ("space", "f1", "Q", "ctrl-break"), or none when no name
// gives that very keystroke (a control code, a character of the US layout's punctuation).
[[nodiscard]] std::optional<std::string> keyNameOf(const pc::NamedKey& key);

// One entry as parseKeyPress reads it: "MS" for a space, else "MS:NAME"; a key without a name
// is written as the space that ends the pan all the same.
[[nodiscard]] std::string formatKeyPress(const KeyPress& press);

}  // namespace host
