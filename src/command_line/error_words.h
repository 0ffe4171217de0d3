// A command line that the parser refused, told in words: which option, what it wants, and for a
// name that is no option's, the nearest that is.
#pragma once

#include <CLI/CLI.hpp>

#include "command_line/choices.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {

// The option of app whose long name is nearest to a misspelt one ("--headles", "-fullscreen",
// "--Seed", "--capture_rate", "--pano"): the only one it begins, else the one fewest letters
// away (a letter added, dropped, changed, or two swapped), if that is near enough for a slip of
// the hand. Nothing when none is.
[[nodiscard]] std::optional<std::string> nearestOption(const CLI::App& app,
                                                       std::string_view misspelt);

// The one line, without the program's name, that says what is wrong with the command line the
// parser refused with error: "--pictures takes one or two pictures, not 3" in place of "At Most
// 2 required but received 3", "unknown option --headles: did you mean --headless?". Anything the
// parser says that has no words here is passed on as it is.
[[nodiscard]] std::string inWords(const CLI::App& app, const CLI::Error& error);

// An argument that no option of the app takes, found before the parser sees it.
class UnknownArgument : public CLI::ParseError {
 public:
  explicit UnknownArgument(std::string argument);
  [[nodiscard]] const std::string& argument() const { return argument_; }

 private:
  std::string argument_;
};

// An argument of one dash and a word ("-headless"), which CLI11 would read as short options run
// together (-h first, and so the help): neither program has a short option but -h, so it is a
// long option with a dash missing. Throws UnknownArgument for the first such argument before
// "--", so that inWords names the option meant.
void refuseSingleDashWords(int argc, const char* const* argv);

// A check that the value is one of names, whose failure says so in words: "takes 486, 386 or
// pentium, not '8088'". It adds nothing to the option's type in the help.
[[nodiscard]] CLI::Validator oneOf(std::vector<std::string> names);

}  // namespace command_line
