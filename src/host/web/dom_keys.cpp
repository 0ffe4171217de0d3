#include "host/web/dom_keys.h"

#include <array>
#include <optional>

namespace host {
namespace {

constexpr pc::NamedKey kNothing{pc::KeyEffect::Nothing, {}};
constexpr pc::NamedKey kCtrlBreak{pc::KeyEffect::CtrlBreak, {}};

struct Renamed {
  std::string_view code;
  std::string_view name;  // the PC key's name for pc::findNamedKey
};

// The keys the PC knows by name whose DOM code is not that name (findNamedKey takes "Enter",
// "Tab", "Backspace", "Home", "End", "Space" and "F1" to "F12" as they are).
constexpr std::array<Renamed, 10> kRenamed{{
    {"Escape", "esc"},
    {"NumpadEnter", "enter"},
    {"ArrowUp", "up"},
    {"ArrowDown", "down"},
    {"ArrowLeft", "left"},
    {"ArrowRight", "right"},
    {"PageUp", "pgup"},
    {"PageDown", "pgdn"},
    {"Insert", "ins"},
    {"Delete", "del"},
}};

struct Place {
  std::string_view code;
  uint8_t scan;
};

// The scan codes of the typing keys that are not letters or digits, and of the keypad, whose
// characters come from the layout (or, for the keypad with Num Lock off, are none).
constexpr std::array<Place, 27> kPlaces{{
    {"Minus", 0x0C},          {"Equal", 0x0D},          {"BracketLeft", 0x1A},
    {"BracketRight", 0x1B},   {"Semicolon", 0x27},      {"Quote", 0x28},
    {"Backquote", 0x29},      {"Backslash", 0x2B},      {"Comma", 0x33},
    {"Period", 0x34},         {"Slash", 0x35},          {"IntlBackslash", 0x56},
    {"NumpadMultiply", 0x37}, {"Numpad7", 0x47},        {"Numpad8", 0x48},
    {"Numpad9", 0x49},        {"NumpadSubtract", 0x4A}, {"Numpad4", 0x4B},
    {"Numpad5", 0x4C},        {"Numpad6", 0x4D},        {"NumpadAdd", 0x4E},
    {"Numpad1", 0x4F},        {"Numpad2", 0x50},        {"Numpad3", 0x51},
    {"Numpad0", 0x52},        {"NumpadDecimal", 0x53},  {"NumpadDivide", 0x35},
}};

constexpr std::string_view kLetterPrefix = "Key";   // KeyA to KeyZ
constexpr std::string_view kDigitPrefix = "Digit";  // Digit0 to Digit9

// The letter or digit a code names ("KeyQ" is 'q', "Digit7" is '7'), or none.
std::optional<char> letterOrDigitOf(std::string_view code) {
  for (const std::string_view prefix : {kLetterPrefix, kDigitPrefix}) {
    if (code.size() == prefix.size() + 1 && code.starts_with(prefix)) {
      char c = code.back();
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (pc::scanCodeOf(c) != 0) return c;
    }
  }
  return std::nullopt;
}

// The scan code of the key at code, when it is a typing key or on the keypad; else 0.
uint8_t typingScanOf(std::string_view code) {
  if (const auto c = letterOrDigitOf(code)) return pc::scanCodeOf(*c);
  for (const Place& place : kPlaces) {
    if (place.code == code) return place.scan;
  }
  return 0;
}

// The one ASCII character that key types, or 0 when it names a key or types something else.
uint8_t asciiOf(std::string_view key) {
  if (key.size() != 1) return 0;
  const auto c = static_cast<uint8_t>(key[0]);
  return c >= 0x20 && c < 0x7F ? c : 0;
}

}  // namespace

pc::NamedKey mapDomKey(const DomKey& key) {
  // The keyboard sends Ctrl+Pause as Ctrl+Scroll Lock; browsers may call that key "Cancel".
  if ((key.ctrl && (key.code == "Pause" || key.code == "ScrollLock")) || key.key == "Cancel") {
    return kCtrlBreak;
  }
  std::string_view name = key.code;
  for (const Renamed& r : kRenamed) {
    if (r.code == key.code) name = r.name;
  }
  if (const auto named = pc::findNamedKey(name)) return *named;
  const uint8_t scan = typingScanOf(key.code);
  if (scan == 0) return kNothing;
  // With Alt the BIOS gives the place alone; with Ctrl a letter becomes its control code.
  if (key.alt) return {pc::KeyEffect::Key, {0, scan}};
  uint8_t character = asciiOf(key.key);
  const auto letter = letterOrDigitOf(key.code);
  if (key.ctrl && letter && *letter >= 'a') character = static_cast<uint8_t>(*letter - 'a' + 1);
  return {pc::KeyEffect::Key, {character, scan}};
}

}  // namespace host
