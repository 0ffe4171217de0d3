// The help of uvra and uvra-pack as people read it: at most 80 columns, the options in groups of
// what they are for, each with its default, laid out so that help2man makes a manual page of it.
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {

// The widest line of a help.
inline constexpr size_t kHelpWidth = 80;

// text as it reads from column indent on: broken at its spaces into lines of at most width
// columns, each line after the first indented to that column; a word longer than a line stands
// on a line of its own. A blank line (two line breaks) keeps its paragraphs apart; a single line
// break is a space.
[[nodiscard]] std::string wrap(std::string_view text, size_t width, size_t indent = 0);

// The group CLI11 puts an option in when no one gave it one, for naming in a HelpFormatter's order.
inline constexpr std::string_view kUngrouped = "Options";

// Lays out an app's help as:
//   Usage: FIRST
//     or:  SECOND ...
//   the description, wrapped
//   Options:
//   Heading:
//     --name TYPE     what it does (default: ...)
// The groups come in the order given, then any other in the order of their first option; within
// a group, positionals come first. The options of kUngrouped are shown under otherHeading. An
// option's default is its default_str, a switch's "off" when it has none.
class HelpFormatter : public CLI::Formatter {
 public:
  HelpFormatter(std::vector<std::string> usages, std::vector<std::string> groups,
                std::string otherHeading = "Other options");

  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;
  std::string make_usage(const CLI::App* app, std::string name) const override;

 private:
  // An option's lines: its label in the name column, its text and default beside it.
  [[nodiscard]] std::string optionLines(const CLI::App& app, const CLI::Option& option) const;

  std::vector<std::string> usages_;
  std::vector<std::string> groups_;
  std::string otherHeading_;
};

// Whether the option is a switch, given alone, with no value.
[[nodiscard]] inline bool isSwitch(const CLI::Option& option) {
  return option.nonpositional() && option.get_expected_max() == 0;
}

// What an option takes as the help writes it ("WxH", "MS[:NAME]"): its type without the
// description CLI11 adds to it for each check (":{a,b}", ":FLOAT in [0 - 1]").
[[nodiscard]] std::string typeLabel(const CLI::Option& option);

// How an option is written in a help or a usage: "--capture-size WxH", "-h, --help", a
// positional by its type ("PICTURE1 PICTURE2").
[[nodiscard]] std::string optionLabel(const CLI::Option& option);

// What an option's line says it is when it is not given, or "" for none to say.
[[nodiscard]] std::string defaultOf(const CLI::Option& option, const CLI::App& app);

}  // namespace command_line
