// Reading back a trace that the show wrote: one JSON object a line, with a few fields a test wants.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_trace {

// One line of the trace.
struct TraceLine {
  uint64_t t = 0;
  std::string op;
  std::string line;

  // The value of "key" as written: a string without its quotes, an array with its brackets.
  [[nodiscard]] std::optional<std::string> field(const std::string& key) const {
    const std::string tag = "\"" + key + "\":";
    const auto at = line.find(tag);
    if (at == std::string::npos) return std::nullopt;
    const auto from = at + tag.size();
    if (line[from] == '"') return line.substr(from + 1, line.find('"', from + 1) - from - 1);
    if (line[from] == '[') return line.substr(from, line.find(']', from) - from + 1);
    return line.substr(from, line.find_first_of(",}", from) - from);
  }
  // The number after "key":, or nothing.
  [[nodiscard]] std::optional<int64_t> number(const std::string& key) const {
    const auto value = field(key);
    if (!value) return std::nullopt;
    return std::stoll(*value);
  }
  // The eight hex digits of "key":"xxxxxxxx", or nothing.
  [[nodiscard]] std::optional<uint32_t> hex(const std::string& key) const {
    const auto value = field(key);
    if (!value) return std::nullopt;
    return static_cast<uint32_t>(std::stoul(*value, nullptr, 16));
  }
};

// One trace line taken apart.
[[nodiscard]] inline TraceLine parseTraceLine(const std::string& text) {
  TraceLine entry;
  entry.line = text;
  entry.t = static_cast<uint64_t>(entry.number("t").value_or(0));
  entry.op = entry.field("op").value_or("");
  return entry;
}

// The value of "key" in one trace line, as TraceLine::field gives it.
[[nodiscard]] inline std::optional<std::string> fieldOf(const std::string& line,
                                                        const std::string& key) {
  return parseTraceLine(line).field(key);
}

// The "op" of one trace line.
[[nodiscard]] inline std::string opOf(const std::string& line) {
  return parseTraceLine(line).op;
}

// Every line of the trace file at path.
[[nodiscard]] inline std::vector<TraceLine> readTrace(const std::filesystem::path& path) {
  std::vector<TraceLine> entries;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) entries.push_back(parseTraceLine(line));
  return entries;
}

// The [n, w] pairs of a Present line's weights, none when it has none (the vblank picked).
[[nodiscard]] inline std::vector<std::pair<int64_t, double>> weightsOf(const TraceLine& line) {
  std::vector<std::pair<int64_t, double>> pairs;
  const auto tag = line.line.find("\"weights\":[");
  if (tag == std::string::npos) return pairs;
  const std::string text = line.line.substr(tag + 11);
  for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
    const size_t comma = text.find(',', at);
    pairs.emplace_back(std::stoll(text.substr(at + 1, comma - at - 1)),
                       std::stod(text.substr(comma + 1)));
  }
  return pairs;
}

}  // namespace testing_trace
