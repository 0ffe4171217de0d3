#include "pc/bios_keys.h"

#include <array>
#include <string>

namespace pc {
namespace {

// How the shift and lock keys choose among a key's keystrokes.
enum class Group : uint8_t {
  Plain,   // Shift chooses the shifted keystroke
  Letter,  // Caps Lock turns the meaning of Shift round
  Keypad,  // Num Lock turns the meaning of Shift round; unshifted is the cursor key, shifted the
           // digit
};

// One key's keystrokes as the BIOS stores them, the scan code in the high byte and the character
// in the low byte (as the keyboard service returns them); 0 where the BIOS stores nothing. The
// grey keys' E0 character reads as 0 through the keyboard service the run time uses, and is kept
// so here.
struct KeyRow {
  KeyboardKey key;
  Group group;
  uint16_t normal;
  uint16_t shifted;
  uint16_t ctrl;
  uint16_t alt;
};

constexpr KeyRow plain(uint8_t scan, uint16_t normal, uint16_t shifted, uint16_t ctrl,
                       uint16_t alt) {
  return {{scan, false}, Group::Plain, normal, shifted, ctrl, alt};
}
constexpr KeyRow keypad(uint8_t scan, uint16_t cursor, uint16_t digit, uint16_t ctrl) {
  return {{scan, false}, Group::Keypad, cursor, digit, ctrl, 0};
}
constexpr KeyRow grey(uint8_t scan, uint16_t normal, uint16_t ctrl, uint16_t alt) {
  return {{scan, true}, Group::Plain, normal, normal, ctrl, alt};
}

// Every key but the letters, which follow their rows below.
constexpr std::array<KeyRow, 65> kKeyRows{{
    plain(0x01, 0x011B, 0x011B, 0x011B, 0x0100),  // Esc
    plain(0x02, 0x0231, 0x0221, 0, 0x7800),       // 1 !
    plain(0x03, 0x0332, 0x0340, 0x0300, 0x7900),  // 2 @
    plain(0x04, 0x0433, 0x0423, 0, 0x7A00),       // 3 #
    plain(0x05, 0x0534, 0x0524, 0, 0x7B00),       // 4 $
    plain(0x06, 0x0635, 0x0625, 0, 0x7C00),       // 5 %
    plain(0x07, 0x0736, 0x075E, 0x071E, 0x7D00),  // 6 ^
    plain(0x08, 0x0837, 0x0826, 0, 0x7E00),       // 7 &
    plain(0x09, 0x0938, 0x092A, 0, 0x7F00),       // 8 *
    plain(0x0A, 0x0A39, 0x0A28, 0, 0x8000),       // 9 (
    plain(0x0B, 0x0B30, 0x0B29, 0, 0x8100),       // 0 )
    plain(0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200),  // - _
    plain(0x0D, 0x0D3D, 0x0D2B, 0, 0x8300),       // = +
    plain(0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00),  // Backspace
    plain(0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500),  // Tab
    plain(0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00),  // [ {
    plain(0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00),  // ] }
    plain(0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00),  // Enter
    plain(0x27, 0x273B, 0x273A, 0, 0x2700),       // ; :
    plain(0x28, 0x2827, 0x2822, 0, 0x2800),       // ' "
    plain(0x29, 0x2960, 0x297E, 0, 0x2900),       // ` ~
    plain(0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00),  // \ |
    plain(0x33, 0x332C, 0x333C, 0, 0x3300),       // , <
    plain(0x34, 0x342E, 0x343E, 0, 0x3400),       // . >
    plain(0x35, 0x352F, 0x353F, 0, 0x3500),       // / ?
    plain(0x37, 0x372A, 0x372A, 0x9600, 0x3700),  // keypad *
    plain(0x39, 0x3920, 0x3920, 0x3920, 0x3920),  // Space
    plain(0x3B, 0x3B00, 0x5400, 0x5E00, 0x6800),  // F1
    plain(0x3C, 0x3C00, 0x5500, 0x5F00, 0x6900),  // F2
    plain(0x3D, 0x3D00, 0x5600, 0x6000, 0x6A00),  // F3
    plain(0x3E, 0x3E00, 0x5700, 0x6100, 0x6B00),  // F4
    plain(0x3F, 0x3F00, 0x5800, 0x6200, 0x6C00),  // F5
    plain(0x40, 0x4000, 0x5900, 0x6300, 0x6D00),  // F6
    plain(0x41, 0x4100, 0x5A00, 0x6400, 0x6E00),  // F7
    plain(0x42, 0x4200, 0x5B00, 0x6500, 0x6F00),  // F8
    plain(0x43, 0x4300, 0x5C00, 0x6600, 0x7000),  // F9
    plain(0x44, 0x4400, 0x5D00, 0x6700, 0x7100),  // F10
    plain(0x4A, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00),  // keypad -
    plain(0x4E, 0x4E2B, 0x4E2B, 0x9000, 0x4E00),  // keypad +
    plain(0x56, 0x565C, 0x567C, 0, 0),            // the 102-key keyboard's extra key
    plain(0x57, 0x8500, 0x8700, 0x8900, 0x8B00),  // F11
    plain(0x58, 0x8600, 0x8800, 0x8A00, 0x8C00),  // F12
    keypad(0x47, 0x4700, 0x4737, 0x7700),         // keypad 7 Home
    keypad(0x48, 0x4800, 0x4838, 0x8D00),         // keypad 8 Up
    keypad(0x49, 0x4900, 0x4939, 0x8400),         // keypad 9 PgUp
    keypad(0x4B, 0x4B00, 0x4B34, 0x7300),         // keypad 4 Left
    keypad(0x4C, 0, 0x4C35, 0x8F00),              // keypad 5
    keypad(0x4D, 0x4D00, 0x4D36, 0x7400),         // keypad 6 Right
    keypad(0x4F, 0x4F00, 0x4F31, 0x7500),         // keypad 1 End
    keypad(0x50, 0x5000, 0x5032, 0x9100),         // keypad 2 Down
    keypad(0x51, 0x5100, 0x5133, 0x7600),         // keypad 3 PgDn
    keypad(0x52, 0x5200, 0x5230, 0x9200),         // keypad 0 Ins
    keypad(0x53, 0x5300, 0x532E, 0x9300),         // keypad . Del
    grey(0x1C, 0x1C0D, 0x1C0A, 0xA600),           // keypad Enter
    grey(0x35, 0x352F, 0x9500, 0xA400),           // keypad /
    grey(0x47, 0x4700, 0x7700, 0x9700),           // Home
    grey(0x48, 0x4800, 0x8D00, 0x9800),           // Up
    grey(0x49, 0x4900, 0x8400, 0x9900),           // PgUp
    grey(0x4B, 0x4B00, 0x7300, 0x9B00),           // Left
    grey(0x4D, 0x4D00, 0x7400, 0x9D00),           // Right
    grey(0x4F, 0x4F00, 0x7500, 0x9F00),           // End
    grey(0x50, 0x5000, 0x9100, 0xA000),           // Down
    grey(0x51, 0x5100, 0x7600, 0xA100),           // PgDn
    grey(0x52, 0x5200, 0x9200, 0xA200),           // Ins
    grey(0x53, 0x5300, 0x9300, 0xA300),           // Del
}};
static_assert(kKeyRows.back().key.scan != 0, "every row of the table is filled in");

// Scan codes of the letter rows and the digit row, left to right.
constexpr std::string_view kTopLetters = "qwertyuiop";    // 10h to 19h
constexpr std::string_view kMiddleLetters = "asdfghjkl";  // 1Eh to 26h
constexpr std::string_view kBottomLetters = "zxcvbnm";    // 2Ch to 32h
constexpr std::string_view kDigits = "1234567890";        // 02h to 0Bh

constexpr uint8_t kScrollLockScan = 0x46;  // with Ctrl, the Break

struct Row {
  std::string_view keys;
  uint8_t first;
};
constexpr std::array<Row, 3> kLetterRows{
    {{kTopLetters, 0x10}, {kMiddleLetters, 0x1E}, {kBottomLetters, 0x2C}}};

char lowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The letter key's row: its character, Shift's capital, Ctrl's control code and Alt's extended key.
std::optional<KeyRow> letterRow(KeyboardKey key) {
  if (key.grey) return std::nullopt;
  for (const Row& row : kLetterRows) {
    if (key.scan < row.first || key.scan >= row.first + row.keys.size()) continue;
    const auto letter = static_cast<uint16_t>(row.keys[key.scan - row.first]);
    const auto scan = static_cast<uint16_t>(key.scan << 8);
    return KeyRow{key,
                  Group::Letter,
                  static_cast<uint16_t>(scan | letter),
                  static_cast<uint16_t>(scan | (letter - 'a' + 'A')),
                  static_cast<uint16_t>(scan | (letter - 'a' + 1)),
                  scan};
  }
  return std::nullopt;
}

std::optional<KeyRow> rowOf(KeyboardKey key) {
  if (auto letter = letterRow(key)) return letter;
  for (const KeyRow& row : kKeyRows) {
    if (row.key.scan == key.scan && row.key.grey == key.grey) return row;
  }
  return std::nullopt;
}

constexpr NamedKey kNothing{KeyEffect::Nothing, {}};

struct KeyName {
  std::string_view name;
  KeyboardKey key;
  bool ctrl = false;
};

constexpr std::array<KeyName, 31> kNamedKeys{{
    {"space", {0x39}},
    {"enter", {0x1C}},
    {"esc", {0x01}},
    {"tab", {0x0F}},
    {"backspace", {0x0E}},
    {"f1", {0x3B}},
    {"f2", {0x3C}},
    {"f3", {0x3D}},
    {"f4", {0x3E}},
    {"f5", {0x3F}},
    {"f6", {0x40}},
    {"f7", {0x41}},
    {"f8", {0x42}},
    {"f9", {0x43}},
    {"f10", {0x44}},
    {"f11", {0x57}},
    {"f12", {0x58}},
    {"up", {0x48, true}},
    {"down", {0x50, true}},
    {"left", {0x4B, true}},
    {"right", {0x4D, true}},
    {"home", {0x47, true}},
    {"end", {0x4F, true}},
    {"pgup", {0x49, true}},
    {"pgdn", {0x51, true}},
    {"ins", {0x52, true}},
    {"del", {0x53, true}},
    {"shift", {0x2A}},
    {"ctrl", {0x1D}},
    {"alt", {0x38}},
    {"ctrl-break", {kScrollLockScan}, true},
}};

}  // namespace

uint8_t scanCodeOf(char c) {
  c = lowerCase(c);
  const std::array<Row, 4> rows{kLetterRows[0], kLetterRows[1], kLetterRows[2], {kDigits, 0x02}};
  for (const Row& r : rows) {
    const auto at = r.keys.find(c);
    if (at != std::string_view::npos) return static_cast<uint8_t>(r.first + at);
  }
  return 0;
}

NamedKey keystrokeOf(KeyboardKey key, ShiftState shifts) {
  if (key.scan == kScrollLockScan && shifts.ctrl) return {KeyEffect::CtrlBreak, {}};
  const auto row = rowOf(key);
  if (!row) return kNothing;
  bool shifted = shifts.shift;
  if (row->group == Group::Letter) shifted = shifted != shifts.capsLock;
  if (row->group == Group::Keypad) shifted = shifted != shifts.numLock;
  // The BIOS looks at Alt first, then Ctrl, then Shift.
  const uint16_t word = shifts.alt    ? row->alt
                        : shifts.ctrl ? row->ctrl
                        : shifted     ? row->shifted
                                      : row->normal;
  if (word == 0) return kNothing;
  return {KeyEffect::Key, {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>(word >> 8)}};
}

std::optional<NamedKey> findNamedKey(std::string_view name) {
  if (name.size() == 1 && scanCodeOf(name[0]) != 0) {
    const bool capital = name[0] >= 'A' && name[0] <= 'Z';
    return keystrokeOf({scanCodeOf(name[0])}, {.shift = capital});
  }
  std::string lower(name);
  for (char& c : lower) c = lowerCase(c);
  for (const KeyName& k : kNamedKeys) {
    if (k.name == lower) return keystrokeOf(k.key, {.ctrl = k.ctrl});
  }
  return std::nullopt;
}

}  // namespace pc
