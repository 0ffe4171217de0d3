// The show's settings through both of their readers, the command line and the page's address:
// the same values accepted, the same refused, in the same words.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/native/command_line.h"
#include "host/shared/show_settings.h"
#include "host/web/page_query.h"

namespace {

struct Reading {
  bool accepted = false;
  std::string words;  // what is wrong, after the setting's name
  host::ShowSettings show;
};

// The value as --option VALUE: the refusal's first line, past "uvra: --option ".
Reading onTheCommandLine(const host::Setting& setting, const std::string& value) {
  const std::string option = "--" + std::string(setting.option);
  const char* argv[] = {"uvra", option.c_str(), value.c_str()};
  testing::internal::CaptureStderr();
  const host::ParsedCommandLine parsed = host::parseCommandLine(3, argv);
  const std::string err = testing::internal::GetCapturedStderr();
  Reading reading;
  reading.accepted = parsed.options.has_value();
  if (reading.accepted) {
    reading.show = parsed.options->show;
  } else {
    const std::string prefix = "uvra: " + option + " ";
    EXPECT_TRUE(err.starts_with(prefix)) << err;
    reading.words = err.substr(prefix.size(), err.find('\n') - prefix.size());
  }
  return reading;
}

// The value percent-encoded, as a page's link carries it.
std::string percentEncoded(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    out +=
        std::isalnum(byte) ? std::string(1, c) : std::string{'%', kHex[byte >> 4], kHex[byte & 15]};
  }
  return out;
}

// The value as parameter=VALUE: the refusal's line, past "parameter ".
Reading inThePagesAddress(const host::Setting& setting, const std::string& value) {
  const std::string parameter(setting.parameter);
  const host::ParsedQuery parsed = host::parsePageQuery(parameter + "=" + percentEncoded(value));
  Reading reading;
  reading.accepted = parsed.settings.has_value();
  if (reading.accepted) {
    reading.show = parsed.settings->show;
  } else {
    EXPECT_TRUE(parsed.error.starts_with(parameter + " ")) << parsed.error;
    reading.words = parsed.error.substr(parameter.size() + 1);
  }
  return reading;
}

// What both readers make of a show's settings, side by side.
std::string described(const host::ShowSettings& show) {
  std::string text =
      "seed " + (show.seed ? std::to_string(*show.seed) : "-") + ", reveal " +
      std::to_string(show.reveal.value_or(0)) + ", closing " +
      std::to_string(show.closing.value_or(0)) + ", speed " + std::string(show.speed.name) +
      ", scanout " + std::to_string(static_cast<int>(show.scanout)) + ", heap " +
      std::to_string(show.heapBytes) + ", look " + std::string(host::nameOf(show.look)) + ", keys";
  for (const host::KeyPress& press : show.keys) text += " " + host::formatKeyPress(press);
  return text;
}

TEST(ShowSettings, TheCommandLineAndThePageTakeAndRefuseTheSameValuesInTheSameWords) {
  // For each setting, values on both sides of every rule it has. An empty keys parameter is no
  // keys, as leaving --key out is; every other empty value is refused.
  const std::map<std::string, std::vector<std::string>> kValues = {
      {"key", {"1500", "1500:f1", "10000000000:esc", "10000000001", "abc", "12:f13", "-5"}},
      {"seed", {"0", "18446744073709551615", "18446744073709551616", "-1", "0x10", "+3", ""}},
      {"reveal", {"1", "11", "011", "0", "12", "256", "x", ""}},
      {"closing", {"1", "5", "0", "6", "1.5"}},
      {"speed", {"486", "386", "pentium", "8086", "Pentium", ""}},
      {"scanout", {"refresh", "beam", "tv", ""}},
      {"heap", {"0", "622592", "622593", "64k"}},
      {"look", {"sharp", "crt", "auto", "CRT", "crt-3x", ""}},
  };
  std::set<std::string> covered;
  for (const host::Setting& setting : host::showSettings()) {
    const auto values = kValues.find(std::string(setting.option));
    ASSERT_NE(values, kValues.end()) << "no values for --" << setting.option;
    covered.insert(values->first);
    for (const std::string& value : values->second) {
      SCOPED_TRACE("--" + std::string(setting.option) + " '" + value + "'");
      const Reading command = onTheCommandLine(setting, value);
      const Reading page = inThePagesAddress(setting, value);
      ASSERT_EQ(command.accepted, page.accepted) << command.words << page.words;
      EXPECT_EQ(command.words, page.words);
      if (command.accepted) {
        EXPECT_EQ(described(command.show), described(page.show));
      }
    }
  }
  EXPECT_EQ(covered.size(), kValues.size()) << "values for a setting the table no longer has";
}

}  // namespace
