// Files and folders a test makes for itself, and running the project's executables in them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "run_program.h"

namespace scratch {

// A fresh empty folder, removed with all it holds when the test ends.
using Folder = testing_run::ScratchFolder;

inline void writeBytes(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

[[nodiscard]] inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[nodiscard]] inline std::string readText(const std::string& path) {
  const std::vector<uint8_t> bytes = readBytes(path);
  return {bytes.begin(), bytes.end()};
}

using Run = testing_run::Outcome;

// The words of a command line as a shell splits it on spaces, a word in single quotes kept whole
// and without them.
[[nodiscard]] inline std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (const char c : line) {
    if (c == '\'') {
      quoted = !quoted;
      inWord = true;
    } else if (c == ' ' && !quoted) {
      if (inWord) out.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) out.push_back(word);
  return out;
}

// Runs executable with arguments in folder and keeps what it said.
[[nodiscard]] inline Run runIn(const std::filesystem::path& folder, const std::string& executable,
                               const std::vector<std::string>& arguments) {
  return testing_run::runProgram(executable, arguments, folder);
}

}  // namespace scratch
