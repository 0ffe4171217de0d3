/*
 * Builds the table of settings and turns the text given for each one into a field of ShowSettings.
 * A caller finds a row through showSettings or findSettingParameter and calls its take function
 * with the value. That function either stores the result and returns nothing, or returns the words
 * that say why it refused. Numbers go through parseDecimal and wantsNumber, fixed names through
 * refusedName and alternatives, so the wording of a refusal is made in one place for each sort of
 * value.
 */
#include "host/shared/show_settings.h"

#include <charconv>
#include <limits>

#include "transitions/closing.h"
#include "transitions/reveal.h"

namespace host {
namespace {

// A value of one of names, or why not.
std::optional<std::string> refusedName(std::string_view value,
                                       const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (value == name) return std::nullopt;
  }
  // For a scanout of "x" this reads: takes refresh or beam, not 'x'.
  return "takes " + alternatives(names) + ", not '" + std::string(value) + "'";
}

std::vector<std::string> speedNames() {
  std::vector<std::string> names;
  for (const pc::SpeedProfile& profile : pc::speedProfiles()) names.emplace_back(profile.name);
  return names;
}

const std::vector<std::string> kScanouts{"refresh", "beam"};

std::optional<std::string> takeSeed(std::string_view value, ShowSettings& settings) {
  constexpr uint64_t kMost = std::numeric_limits<uint64_t>::max();
  // The seed may be any 64-bit number. 0 is a seed like the others, since having none is the empty
  // optional.
  settings.seed = parseDecimal(value, 0, kMost);
  if (!settings.seed) return wantsNumber(0, kMost, value);
  return std::nullopt;
}

// A kind from 1 to kinds, into to.
std::optional<std::string> takeKind(std::string_view value, uint8_t kinds,
                                    std::optional<uint8_t>& to) {
  const auto kind = parseDecimal(value, 1, kinds);
  if (!kind) return wantsNumber(1, kinds, value);
  // The cast loses nothing: the value is at most kinds, itself a uint8_t.
  to = static_cast<uint8_t>(*kind);
  return std::nullopt;
}

std::optional<std::string> takeReveal(std::string_view value, ShowSettings& settings) {
  return takeKind(value, uvra::kRevealKinds, settings.reveal);
}

std::optional<std::string> takeClosing(std::string_view value, ShowSettings& settings) {
  return takeKind(value, uvra::kClosingKinds, settings.closing);
}

std::optional<std::string> takeSpeed(std::string_view value, ShowSettings& settings) {
  const auto profile = pc::findSpeedProfile(value);
  // refusedName returns nothing for a name on its list, which a caller reads as accepted. The list
  // must therefore hold no name that the lookup above turns down, or the setting would silently
  // stay as it was. takeLook relies on the same match.
  if (!profile) return refusedName(value, speedNames());
  settings.speed = *profile;
  return std::nullopt;
}

std::optional<std::string> takeScanout(std::string_view value, ShowSettings& settings) {
  if (auto refused = refusedName(value, kScanouts)) return refused;
  // Only the names in kScanouts get this far, so whatever isn't beam is refresh. A third name
  // added there needs its own case here, or it would select refresh.
  settings.scanout = value == "beam" ? pc::Scanout::Beam : pc::Scanout::Refresh;
  return std::nullopt;
}

std::optional<std::string> takeLook(std::string_view value, ShowSettings& settings) {
  const auto look = lookNamed(value);
  if (!look) {
    return refusedName(value, {std::string(nameOf(Look::Sharp)), std::string(nameOf(Look::Crt)),
                               std::string(nameOf(Look::Auto))});
  }
  settings.look = *look;
  return std::nullopt;
}

std::optional<std::string> takeHeap(std::string_view value, ShowSettings& settings) {
  const auto bytes = parseDecimal(value, 0, pc::kMaxHeapBytes);
  if (!bytes) return wantsNumber(0, pc::kMaxHeapBytes, value);
  settings.heapBytes = static_cast<uint32_t>(*bytes);
  return std::nullopt;
}

std::optional<std::string> takeKey(std::string_view value, ShowSettings& settings) {
  std::string error;
  const auto press = parseKeyPress(std::string(value), error);
  if (!press) return error;
  // Appends where the other settings overwrite, so repeated keys stay in the order they were
  // given.
  settings.keys.push_back(*press);
  return std::nullopt;
}

// Each row is filled by position, in the order of Setting's fields, ending with the repeated flag
// and the take function. Ranges and defaults in the help come from the same constants the parsing
// uses, so the two can't drift apart.
std::vector<Setting> makeSettings() {
  const std::string speeds = alternatives(speedNames());
  return {
      {"key", "keys", "MS[:NAME]", SettingGroup::Playing,
       "press the key NAME (space unless named; enter, esc, f1, a, ...) when the show's clock "
       "reaches MS milliseconds; give it again for more keys",
       "none in a window; headless, space at " + std::to_string(kDefaultHeadlessKeyMs) + " ms",
       true, takeKey},
      {"seed", "seed", "N", SettingGroup::Playing,
       "the random numbers' seed, which draws the reveal and the closing: the same seed and keys "
       "show the same frames every time",
       "the time of day", false, takeSeed},
      {"reveal", "reveal", "K", SettingGroup::Playing,
       "show reveal K (1 to " + std::to_string(uvra::kRevealKinds) +
           ") in place of the one drawn at random",
       "drawn", false, takeReveal},
      {"closing", "closing", "K", SettingGroup::Playing,
       "end with closing K (1 to " + std::to_string(uvra::kClosingKinds) +
           ") in place of the one drawn at random",
       "drawn", false, takeClosing},
      {"look", "look", "LOOK", SettingGroup::Playing,
       "how the window or the page draws the picture: sharp, square pixels; crt, a VGA "
       "monitor's 400 scanlines through its mask and its tube's gamma; auto, crt where the "
       "picture has at least 2 rows for each of the 400 scanlines, else sharp",
       "auto", false, takeLook},
      {"speed", "speed", "NAME", SettingGroup::ThePc,
       "the PC to emulate, which sets how long each step of the show takes: " + speeds,
       std::string(pc::defaultSpeedProfile().name), false, takeSpeed},
      {"scanout", "scanout", "MODE", SettingGroup::ThePc,
       "how each refresh takes the picture from the PC: refresh, all of it as the beam starts "
       "row 0; beam, each row as the beam draws it, so that copies tear",
       "refresh", false, takeScanout},
      {"heap", "heap", "BYTES", SettingGroup::ThePc,
       "bytes of memory the program may allocate, at most " + std::to_string(pc::kMaxHeapBytes),
       std::to_string(pc::kDefaultHeapBytes), false, takeHeap},
  };
}

}  // namespace

