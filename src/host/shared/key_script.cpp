/*
 * Reads and writes the entries of the key script. parseKeyPress splits an entry at its first
 * colon, checks the number and looks the name up. keyNameOf goes the other way, looking up one
 * known name after another until one gives the same keystroke, and formatKeyPress builds on it.
 */
#include "host/shared/key_script.h"

#include <array>
#include <charconv>
#include <string>

namespace host {
namespace {

constexpr std::string_view kKeyNames =
    "a letter or digit, space, enter, esc, tab, backspace, f1-f12, up, down, left, right, home, "
    "end, pgup, pgdn, ins, del, shift, ctrl, alt, ctrl-break";

// Every name of pc::findNamedKey that is not a single letter or digit.
constexpr std::array<std::string_view, 31> kWordNames{
    "space", "enter", "esc",  "tab",   "backspace", "f1",   "f2",        "f3",
    "f4",    "f5",    "f6",   "f7",    "f8",        "f9",   "f10",       "f11",
    "f12",   "up",    "down", "left",  "right",     "home", "end",       "pgup",
    "pgdn",  "ins",   "del",  "shift", "ctrl",      "alt",  "ctrl-break"};

constexpr std::string_view kLettersAndDigits =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// The key field is compared only for KeyEffect::Key; for the other effects an equal effect is
// enough.
bool sameKeystroke(const pc::NamedKey& a, const pc::NamedKey& b) {
  return a.effect == b.effect && (a.effect != pc::KeyEffect::Key || a.key == b.key);
}

}  // namespace

std::optional<KeyPress> parseKeyPress(const std::string& text, std::string& error) {
  const auto colon = text.find(':');
  const std::string msText = text.substr(0, colon);
  // Without a colon the whole text is the number and the key is space: "500" is 500 and space,
  // "500:f1" is 500 and f1.
  const std::string name = colon == std::string::npos ? "space" : text.substr(colon + 1);
  KeyPress press;
  const auto [end, ec] = std::from_chars(msText.data(), msText.data() + msText.size(), press.ms);
  // from_chars stops at the first character it can't use, so the check on end is what refuses
  // "12ab".
  if (msText.empty() || ec != std::errc() || end != msText.data() + msText.size() ||
      press.ms > kMaxMachineMs) {
    error = "wants MS[:NAME] with MS a whole number of milliseconds up to " +
            std::to_string(kMaxMachineMs) + ", not '" + text + "'";
    return std::nullopt;
  }
  const auto key = pc::findNamedKey(name);
  if (!key) {
    error =
        "wants one of the keys' names, not '" + name + "'; the names are " + std::string(kKeyNames);
    return std::nullopt;
  }
  press.key = *key;
  return press;
}

std::optional<std::string> keyNameOf(const pc::NamedKey& key) {
  for (const std::string_view name : kWordNames) {
    // The result is dereferenced unchecked, so a name added to either list must be one
    // findNamedKey knows.
    if (sameKeystroke(*pc::findNamedKey(name), key)) return std::string(name);
  }
  for (const char c : kLettersAndDigits) {
    const std::string name(1, c);
    if (sameKeystroke(*pc::findNamedKey(name), key)) return name;
  }
  return std::nullopt;
}

std::string formatKeyPress(const KeyPress& press) {
  const std::string name = keyNameOf(press.key).value_or("space");
  const std::string ms = std::to_string(press.ms);
  return name == "space" ? ms : ms + ":" + name;
}

}  // namespace host
