// Files and folders a test makes for itself, and running the project's executables in them.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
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

struct Run {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs executable with arguments (already quoted where they need it) in folder, as a shell would.
[[nodiscard]] inline Run runIn(const std::filesystem::path& folder, const std::string& executable,
                               const std::string& arguments) {
  static std::atomic<int> runs{0};
  const std::string stem =
      (std::filesystem::temp_directory_path() /
       ("uvra-run-" + std::to_string(::getpid()) + "-" + std::to_string(runs++)))
          .string();
  const std::string out = stem + ".stdout";
  const std::string err = stem + ".stderr";
  const std::string command = "cd '" + folder.string() + "' && '" + executable + "' " + arguments +
                              " >'" + out + "' 2>'" + err + "'";
  const int status = std::system(command.c_str());
  Run run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readText(out);
  run.err = readText(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

}  // namespace scratch
