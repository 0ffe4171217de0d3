// The page's keys: browser key events become the BIOS keys a PC keyboard gives.
#include <gtest/gtest.h>

#include "host/web/dom_keys.h"

namespace {

constexpr pc::KeyEffect kKey = pc::KeyEffect::Key;
constexpr pc::KeyEffect kNothing = pc::KeyEffect::Nothing;
constexpr pc::KeyEffect kBreak = pc::KeyEffect::CtrlBreak;

TEST(DomKeysTest, KeyEventsBecomeTheBiosKeysOfTheirPlace) {
  struct Case {
    host::DomKey dom;
    pc::KeyEffect effect;
    uint8_t character;
    uint8_t scan;
  };
  constexpr Case kCases[] = {
      // Typing keys: the layout's character, the place's scan code.
      {{"KeyA", "a"}, kKey, 'a', 0x1E},
      {{"KeyA", "A", true}, kKey, 'A', 0x1E},
      {{"KeyQ", "a"}, kKey, 'a', 0x10},  // a French layout's A sits where Q is
      {{"Digit1", "!", true}, kKey, '!', 0x02},
      {{"Digit0", "0"}, kKey, '0', 0x0B},
      {{"Minus", "_", true}, kKey, '_', 0x0C},
      {{"Slash", "/"}, kKey, '/', 0x35},
      {{"Backquote", "`"}, kKey, '`', 0x29},
      {{"Quote", "\u00e4"}, kKey, 0, 0x28},  // a character beyond ASCII: the place alone
      {{"Space", " "}, kKey, ' ', 0x39},
      {{"Enter", "Enter"}, kKey, '\r', 0x1C},
      {{"NumpadEnter", "Enter"}, kKey, '\r', 0x1C},
      {{"Escape", "Escape"}, kKey, 0x1B, 0x01},
      {{"Tab", "Tab"}, kKey, '\t', 0x0F},
      {{"Backspace", "Backspace"}, kKey, 0x08, 0x0E},
      // Ctrl makes a letter its control code; Alt leaves the place alone.
      {{"KeyC", "c", false, true}, kKey, 0x03, 0x2E},
      {{"KeyX", "x", false, false, true}, kKey, 0, 0x2D},
      // The keypad: digits with Num Lock, cursor keys without.
      {{"Numpad7", "7"}, kKey, '7', 0x47},
      {{"Numpad7", "Home"}, kKey, 0, 0x47},
      {{"NumpadAdd", "+"}, kKey, '+', 0x4E},
      // Cursor, editing and function keys are extended keys.
      {{"ArrowUp", "ArrowUp"}, kKey, 0, 0x48},
      {{"ArrowRight", "ArrowRight"}, kKey, 0, 0x4D},
      {{"PageDown", "PageDown"}, kKey, 0, 0x51},
      {{"Home", "Home"}, kKey, 0, 0x47},
      {{"Delete", "Delete"}, kKey, 0, 0x53},
      {{"F1", "F1"}, kKey, 0, 0x3B},
      {{"F12", "F12"}, kKey, 0, 0x86},
      // Ctrl-Break, however the browser names it.
      {{"Pause", "Pause", false, true}, kBreak, 0, 0},
      {{"Pause", "Cancel", false, true}, kBreak, 0, 0},
      {{"ScrollLock", "ScrollLock", false, true}, kBreak, 0, 0},
      // Modifiers, locks and keys the PC keyboard lacks put nothing in the buffer.
      {{"ShiftLeft", "Shift", true}, kNothing, 0, 0},
      {{"ControlRight", "Control", false, true}, kNothing, 0, 0},
      {{"AltLeft", "Alt", false, false, true}, kNothing, 0, 0},
      {{"MetaLeft", "Meta"}, kNothing, 0, 0},
      {{"CapsLock", "CapsLock"}, kNothing, 0, 0},
      {{"Pause", "Pause"}, kNothing, 0, 0},
      {{"ContextMenu", "ContextMenu"}, kNothing, 0, 0},
      {{"", "Unidentified"}, kNothing, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.dom.code) + " " + std::string(c.dom.key));
    const pc::NamedKey got = host::mapDomKey(c.dom);
    EXPECT_EQ(got.effect, c.effect);
    EXPECT_EQ(got.key, (pc::BiosKey{c.character, c.scan}));
  }
}

}  // namespace
