#include "command_line/error_words.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <regex>
#include <utility>

#include "command_line/help_formatter.h"

namespace command_line {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The letters of an option's name without its dashes.
std::string_view core(std::string_view name) {
  return name.substr(std::min(name.find_first_not_of('-'), name.size()));
}

// How many letters apart a and b are: each added, dropped or changed letter, or two neighbours
// swapped, counts one.
size_t distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The option named name ("--key") or the positional of that name ("pictures"), if there is one.
const CLI::Option* optionNamed(const CLI::App& app, const std::string& name) {
  for (const CLI::Option* option : app.get_options()) {
    if (option->check_name(name) || option->get_name() == name) return option;
  }
  return nullptr;
}

// "unknown option --headles: did you mean --headless?", or for a word that is no option, why
// it is not taken.
std::string unknownArgument(const CLI::App& app, const std::string& argument) {
  const bool positionals =
      !app.get_options([](const CLI::Option* option) { return !option->nonpositional(); }).empty();
  const bool looksLikeOption = argument.size() > 1 && argument[0] == '-' &&
                               !std::isdigit(static_cast<unsigned char>(argument[1]));
  if (!looksLikeOption) {
    if (positionals) return "unexpected '" + argument + "'";
    return "unexpected '" + argument + "': " + app.get_name() +
           " takes options only, each beginning with --";
  }
  const std::string name = argument.substr(0, argument.find('='));
  std::string line = "unknown option " + name;
  if (const auto nearest = nearestOption(app, name)) line += ": did you mean " + *nearest + "?";
  return line;
}

// "--dither takes a number from 0 to 1, not 2" for CLI11's range check, whose numbers it writes
// with six decimals.
std::optional<std::string> rangeInWords(const std::string& option, const std::string& said) {
  static const std::regex kRange(R"(Value (.*) not in range (\S+) to (\S+))");
  std::smatch match;
  if (!std::regex_match(said, match, kRange)) return std::nullopt;
  const auto plain = [](std::string number) {
    if (number.find('.') == std::string::npos) return number;
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.') number.pop_back();
    return number;
  };
  return option + " takes a number from " + plain(match[2]) + " to " + plain(match[3]) + ", not '" +
         match[1].str() + "'";
}

}  // namespace

UnknownArgument::UnknownArgument(std::string argument)
    : CLI::ParseError("UnknownArgument", "unknown argument " + argument,
                      CLI::ExitCodes::ExtrasError),
      argument_(std::move(argument)) {}

std::optional<std::string> nearestOption(const CLI::App& app, std::string_view misspelt) {
  const std::string wanted = lower(core(misspelt));
  if (wanted.empty()) return std::nullopt;
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back(name);
  }
  // A beginning that only one name has.
  if (wanted.size() >= 3) {
    std::vector<std::string> begun;
    for (const std::string& name : names) {
      if (name.size() > wanted.size() && name.compare(0, wanted.size(), wanted) == 0) {
        begun.push_back(name);
      }
    }
    if (begun.size() == 1) return "--" + begun.front();
  }
  // A slip of the hand: a letter in three may be wrong, and at least one.
  const size_t nearEnough = std::max<size_t>(1, wanted.size() / 3);
  std::optional<std::string> best;
  size_t bestDistance = nearEnough + 1;
  for (const std::string& name : names) {
    const size_t d = distance(wanted, name);
    if (d < bestDistance) {
      bestDistance = d;
      best = "--" + name;
    }
  }
  return best;
}

std::string inWords(const CLI::App& app, const CLI::Error& error) {
  if (const auto* unknown = dynamic_cast<const UnknownArgument*>(&error)) {
    return unknownArgument(app, unknown->argument());
  }
  const std::string said = error.what();
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !app.remaining().empty()) {
    // The parser keeps them in no order of the command line's: an unknown option says most.
    const std::vector<std::string> extras = app.remaining();
    const auto option = std::find_if(extras.begin(), extras.end(), [](const std::string& extra) {
      return extra.size() > 1 && extra[0] == '-';
    });
    return unknownArgument(app, option != extras.end() ? *option : extras.front());
  }
  // The rest name the option first: "--key: 1 required MS[:NAME] missing", "--speed: ...".
  const auto colon = said.find(": ");
  const std::string name = colon == std::string::npos ? "" : said.substr(0, colon);
  const std::string rest = colon == std::string::npos ? said : said.substr(colon + 2);
  const CLI::Option* option = name.empty() ? nullptr : optionNamed(app, name);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && option != nullptr &&
      rest.find("missing") != std::string::npos) {
    return name + " wants a value: " + optionLabel(*option);
  }
  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
    // "Could not convert: --headless = maybe"
    const auto equals = rest.find(" = ");
    const std::string optionName = rest.substr(0, equals);
    const CLI::Option* converted = optionNamed(app, optionName);
    if (colon != std::string::npos && name == "Could not convert" && equals != std::string::npos &&
        converted != nullptr) {
      const std::string value = rest.substr(equals + 3);
      if (isSwitch(*converted)) {
        return optionName + " is a switch and takes no value, not '" + value + "'";
      }
      return optionName + " wants " + typeLabel(*converted) + ", not '" + value + "'";
    }
  }
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr && option != nullptr) {
    if (auto range = rangeInWords(name, rest)) return *range;
    return name + " " + rest;
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr) {
    // "--keep-palette excludes --new-palette"
    const auto excludes = said.find(" excludes ");
    if (excludes != std::string::npos) {
      return "give " + said.substr(0, excludes) + " or " + said.substr(excludes + 10) +
             ", not both";
    }
  }
  return said;
}

void refuseSingleDashWords(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") return;
    if (argument.size() > 2 && argument[0] == '-' &&
        std::isalpha(static_cast<unsigned char>(argument[1])) &&
        std::isalpha(static_cast<unsigned char>(argument[2]))) {
      throw UnknownArgument(std::string(argument));
    }
  }
}

CLI::Validator oneOf(std::vector<std::string> names) {
  return CLI::Validator(
      [names](std::string& text) { return refusedChoice(text, names).value_or(""); }, "", "one of");
}

}  // namespace command_line
