#include "host/web/page_query.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <vector>

#include "command_line/choices.h"

namespace host {
namespace {

// The page's own parameters, beside the show's settings; the page itself fetches the store a
// link names, and hands the show its bytes.
constexpr std::array<std::string_view, 4> kPageParameters{"trace", "headless", "at", "store"};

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

// Takes the value of one of the show's settings; returns why it can't, or an empty text.
std::string applySetting(const Setting& setting, std::string_view value, ShowSettings& show) {
  const std::string name(setting.parameter);
  if (!setting.repeated) {
    const auto refused = setting.take(value, show);
    return refused ? name + " " + *refused : std::string();
  }
  // A repeated setting's values are joined by commas; an empty value is none of them.
  while (!value.empty()) {
    const size_t comma = value.find(',');
    if (const auto refused = setting.take(value.substr(0, comma), show)) {
      return name + " " + *refused;
    }
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
    if (value.empty()) return name + " ends in a comma";
  }
  return {};
}

// Applies one of the page's own parameters; returns why it can't, or an empty text.
std::string applyPageParameter(const std::string& name, const std::string& value,
                               PageSettings& settings) {
  const auto flag = [&](bool& to) {
    if (value != "0" && value != "1") return name + " wants 1 or 0, not '" + value + "'";
    to = value == "1";
    return std::string();
  };
  if (name == "trace") return flag(settings.trace);
  if (name == "headless") return flag(settings.headless);
  if (name == "store") return {};
  settings.holdAt = parseDecimal(value, 1, std::numeric_limits<uint32_t>::max());
  if (!settings.holdAt) return "at wants a refresh number from 1, not '" + value + "'";
  return {};
}

// Every parameter's name, for the words of an unknown one.
std::string parameterNames() {
  std::vector<std::string> names;
  for (const Setting& setting : showSettings()) names.emplace_back(setting.parameter);
  for (const std::string_view name : kPageParameters) names.emplace_back(name);
  return command_line::alternatives(names);
}

}  // namespace

ParsedQuery parsePageQuery(std::string_view query) {
  if (query.starts_with('?')) query.remove_prefix(1);
  PageSettings settings;
  std::set<std::string> seen;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const auto equals = pair.find('=');
    const std::string name = decoded(pair.substr(0, equals));
    const std::string value =
        equals == std::string_view::npos ? std::string() : decoded(pair.substr(equals + 1));
    const Setting* setting = findSettingParameter(name);
    const bool pageOwn =
        std::find(kPageParameters.begin(), kPageParameters.end(), name) != kPageParameters.end();
    if (setting == nullptr && !pageOwn) {
      return {std::nullopt,
              "no parameter is called '" + name + "'; the page takes " + parameterNames()};
    }
    if (!seen.insert(name).second) return {std::nullopt, name + " is given twice"};
    std::string error = setting != nullptr ? applySetting(*setting, value, settings.show)
                                           : applyPageParameter(name, value, settings);
    if (!error.empty()) return {std::nullopt, error};
  }
  return {settings, {}};
}

}  // namespace host