std::span<const Setting> showSettings() {
  // Built on the first call and kept until the process ends, so the span, and the pointers
  // findSettingParameter returns into it, stay valid.
  static const std::vector<Setting> settings = makeSettings();
  return settings;
}

const Setting* findSettingParameter(std::string_view parameter) {
  for (const Setting& setting : showSettings()) {
    // Matches the page's name and not the option's: "keys" finds the key setting, "key" finds
    // nothing.
    if (setting.parameter == parameter) return &setting;
  }
  return nullptr;
}

std::optional<uint64_t> parseDecimal(std::string_view text, uint64_t min, uint64_t max) {
  if (text.empty()) return std::nullopt;
  // Checked before converting, so that from_chars sees nothing but digits.
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for 64 bits, such as 18446744073709551616, comes back as an error in ec and
  // is refused, not wrapped round. Both bounds are themselves allowed: with 1 to 11, "11" and
  // "011" give 11, while "0" and "12" give nothing.
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

std::string wantsNumber(uint64_t min, uint64_t max, std::string_view value) {
  return "wants a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
         " in decimal digits, not '" + std::string(value) + "'";
}

std::string alternatives(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    // The separator goes before each name but the first, and the last one gets "or": of three
    // names, i = 1 adds a comma and i = 2 adds "or". An empty list gives empty text.
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace host
