// Runs a program of the build as a user would, in a folder of the test's, and keeps what it said.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_run {

struct Outcome {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  // The most memory the program, or a process it started, held at once, in KiB: the largest
  // VmHWM seen while it ran.
  long peakResidentKb = 0;
};

// Called with the program's process id about every millisecond while it runs.
using WhileRunning = std::function<void(pid_t)>;

// Runs program with arguments in folder; extraEnv entries are NAME=VALUE pairs added to (or
// replacing in) the test's environment.
Outcome runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& folder,
                   const std::vector<std::string>& extraEnv = {},
                   const WhileRunning& whileRunning = {});

// Runs the uvra executable of the build.
Outcome runUvra(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                const std::vector<std::string>& extraEnv = {},
                const WhileRunning& whileRunning = {});

// How many bytes an output of the program's has so far: the file name in folder, or while it is
// still being written, its hidden name beside it (".NAME.uvra-XXXXXX").
std::uintmax_t bytesWritten(const std::filesystem::path& folder, const std::string& name);

// A fresh empty folder for one test, removed when it goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const {
    return path_ / name;
  }

 private:
  std::filesystem::path path_;
};

// Makes a folder the working folder for the length of a scope, and the one before it again after.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  ~WorkingFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// Puts a copy of the build's picture store UVRA.EXE into folder, so that a show run there finds it.
void copyStoreInto(const std::filesystem::path& folder);

// Where a program is on PATH, as a shell finds it, if anywhere.
std::optional<std::string> findOnPath(const std::string& name);

// The lines of a text file.
std::vector<std::string> readLines(const std::filesystem::path& file);

}  // namespace testing_run
