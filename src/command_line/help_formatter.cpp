#include "command_line/help_formatter.h"

#include <algorithm>
#include <utility>

namespace command_line {
namespace {

// The name column: an option's name and type in it, its text after. A name too wide for it puts
// its text on the next line, as help2man reads an option's text there (20 columns in or more).
constexpr size_t kNameColumn = 24;
// Where the options go before their groups, and the group CLI11 puts an option in when no one
// gave it one.
constexpr std::string_view kOptionsHeading = "Options:";

bool isHelpOrVersion(const CLI::Option& option, const CLI::App& app) {
  return &option == app.get_help_ptr() || &option == app.get_version_ptr();
}

}  // namespace

std::string wrap(std::string_view text, size_t width, size_t indent) {
  std::string out;
  size_t column = indent;
  bool lineHasWord = false;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "\n\n") == 0) {  // a paragraph ends
      while (i < text.size() && (text[i] == '\n' || text[i] == ' ')) ++i;
      out += "\n\n" + std::string(indent, ' ');
      column = indent;
      lineHasWord = false;
      continue;
    }
    if (text[i] == ' ' || text[i] == '\n') {
      ++i;
      continue;
    }
    const size_t end = std::min(text.find_first_of(" \n", i), text.size());
    const std::string_view word = text.substr(i, end - i);
    if (lineHasWord && column + 1 + word.size() > width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      lineHasWord = false;
    }
    if (lineHasWord) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineHasWord = true;
    i = end;
  }
  return out;
}

std::string typeLabel(const CLI::Option& option) {
  std::string type = option.get_type_name();
  // CLI11 adds each check's description to the type after a colon; a type of the options' own,
  // such as MS:FILE.png or MS[:NAME], has no space or brace after its colon.
  for (size_t colon = type.find(':'); colon != std::string::npos;
       colon = type.find(':', colon + 1)) {
    if (type.find_first_of(" {", colon) != std::string::npos) {
      type.erase(colon);
      break;
    }
  }
  return type;
}

std::string optionLabel(const CLI::Option& option) {
  const std::string type = typeLabel(option);
  if (!option.nonpositional()) return type;
  std::string label;
  for (const std::string& name : option.get_snames()) label += (label.empty() ? "-" : ", -") + name;
  for (const std::string& name : option.get_lnames()) {
    label += (label.empty() ? "--" : ", --") + name;
  }
  if (!isSwitch(option) && !type.empty()) label += " " + type;
  return label;
}

std::string defaultOf(const CLI::Option& option, const CLI::App& app) {
  if (isHelpOrVersion(option, app)) return "";
  const std::string given = option.get_default_str();
  if (!given.empty()) return given;
  return isSwitch(option) ? "off" : "";
}

HelpFormatter::HelpFormatter(std::vector<std::string> usages, std::vector<std::string> groups,
                             std::string otherHeading)
    : usages_(std::move(usages)),
      groups_(std::move(groups)),
      otherHeading_(std::move(otherHeading)) {
  column_width(kNameColumn);
}

std::string HelpFormatter::make_usage(const CLI::App* app, std::string name) const {
  std::string out;
  for (size_t i = 0; i < usages_.size(); ++i) {
    // help2man takes "Usage:" and each "  or:" after it for the manual page's synopsis.
    out += i == 0 ? "Usage: " : "  or:  ";
    out += wrap(usages_[i], kHelpWidth, 7) + "\n";
  }
  if (usages_.empty()) out = "Usage: " + (name.empty() ? app->get_name() : name) + " [OPTION]...\n";
  return out;
}

std::string HelpFormatter::optionLines(const CLI::App& app, const CLI::Option& option) const {
  const std::string label = "  " + optionLabel(option);
  std::string text = option.get_description();
  if (const std::string shown = defaultOf(option, app); !shown.empty()) {
    text += " (default: " + shown + ")";
  }
  std::string out = label;
  if (label.size() + 2 > column_width_) {
    out += "\n" + std::string(column_width_, ' ');
  } else {
    out.append(column_width_ - label.size(), ' ');
  }
  return out + wrap(text, kHelpWidth, column_width_) + "\n";
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name,
                                     CLI::AppFormatMode) const {
  std::string out = make_usage(app, std::move(name));
  if (!app->get_description().empty())
    out += "\n" + wrap(app->get_description(), kHelpWidth) + "\n";

  // The groups in their order: those named first, then the rest as they come.
  std::vector<std::string> order = groups_;
  const std::vector<const CLI::Option*> options =
      app->get_options([](const CLI::Option* option) { return !option->get_group().empty(); });
  for (const CLI::Option* option : options) {
    if (std::find(order.begin(), order.end(), option->get_group()) == order.end()) {
      order.push_back(option->get_group());
    }
  }
  out += "\n" + std::string(kOptionsHeading) + "\n";
  for (const std::string& group : order) {
    std::string lines;
    for (const bool positionals : {true, false}) {
      for (const CLI::Option* option : options) {
        if (option->get_group() == group && option->nonpositional() != positionals) {
          lines += optionLines(*app, *option);
        }
      }
    }
    if (lines.empty()) continue;
    out += "\n" + (group == kUngrouped ? otherHeading_ : group) + ":\n" + lines;
  }
  if (!app->get_footer().empty()) out += "\n" + wrap(app->get_footer(), kHelpWidth) + "\n";
  return out;
}

}  // namespace command_line
