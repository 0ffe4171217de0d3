#include "pc/bios_keys.h"

#include <array>
#include <string>

namespace pc {
namespace {

struct KeyName {
  std::string_view name;
  NamedKey named;
};

constexpr NamedKey key(uint8_t character, uint8_t scan) {
  return {KeyEffect::Key, {character, scan}};
}

constexpr std::array<KeyName, 31> kNamedKeys{{
    {"space", key(' ', 0x39)},
    {"enter", key('\r', 0x1C)},
    {"esc", key(0x1B, 0x01)},
    {"tab", key('\t', 0x0F)},
    {"backspace", key(0x08, 0x0E)},
    {"f1", key(0, 0x3B)},
    {"f2", key(0, 0x3C)},
    {"f3", key(0, 0x3D)},
    {"f4", key(0, 0x3E)},
    {"f5", key(0, 0x3F)},
    {"f6", key(0, 0x40)},
    {"f7", key(0, 0x41)},
    {"f8", key(0, 0x42)},
    {"f9", key(0, 0x43)},
    {"f10", key(0, 0x44)},
    {"f11", key(0, 0x85)},
    {"f12", key(0, 0x86)},
    {"up", key(0, 0x48)},
    {"down", key(0, 0x50)},
    {"left", key(0, 0x4B)},
    {"right", key(0, 0x4D)},
    {"home", key(0, 0x47)},
    {"end", key(0, 0x4F)},
    {"pgup", key(0, 0x49)},
    {"pgdn", key(0, 0x51)},
    {"ins", key(0, 0x52)},
    {"del", key(0, 0x53)},
    {"shift", {KeyEffect::Nothing, {}}},
    {"ctrl", {KeyEffect::Nothing, {}}},
    {"alt", {KeyEffect::Nothing, {}}},
    {"ctrl-break", {KeyEffect::CtrlBreak, {}}},
}};

// Scan codes of the letter rows and the digit row, left to right.
constexpr std::string_view kTopLetters = "qwertyuiop";    // 10h to 19h
constexpr std::string_view kMiddleLetters = "asdfghjkl";  // 1Eh to 26h
constexpr std::string_view kBottomLetters = "zxcvbnm";    // 2Ch to 32h
constexpr std::string_view kDigits = "1234567890";        // 02h to 0Bh

}  // namespace

uint8_t scanCodeOf(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const struct {
    std::string_view row;
    uint8_t first;
  } rows[] = {{kTopLetters, 0x10}, {kMiddleLetters, 0x1E}, {kBottomLetters, 0x2C}, {kDigits, 0x02}};
  for (const auto& r : rows) {
    const auto at = r.row.find(c);
    if (at != std::string_view::npos) return static_cast<uint8_t>(r.first + at);
  }
  return 0;
}

std::optional<NamedKey> findNamedKey(std::string_view name) {
  if (name.size() == 1 && scanCodeOf(name[0]) != 0) {
    return key(static_cast<uint8_t>(name[0]), scanCodeOf(name[0]));
  }
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const KeyName& k : kNamedKeys) {
    if (k.name == lower) return k.named;
  }
  return std::nullopt;
}

}  // namespace pc
