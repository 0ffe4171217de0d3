/*
 * Turns a key press, given as SDL's scancode and modifier bits, into one action: a host shortcut,
 * a player's key or a keystroke for the PC. The choices are tried in that order and the first
 * match wins, so a key taken by the host or the player doesn't reach the PC. What is left is
 * looked up as a place on the PC keyboard, and pc::keystrokeOf works out the keystroke from that
 * place and the shift state.
 */
#include "host/window/keymap.h"

#include <array>
#include <optional>
#include <string_view>

namespace host {
namespace {

// Pairs SDL's place for a key with the PC's. The flag in key tells apart keys that share a code:
// keypad 7 and Home are both 0x47, and only Home has it set.
struct Place {
  SDL_Scancode scancode;
  pc::KeyboardKey key;
};

// The keys whose place on the PC keyboard is not a letter or a digit. Shift, Ctrl, Alt, the
// Windows and Menu keys, the locks and Print Screen are absent: alone they store nothing.
constexpr std::array<Place, 58> kPlaces{{
    {SDL_SCANCODE_ESCAPE, {0x01}},
    {SDL_SCANCODE_MINUS, {0x0C}},
    {SDL_SCANCODE_EQUALS, {0x0D}},
    {SDL_SCANCODE_BACKSPACE, {0x0E}},
    {SDL_SCANCODE_TAB, {0x0F}},
    {SDL_SCANCODE_LEFTBRACKET, {0x1A}},
    {SDL_SCANCODE_RIGHTBRACKET, {0x1B}},
    {SDL_SCANCODE_RETURN, {0x1C}},
    {SDL_SCANCODE_SEMICOLON, {0x27}},
    {SDL_SCANCODE_APOSTROPHE, {0x28}},
    {SDL_SCANCODE_GRAVE, {0x29}},
    {SDL_SCANCODE_BACKSLASH, {0x2B}},
    {SDL_SCANCODE_NONUSHASH, {0x2B}},  // the same key, where the ISO layout puts it
    {SDL_SCANCODE_COMMA, {0x33}},
    {SDL_SCANCODE_PERIOD, {0x34}},
    {SDL_SCANCODE_SLASH, {0x35}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x37}},
    {SDL_SCANCODE_SPACE, {0x39}},
    {SDL_SCANCODE_F1, {0x3B}},
    {SDL_SCANCODE_F2, {0x3C}},
    {SDL_SCANCODE_F3, {0x3D}},
    {SDL_SCANCODE_F4, {0x3E}},
    {SDL_SCANCODE_F5, {0x3F}},
    {SDL_SCANCODE_F6, {0x40}},
    {SDL_SCANCODE_F7, {0x41}},
    {SDL_SCANCODE_F8, {0x42}},
    {SDL_SCANCODE_F9, {0x43}},
    {SDL_SCANCODE_F10, {0x44}},
    {SDL_SCANCODE_SCROLLLOCK, {0x46}},
    {SDL_SCANCODE_PAUSE, {0x46, true}},  // only with Ctrl does it store anything: the Break
    {SDL_SCANCODE_KP_7, {0x47}},
    {SDL_SCANCODE_KP_8, {0x48}},
    {SDL_SCANCODE_KP_9, {0x49}},
    {SDL_SCANCODE_KP_MINUS, {0x4A}},
    {SDL_SCANCODE_KP_4, {0x4B}},
    {SDL_SCANCODE_KP_5, {0x4C}},
    {SDL_SCANCODE_KP_6, {0x4D}},
    {SDL_SCANCODE_KP_PLUS, {0x4E}},
    {SDL_SCANCODE_KP_1, {0x4F}},
    {SDL_SCANCODE_KP_2, {0x50}},
    {SDL_SCANCODE_KP_3, {0x51}},
    {SDL_SCANCODE_KP_0, {0x52}},
    {SDL_SCANCODE_KP_PERIOD, {0x53}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0x56}},
    {SDL_SCANCODE_F11, {0x57}},
    {SDL_SCANCODE_F12, {0x58}},
    {SDL_SCANCODE_KP_ENTER, {0x1C, true}},
    {SDL_SCANCODE_KP_DIVIDE, {0x35, true}},
    {SDL_SCANCODE_HOME, {0x47, true}},
    {SDL_SCANCODE_UP, {0x48, true}},
    {SDL_SCANCODE_PAGEUP, {0x49, true}},
    {SDL_SCANCODE_LEFT, {0x4B, true}},
    {SDL_SCANCODE_RIGHT, {0x4D, true}},
    {SDL_SCANCODE_END, {0x4F, true}},
    {SDL_SCANCODE_DOWN, {0x50, true}},
    {SDL_SCANCODE_PAGEDOWN, {0x51, true}},
    {SDL_SCANCODE_INSERT, {0x52, true}},
    {SDL_SCANCODE_DELETE, {0x53, true}},
}};

