#include "host/web/page_query.h"

#include <array>
#include <charconv>
#include <limits>

#include "host/shared/key_script.h"

namespace host {
namespace {

// The parameters the page knows, each once at most.
constexpr std::array<std::string_view, 9> kParameters{
    "seed", "reveal", "closing", "speed", "scanout", "keys", "trace", "headless", "at"};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A query string's value with its %XX escapes and its '+' (a space) undone; a stray '%' stays.
std::string decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A whole number in decimal digits up to most, or nothing.
std::optional<uint64_t> wholeNumber(const std::string& text, uint64_t most) {
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > most) {
    return std::nullopt;
  }
  return value;
}

// The key script's own messages name the command line's option; here it is the parameter.
std::string asParameter(std::string error) {
  constexpr std::string_view kOption = "--key";
  if (error.starts_with(kOption)) error.replace(0, kOption.size(), "keys");
  return error;
}

// Applies one parameter to settings; returns why it can't, or an empty text.
std::string apply(const std::string& name, const std::string& value, PageSettings& settings) {
  Options& options = settings.options;
  const auto flag = [&](bool& to) {
    if (value != "0" && value != "1") return name + " wants 1 or 0, not '" + value + "'";
    to = value == "1";
    return std::string();
  };
  const auto kind = [&](std::optional<uint8_t>& to, const char* range) {
    const auto k = wholeNumber(value, 255);
    if (!k) return name + " wants a kind " + range + " (any number to 255), not '" + value + "'";
    to = static_cast<uint8_t>(*k);
    return std::string();
  };
  if (name == "seed") {
    options.seed = wholeNumber(value, std::numeric_limits<uint64_t>::max());
    if (!options.seed) {
      return "seed wants a whole number from 0 to 18446744073709551615, not '" + value + "'";
    }
  } else if (name == "reveal") {
    return kind(options.reveal, "1-11");
  } else if (name == "closing") {
    return kind(options.closing, "1-5");
  } else if (name == "speed") {
    const auto profile = pc::findSpeedProfile(value);
    if (!profile) return "speed wants 486, 386 or pentium, not '" + value + "'";
    options.speed = *profile;
  } else if (name == "scanout") {
    if (value != "refresh" && value != "beam") {
      return "scanout wants refresh or beam, not '" + value + "'";
    }
    options.scanout = value == "beam" ? pc::Scanout::Beam : pc::Scanout::Refresh;
  } else if (name == "keys") {
    std::string error;
    const auto keys = parseKeyScript(value, error);
    if (!keys) return asParameter(error);
    options.keys = *keys;
  } else if (name == "trace") {
    return flag(settings.trace);
  } else if (name == "headless") {
    return flag(options.headless);
  } else if (name == "at") {
    settings.holdAt = wholeNumber(value, std::numeric_limits<uint32_t>::max());
    if (!settings.holdAt || *settings.holdAt == 0) {
      return "at wants a refresh number from 1, not '" + value + "'";
    }
  }
  return {};
}

}  // namespace

ParsedQuery parsePageQuery(std::string_view query) {
  if (query.starts_with('?')) query.remove_prefix(1);
  PageSettings settings;
  std::array<bool, kParameters.size()> seen{};
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const auto equals = pair.find('=');
    const std::string name = decoded(pair.substr(0, equals));
    const std::string value =
        equals == std::string_view::npos ? std::string() : decoded(pair.substr(equals + 1));
    size_t index = 0;
    while (index < kParameters.size() && kParameters[index] != name) ++index;
    if (index == kParameters.size()) {
      return {std::nullopt, "no parameter is called '" + name +
                                "'; the page takes seed, reveal, closing, speed, scanout, keys, "
                                "trace, headless and at"};
    }
    if (seen[index]) return {std::nullopt, name + " is given twice"};
    seen[index] = true;
    if (std::string error = apply(name, value, settings); !error.empty()) {
      return {std::nullopt, error};
    }
  }
  return {settings, {}};
}

uint64_t seedOfTimeOfDay(const pc::TimeOfDay& time) {
  return ((uint64_t{time.hours} * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
}

}  // namespace host
