// The settings a show takes, described once: the command line's options and the page's address
// both read this table, so that they accept and refuse the same values in the same words.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/shared/crt_look.h"
#include "host/shared/key_script.h"
#include "pc/display_end.h"
#include "pc/heap.h"
#include "pc/speed_profile.h"

namespace host {

// What a show is: the PC it runs on, what is drawn in it, and the keys pressed during it.
struct ShowSettings {
  std::optional<uint64_t> seed;    // the time of day's when not given
  std::optional<uint8_t> reveal;   // replaces the drawn reveal kind
  std::optional<uint8_t> closing;  // replaces the drawn closing kind
  pc::SpeedProfile speed = pc::defaultSpeedProfile();
  pc::Scanout scanout = pc::Scanout::Refresh;
  uint32_t heapBytes = pc::kDefaultHeapBytes;
  std::vector<KeyPress> keys;
  Look look = Look::Auto;  // how the window or the page draws the picture
};

// Where the command line's help shows a setting.
enum class SettingGroup { Playing, ThePc };

// One setting of a show. The command line gives it as --option VALUE; the page's address as
// parameter=VALUE, a repeated one's values joined by commas.
struct Setting {
  std::string_view option;     // "key"
  std::string_view parameter;  // "keys"
  std::string_view type;       // what the help shows the value as: "MS[:NAME]"
  SettingGroup group;
  std::string help;
  std::string defaultText;  // what the show does when the setting is not given
  bool repeated = false;    // given once for each value, every one kept in order
  // Takes one value into settings; returns why it can't, worded to follow the setting's name
  // ("wants ...", "takes ..."), or nothing.
  std::optional<std::string> (*take)(std::string_view value, ShowSettings& settings);
};

// Every setting, in the order the help lists them.
[[nodiscard]] std::span<const Setting> showSettings();

// The setting the page's address calls parameter, or none.
[[nodiscard]] const Setting* findSettingParameter(std::string_view parameter);

// Headless, with no key script, the show is ended by a space at 20 seconds.
inline constexpr uint64_t kDefaultHeadlessKeyMs = 20'000;

// The exit code for settings that make no show: a bad command line or page address.
inline constexpr int kUsageExitCode = 64;

// A number as the command line and the page write it: decimal digits only, from min to max.
// Nothing for a sign, a space, a base prefix (0x, 0b) or anything else; a leading 0 is just a 0,
// never octal.
[[nodiscard]] std::optional<uint64_t> parseDecimal(std::string_view text, uint64_t min,
                                                   uint64_t max);

// What a number setting says of a value it refuses: "wants a whole number from 1 to 11 in decimal
// digits, not '12'".
[[nodiscard]] std::string wantsNumber(uint64_t min, uint64_t max, std::string_view value);

// names joined as a sentence lists them: "a", "a or b", "a, b or c".
[[nodiscard]] std::string alternatives(const std::vector<std::string>& names);

}  // namespace host
