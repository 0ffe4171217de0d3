// The key script entries of the command line.
#include <gtest/gtest.h>

#include "host/options.h"

namespace {

TEST(OptionsTest, KeyPressesNameATimeAndAKey) {
  struct Case {
    const char* text;
    bool valid;
    uint64_t ms;
    pc::KeyEffect effect;
    uint8_t character;
    uint8_t scan;
  };
  constexpr Case kCases[] = {
      {"20000", true, 20'000, pc::KeyEffect::Key, ' ', 0x39},
      {"0:esc", true, 0, pc::KeyEffect::Key, 0x1B, 0x01},
      {"150:F10", true, 150, pc::KeyEffect::Key, 0, 0x44},
      {"5:shift", true, 5, pc::KeyEffect::Nothing, 0, 0},
      {"5:ctrl-break", true, 5, pc::KeyEffect::CtrlBreak, 0, 0},
      {"9:z", true, 9, pc::KeyEffect::Key, 'z', 0x2C},
      {"", false, 0, {}, 0, 0},
      {"-5", false, 0, {}, 0, 0},
      {"12ms", false, 0, {}, 0, 0},
      {"12:", false, 0, {}, 0, 0},
      {"12:f13", false, 0, {}, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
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

}  // namespace