// Indexed by distance from SDL_SCANCODE_A, so the order must stay SDL's.
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";  // SDL's order, A to Z
constexpr std::string_view kDigits = "1234567890";                   // SDL's order, 1 to 0

// Letters and digits are found by arithmetic, since SDL numbers each group without gaps:
// SDL_SCANCODE_C is 2 past A, which gives 'c' and then its scan code. Other keys come from the
// table, and one missing there gives nothing.
std::optional<pc::KeyboardKey> pcKeyAt(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return pc::KeyboardKey{pc::scanCodeOf(kLetters[scancode - SDL_SCANCODE_A])};
  }
  // SDL puts 0 after 9, so the range runs from 1 up to 0, and 0 is index 9 of kDigits.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    return pc::KeyboardKey{pc::scanCodeOf(kDigits[scancode - SDL_SCANCODE_1])};
  }
  for (const Place& place : kPlaces) {
    if (place.scancode == scancode) return place.key;
  }
  return std::nullopt;
}

// The player's key at scancode, the page's own keys and the arrows of the players people know.
PlayerKey playerKeyAt(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_P:
      return PlayerKey::Pause;
    case SDL_SCANCODE_COMMA:
      return PlayerKey::StepBack;
    case SDL_SCANCODE_PERIOD:
      return PlayerKey::StepOn;
    case SDL_SCANCODE_HOME:
      return PlayerKey::Restart;
    case SDL_SCANCODE_LEFT:
      return PlayerKey::Back;
    case SDL_SCANCODE_RIGHT:
      return PlayerKey::On;
    default:
      return PlayerKey::None;
  }
}

}  // namespace

WindowKey mapWindowKey(SDL_Scancode scancode, uint16_t modifiers) {
  // Each KMOD mask used for Shift, Ctrl and Alt covers the left and the right key, so either one
  // counts.
  const pc::ShiftState shifts{.shift = (modifiers & KMOD_SHIFT) != 0,
                              .ctrl = (modifiers & KMOD_CTRL) != 0,
                              .alt = (modifiers & KMOD_ALT) != 0,
                              .capsLock = (modifiers & KMOD_CAPS) != 0,
                              .numLock = (modifiers & KMOD_NUM) != 0};
  // Only the main Enter toggles; Alt with the keypad's Enter goes on to the PC.
  if (scancode == SDL_SCANCODE_RETURN && shifts.alt) return {.togglesFullscreen = true};
  if (scancode == SDL_SCANCODE_PRINTSCREEN) return {.savesPicture = true};
  // Ctrl or Alt lets these keys through to the PC, so Ctrl+Left is a keystroke there while Left
  // alone seeks. Shift doesn't: Shift with the comma still steps back.
  if (!shifts.ctrl && !shifts.alt) {
    if (const PlayerKey player = playerKeyAt(scancode); player != PlayerKey::None) {
      return {.player = player};
    }
  }
  const auto key = pcKeyAt(scancode);
  if (!key) return {};
  return {.pc = pc::keystrokeOf(*key, shifts)};
}

}  // namespace host
