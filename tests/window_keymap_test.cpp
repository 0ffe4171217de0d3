// The window's keys as the PC's keyboard receives them: character and scan code for each place on
// the keyboard and each shift, nothing for the shift keys alone, Ctrl-Break, Alt+Enter, Print
// Screen and the player's keys.
#include "host/window/keymap.h"

#include <gtest/gtest.h>

namespace {

using pc::KeyEffect;

struct Case {
  const char* what;
  SDL_Scancode scancode;
  uint16_t modifiers;
  KeyEffect effect;
  uint8_t character;
  uint8_t scan;
  bool togglesFullscreen = false;
  bool savesPicture = false;
  host::PlayerKey player = host::PlayerKey::None;
};

constexpr KeyEffect kKey = KeyEffect::Key;
constexpr KeyEffect kNothing = KeyEffect::Nothing;
using Player = host::PlayerKey;

constexpr Case kCases[] = {
    // Letters: Shift and Caps Lock make capitals, and undo each other; Ctrl gives the control
    // code, Alt an extended key.
    {"a", SDL_SCANCODE_A, KMOD_NONE, kKey, 'a', 0x1E},
    {"Shift+a", SDL_SCANCODE_A, KMOD_LSHIFT, kKey, 'A', 0x1E},
    {"Caps Lock a", SDL_SCANCODE_A, KMOD_CAPS, kKey, 'A', 0x1E},
    {"Caps Lock Shift+a", SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, kKey, 'a', 0x1E},
    {"Ctrl+a", SDL_SCANCODE_A, KMOD_LCTRL, kKey, 0x01, 0x1E},
    {"Alt+a", SDL_SCANCODE_A, KMOD_LALT, kKey, 0, 0x1E},
    {"q", SDL_SCANCODE_Q, KMOD_NONE, kKey, 'q', 0x10},
    {"Ctrl+z", SDL_SCANCODE_Z, KMOD_RCTRL, kKey, 0x1A, 0x2C},
    {"m", SDL_SCANCODE_M, KMOD_NONE, kKey, 'm', 0x32},
    {"Alt+p", SDL_SCANCODE_P, KMOD_LALT, kKey, 0, 0x19},
    {"Ctrl+p", SDL_SCANCODE_P, KMOD_LCTRL, kKey, 0x10, 0x19},
    {"l", SDL_SCANCODE_L, KMOD_NONE, kKey, 'l', 0x26},
    // The digit row and the punctuation: the US layout's shifted characters.
    {"1", SDL_SCANCODE_1, KMOD_NONE, kKey, '1', 0x02},
    {"Shift+1", SDL_SCANCODE_1, KMOD_LSHIFT, kKey, '!', 0x02},
    {"Caps Lock 1", SDL_SCANCODE_1, KMOD_CAPS, kKey, '1', 0x02},
    {"Shift+2", SDL_SCANCODE_2, KMOD_LSHIFT, kKey, '@', 0x03},
    {"Ctrl+2", SDL_SCANCODE_2, KMOD_LCTRL, kKey, 0, 0x03},
    {"Shift+6", SDL_SCANCODE_6, KMOD_LSHIFT, kKey, '^', 0x07},
    {"Shift+9", SDL_SCANCODE_9, KMOD_LSHIFT, kKey, '(', 0x0A},
    {"0", SDL_SCANCODE_0, KMOD_NONE, kKey, '0', 0x0B},
    {"Alt+1", SDL_SCANCODE_1, KMOD_LALT, kKey, 0, 0x78},
    {"Shift+-", SDL_SCANCODE_MINUS, KMOD_LSHIFT, kKey, '_', 0x0C},
    {"Shift+=", SDL_SCANCODE_EQUALS, KMOD_LSHIFT, kKey, '+', 0x0D},
    {"Shift+[", SDL_SCANCODE_LEFTBRACKET, KMOD_LSHIFT, kKey, '{', 0x1A},
    {"]", SDL_SCANCODE_RIGHTBRACKET, KMOD_NONE, kKey, ']', 0x1B},
    {"Shift+;", SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, kKey, ':', 0x27},
    {"Shift+'", SDL_SCANCODE_APOSTROPHE, KMOD_LSHIFT, kKey, '"', 0x28},
    {"Shift+`", SDL_SCANCODE_GRAVE, KMOD_LSHIFT, kKey, '~', 0x29},
    {"Shift+\\", SDL_SCANCODE_BACKSLASH, KMOD_LSHIFT, kKey, '|', 0x2B},
    {"Alt+,", SDL_SCANCODE_COMMA, KMOD_LALT, kKey, 0, 0x33},
    {"Alt+.", SDL_SCANCODE_PERIOD, KMOD_LALT, kKey, 0, 0x34},
    {"Shift+/", SDL_SCANCODE_SLASH, KMOD_LSHIFT, kKey, '?', 0x35},
    // Keys of their own.
    {"Space", SDL_SCANCODE_SPACE, KMOD_NONE, kKey, ' ', 0x39},
    {"Shift+Space", SDL_SCANCODE_SPACE, KMOD_LSHIFT, kKey, ' ', 0x39},
    {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, kKey, '\r', 0x1C},
    {"Ctrl+Enter", SDL_SCANCODE_RETURN, KMOD_LCTRL, kKey, '\n', 0x1C},
    {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, kKey, 0x1B, 0x01},
    {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, kKey, '\t', 0x0F},
    {"Shift+Tab", SDL_SCANCODE_TAB, KMOD_LSHIFT, kKey, 0, 0x0F},
    {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, kKey, 0x08, 0x0E},
    // Function keys: extended, with a scan code for each shift.
    {"F1", SDL_SCANCODE_F1, KMOD_NONE, kKey, 0, 0x3B},
    {"Shift+F1", SDL_SCANCODE_F1, KMOD_LSHIFT, kKey, 0, 0x54},
    {"Ctrl+F1", SDL_SCANCODE_F1, KMOD_LCTRL, kKey, 0, 0x5E},
    {"Alt+F1", SDL_SCANCODE_F1, KMOD_LALT, kKey, 0, 0x68},
    {"F10", SDL_SCANCODE_F10, KMOD_NONE, kKey, 0, 0x44},
    {"F11", SDL_SCANCODE_F11, KMOD_NONE, kKey, 0, 0x85},
    {"Alt+F12", SDL_SCANCODE_F12, KMOD_LALT, kKey, 0, 0x8C},
    // The grey cursor block: extended whatever Num Lock says.
    {"Up", SDL_SCANCODE_UP, KMOD_NONE, kKey, 0, 0x48},
    {"Num Lock Up", SDL_SCANCODE_UP, KMOD_NUM, kKey, 0, 0x48},
    {"Down", SDL_SCANCODE_DOWN, KMOD_NONE, kKey, 0, 0x50},
    {"Ctrl+Left", SDL_SCANCODE_LEFT, KMOD_LCTRL, kKey, 0, 0x73},
    {"Alt+Right", SDL_SCANCODE_RIGHT, KMOD_LALT, kKey, 0, 0x9D},
    {"Ctrl+Right", SDL_SCANCODE_RIGHT, KMOD_LCTRL, kKey, 0, 0x74},
    {"Ctrl+Home", SDL_SCANCODE_HOME, KMOD_LCTRL, kKey, 0, 0x77},
    {"End", SDL_SCANCODE_END, KMOD_NONE, kKey, 0, 0x4F},
    {"PgUp", SDL_SCANCODE_PAGEUP, KMOD_NONE, kKey, 0, 0x49},
    {"PgDn", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, kKey, 0, 0x51},
    {"Ins", SDL_SCANCODE_INSERT, KMOD_NONE, kKey, 0, 0x52},
    {"Del", SDL_SCANCODE_DELETE, KMOD_NONE, kKey, 0, 0x53},
    {"Alt+Del", SDL_SCANCODE_DELETE, KMOD_LALT, kKey, 0, 0xA3},
    // The keypad: cursor keys, digits under Num Lock, Shift turning Num Lock round.
    {"keypad 8", SDL_SCANCODE_KP_8, KMOD_NONE, kKey, 0, 0x48},
    {"keypad 4", SDL_SCANCODE_KP_4, KMOD_NONE, kKey, 0, 0x4B},
    {"keypad 7", SDL_SCANCODE_KP_7, KMOD_NONE, kKey, 0, 0x47},
    {"Num Lock keypad 8", SDL_SCANCODE_KP_8, KMOD_NUM, kKey, '8', 0x48},
    {"Num Lock Shift+keypad 8", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, kKey, 0, 0x48},
    {"Shift+keypad 1", SDL_SCANCODE_KP_1, KMOD_LSHIFT, kKey, '1', 0x4F},
    {"Num Lock keypad .", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, kKey, '.', 0x53},
    {"keypad 5", SDL_SCANCODE_KP_5, KMOD_NONE, kNothing, 0, 0},
    {"Num Lock keypad 5", SDL_SCANCODE_KP_5, KMOD_NUM, kKey, '5', 0x4C},
    {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, kKey, '\r', 0x1C},
    {"keypad /", SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, kKey, '/', 0x35},
    {"keypad *", SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, kKey, '*', 0x37},
    {"keypad -", SDL_SCANCODE_KP_MINUS, KMOD_NONE, kKey, '-', 0x4A},
    {"keypad +", SDL_SCANCODE_KP_PLUS, KMOD_NONE, kKey, '+', 0x4E},
    // Shift, Ctrl, Alt, the Windows keys and the locks alone put nothing in; nor do Pause and
    // Print Screen, nor keys the PC keyboard never had.
    {"Left Shift", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, kNothing, 0, 0},
    {"Right Shift", SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, kNothing, 0, 0},
    {"Left Ctrl", SDL_SCANCODE_LCTRL, KMOD_LCTRL, kNothing, 0, 0},
    {"Right Ctrl", SDL_SCANCODE_RCTRL, KMOD_RCTRL, kNothing, 0, 0},
    {"Left Alt", SDL_SCANCODE_LALT, KMOD_LALT, kNothing, 0, 0},
    {"Right Alt", SDL_SCANCODE_RALT, KMOD_RALT, kNothing, 0, 0},
    {"Left Windows", SDL_SCANCODE_LGUI, KMOD_LGUI, kNothing, 0, 0},
    {"Right Windows", SDL_SCANCODE_RGUI, KMOD_RGUI, kNothing, 0, 0},
    {"Menu", SDL_SCANCODE_APPLICATION, KMOD_NONE, kNothing, 0, 0},
    {"Caps Lock", SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, kNothing, 0, 0},
    {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM, kNothing, 0, 0},
    {"Scroll Lock", SDL_SCANCODE_SCROLLLOCK, KMOD_NONE, kNothing, 0, 0},
    {"Pause", SDL_SCANCODE_PAUSE, KMOD_NONE, kNothing, 0, 0},
    // Print Screen is the host's too: it saves the picture, with any shift, and the PC sees
    // nothing.
    {"Print Screen", SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, kNothing, 0, 0, false, true},
    {"Alt+Print Screen", SDL_SCANCODE_PRINTSCREEN, KMOD_LALT, kNothing, 0, 0, false, true},
    {"Shift+Print Screen", SDL_SCANCODE_PRINTSCREEN, KMOD_LSHIFT, kNothing, 0, 0, false, true},
    {"Volume Up", SDL_SCANCODE_VOLUMEUP, KMOD_NONE, kNothing, 0, 0},
    // Ctrl-Break, by either key the PC keyboard gives it with.
    {"Ctrl+Pause", SDL_SCANCODE_PAUSE, KMOD_LCTRL, KeyEffect::CtrlBreak, 0, 0},
    {"Ctrl+Scroll Lock", SDL_SCANCODE_SCROLLLOCK, KMOD_RCTRL, KeyEffect::CtrlBreak, 0, 0},
    // Alt+Enter is the host's; Alt with keypad Enter still reaches the PC.
    {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, kNothing, 0, 0, true},
    {"Right Alt+Enter", SDL_SCANCODE_RETURN, KMOD_RALT | KMOD_NUM, kNothing, 0, 0, true},
    {"Alt+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_LALT, kKey, 0, 0xA6},
    // The player's keys, as the page has them, with Shift or not, and the PC sees nothing of
    // them; with Ctrl or Alt they are the PC's (above).
    {"p", SDL_SCANCODE_P, KMOD_NONE, kNothing, 0, 0, false, false, Player::Pause},
    {"Shift+p", SDL_SCANCODE_P, KMOD_LSHIFT, kNothing, 0, 0, false, false, Player::Pause},
    {"Caps Lock p", SDL_SCANCODE_P, KMOD_CAPS, kNothing, 0, 0, false, false, Player::Pause},
    {",", SDL_SCANCODE_COMMA, KMOD_NONE, kNothing, 0, 0, false, false, Player::StepBack},
    {"Shift+,", SDL_SCANCODE_COMMA, KMOD_LSHIFT, kNothing, 0, 0, false, false, Player::StepBack},
    {".", SDL_SCANCODE_PERIOD, KMOD_NONE, kNothing, 0, 0, false, false, Player::StepOn},
    {"Home", SDL_SCANCODE_HOME, KMOD_NONE, kNothing, 0, 0, false, false, Player::Restart},
    {"Left", SDL_SCANCODE_LEFT, KMOD_NONE, kNothing, 0, 0, false, false, Player::Back},
    {"Num Lock Left", SDL_SCANCODE_LEFT, KMOD_NUM, kNothing, 0, 0, false, false, Player::Back},
    {"Right", SDL_SCANCODE_RIGHT, KMOD_NONE, kNothing, 0, 0, false, false, Player::On},
};

TEST(WindowKeymapTest, EachKeyReachesThePcAsItsKeyboardGivesIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const host::WindowKey key = host::mapWindowKey(c.scancode, c.modifiers);
    EXPECT_EQ(key.togglesFullscreen, c.togglesFullscreen);
    EXPECT_EQ(key.savesPicture, c.savesPicture);
    EXPECT_EQ(key.player, c.player);
    EXPECT_EQ(key.pc.effect, c.effect);
    if (c.effect == kKey) {
      EXPECT_EQ(key.pc.key, (pc::BiosKey{c.character, c.scan}));
    }
  }
}

// The key script's names and the window give the same keystroke for the same key.
TEST(WindowKeymapTest, TheKeyScriptsNamesAgreeWithTheWindow) {
  constexpr struct {
    const char* name;
    SDL_Scancode scancode;
    uint16_t modifiers;
  } kSame[] = {
      {"x", SDL_SCANCODE_X, KMOD_NONE},
      {"X", SDL_SCANCODE_X, KMOD_LSHIFT},
      {"7", SDL_SCANCODE_7, KMOD_NONE},
      {"space", SDL_SCANCODE_SPACE, KMOD_NONE},
      {"enter", SDL_SCANCODE_RETURN, 0},
      {"esc", SDL_SCANCODE_ESCAPE, 0},
      {"tab", SDL_SCANCODE_TAB, 0},
      {"backspace", SDL_SCANCODE_BACKSPACE, 0},
      {"f5", SDL_SCANCODE_F5, 0},
      {"f12", SDL_SCANCODE_F12, 0},
      {"up", SDL_SCANCODE_UP, 0},
      {"pgdn", SDL_SCANCODE_PAGEDOWN, 0},
      {"del", SDL_SCANCODE_DELETE, 0},
      {"shift", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT},
      {"ctrl", SDL_SCANCODE_LCTRL, KMOD_LCTRL},
      {"alt", SDL_SCANCODE_LALT, KMOD_LALT},
      {"ctrl-break", SDL_SCANCODE_PAUSE, KMOD_LCTRL},
  };
  for (const auto& same : kSame) {
    SCOPED_TRACE(same.name);
    const auto named = pc::findNamedKey(same.name);
    ASSERT_TRUE(named.has_value());
    const host::WindowKey key = host::mapWindowKey(same.scancode, same.modifiers);
    EXPECT_EQ(named->effect, key.pc.effect);
    EXPECT_EQ(named->key, key.pc.key);
  }
}

}  // namespace
