// The key script entries of the command line.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "host/native/command_line.h"
#include "host/web/page_query.h"

namespace {

// Feeds text to the parsers of key presses, decimal numbers and page queries, and checks what they
// refuse as closely as what they accept. The first two tests run tables in which each entry states
// its own verdict. The last one goes the round trip, from script to key presses and back to text,
// and from key name to keystroke to name.
TEST(OptionsTest, KeyPressesNameATimeAndAKey) {
  struct Case {
    const char* text;
    bool valid;
    uint64_t ms;
    pc::KeyEffect effect;
    uint8_t character;
    uint8_t scan;
  };
  // A time without a colon means the space bar, while a colon with nothing after it is refused.
  // F10 has no character, so its scan code alone tells it apart.
  constexpr Case kCases[] = {
      {"20000", true, 20'000, pc::KeyEffect::Key, ' ', 0x39},
      {"0:esc", true, 0, pc::KeyEffect::Key, 0x1B, 0x01},
      {"150:F10", true, 150, pc::KeyEffect::Key, 0, 0x44},
      {"5:shift", true, 5, pc::KeyEffect::Nothing, 0, 0},
      {"5:ctrl-break", true, 5, pc::KeyEffect::CtrlBreak, 0, 0},
      {"9:z", true, 9, pc::KeyEffect::Key, 'z', 0x2C},
      {"10000000000", true, 10'000'000'000, pc::KeyEffect::Key, ' ', 0x39},
      {"10000000001", false, 0, {}, 0, 0},  // past the machine clock's reach, it would wrap
      {"", false, 0, {}, 0, 0},
      {"-5", false, 0, {}, 0, 0},
      {"12ms", false, 0, {}, 0, 0},
      {"12:", false, 0, {}, 0, 0},
      {"12:f13", false, 0, {}, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // Made anew for each case, so that a message left by an earlier refusal cannot pass for this
    // one's.
    std::string error;
    const auto press = host::parseKeyPress(c.text, error);
    ASSERT_EQ(press.has_value(), c.valid) << error;
    if (!c.valid) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(press->ms, c.ms);
    EXPECT_EQ(press->key.effect, c.effect);
    EXPECT_EQ(press->key.key, (pc::BiosKey{c.character, c.scan}));
  }
}

TEST(OptionsTest, NumbersAreDecimalDigitsOnly) {
  struct Case {
    const char* text;
    uint64_t min;
    uint64_t max;
    std::optional<uint64_t> value;
  };
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // Both bounds are inclusive: in 1 to 11, 11 passes while 0 and 12 do not. One past the largest
  // 64-bit value must be refused, not wrapped round to 0.
  const Case kCases[] = {
      {"0", 0, kMax, 0},
      {"0600000", 0, 622'592, 600'000},  // a leading zero is no octal
      {"010", 1, 11, 10},
      {"18446744073709551615", 0, kMax, kMax},
      {"18446744073709551616", 0, kMax, std::nullopt},
      {"11", 1, 11, 11},
      {"12", 1, 11, std::nullopt},
      {"0", 1, 11, std::nullopt},
      {"0x10", 0, kMax, std::nullopt},
      {"0b1", 0, kMax, std::nullopt},
      {"1e3", 0, kMax, std::nullopt},
      {"+5", 0, kMax, std::nullopt},
      {"-1", 0, kMax, std::nullopt},
      {" 2", 0, kMax, std::nullopt},
      {"2 ", 0, kMax, std::nullopt},
      {"", 0, kMax, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(host::parseDecimal(c.text, c.min, c.max), c.value);
  }
}

TEST(OptionsTest, AKeyScriptIsEntriesJoinedByCommasAndEveryNamedKeyWritesBack) {
  // The page's keys parameter joins the entries that --key gives one at a time.
  const auto keysOf = [](const std::string& script) {
    return host::parsePageQuery("keys=" + script).settings;
  };
  // The times are deliberately out of order, 20 after 9000: the entries must keep the script's
  // order. The bare 9000 must also come back bare, without a name for its space.
  const auto keys = keysOf("1500:f1,9000,20:Q,7:ctrl-break");
  ASSERT_TRUE(keys);
  ASSERT_EQ(keys->show.keys.size(), 4u);
  std::string written;
  for (const host::KeyPress& press : keys->show.keys) {
    written += (written.empty() ? "" : ",") + host::formatKeyPress(press);
  }
  EXPECT_EQ(written, "1500:f1,9000,20:Q,7:ctrl-break");
  EXPECT_TRUE(keysOf("")->show.keys.empty());
  // An empty entry spoils the whole script, in the middle or at the end, though an entirely empty
  // script is valid and holds no keys.
  EXPECT_FALSE(keysOf("5,,6"));
  EXPECT_FALSE(keysOf("5,"));

  // Every name the script knows comes back as a name giving the very same keystroke.
  for (const char* name : {"a", "Z", "7", "space", "enter", "esc", "tab", "backspace", "f12", "up",
                           "pgdn", "del", "shift", "ctrl", "alt", "ctrl-break"}) {
    SCOPED_TRACE(name);
    const auto key = pc::findNamedKey(name);
    const auto back = host::keyNameOf(*key);
    ASSERT_TRUE(back);
    // The keystrokes are compared, not the names, so a key may come back under another spelling.
    EXPECT_EQ(pc::findNamedKey(*back)->key, key->key);
    EXPECT_EQ(pc::findNamedKey(*back)->effect, key->effect);
  }
  // A keystroke no name gives (Ctrl+A's control code) has none, and is written as a space.
  const pc::NamedKey ctrlA{pc::KeyEffect::Key, {0x01, 0x1E}};
  EXPECT_FALSE(host::keyNameOf(ctrlA));
  // The fallback loses the key: read again, "30" would press the space bar.
  EXPECT_EQ(host::formatKeyPress({30, ctrlA}), "30");
}

}  // namespace
