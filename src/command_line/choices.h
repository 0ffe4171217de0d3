// A value that must be one of a few names, told in words: what the command lines and the page's
// address say when it is none of them. Header-only and free of the parser, so that the browser's
// build, which has no command line, says it in the same words.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {

// names joined as a sentence lists them: "a", "a or b", "a, b or c".
[[nodiscard]] inline std::string alternatives(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// Nothing when value is one of names, else "takes 486, 386 or pentium, not '8088'".
[[nodiscard]] inline std::optional<std::string> refusedChoice(
    std::string_view value, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (value == name) return std::nullopt;
  }
  return "takes " + alternatives(names) + ", not '" + std::string(value) + "'";
}

}  // namespace command_line
