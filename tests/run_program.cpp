#include "run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace testing_run {
namespace {

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The VmHWM of a running process in KiB; 0 once it has ended.
long peakResidentKbOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// The largest VmHWM of a running process and of every process it has started (the packer of
// --pictures, ffmpeg), in KiB. The kernel's own count at the end, getrusage's ru_maxrss, cannot
// serve: a child forked from this test binary counts the test's pages until it execs.
long peakResidentKbOfTree(pid_t pid) {
  long peak = peakResidentKbOf(pid);
  std::error_code ec;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
    std::ifstream children(task.path() / "children");
    for (pid_t child = 0; children >> child;) peak = std::max(peak, peakResidentKbOfTree(child));
  }
  return peak;
}

}  // namespace

Outcome runProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& folder, const std::vector<std::string>& extraEnv,
                   const WhileRunning& whileRunning) {
  // What the program says is kept in files of the test's own, never in the folder it runs in,
  // which other tests may share (the build folder, where the store lies).
  static std::atomic<unsigned> runs{0};
  const std::filesystem::path stem =
      std::filesystem::temp_directory_path() /
      ("uvra-run-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
  const std::filesystem::path outFile = stem.string() + ".stdout";
  const std::filesystem::path errFile = stem.string() + ".stderr";
  // Closed by the exec, so that the parent knows when the process is the program's own: before,
  // it is a copy of the test's, and so is its memory.
  int execed[2];
  if (::pipe2(execed, O_CLOEXEC) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(execed[0]);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    if (!std::freopen(outFile.c_str(), "w", stdout) ||
        !std::freopen(errFile.c_str(), "w", stderr)) {
      ::_exit(126);
    }
    std::freopen("/dev/null", "r", stdin);
    for (const std::string& entry : extraEnv) {
      const auto eq = entry.find('=');
      ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execve(program.c_str(), argv.data(), environ);
    ::_exit(127);
  }
  ::close(execed[1]);
  char ignored = 0;
  while (::read(execed[0], &ignored, 1) < 0 && errno == EINTR) {
  }
  ::close(execed[0]);
  Outcome outcome;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    outcome.peakResidentKb = std::max(outcome.peakResidentKb, peakResidentKbOfTree(child));
    if (whileRunning) whileRunning(child);
    ::usleep(1'000);
  }
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  outcome.out = slurp(outFile);
  outcome.err = slurp(errFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return outcome;
}

Outcome runUvra(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                const std::vector<std::string>& extraEnv, const WhileRunning& whileRunning) {
  return runProgram(UVRA_EXECUTABLE, arguments, folder, extraEnv, whileRunning);
}

std::uintmax_t bytesWritten(const std::filesystem::path& folder, const std::string& name) {
  std::error_code ec;
  std::uintmax_t bytes = std::filesystem::file_size(folder / name, ec);
  if (!ec) return bytes;
  bytes = 0;
  const std::string hidden = "." + name + ".uvra-";
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().filename().string().starts_with(hidden)) {
      bytes = std::max(bytes, std::filesystem::file_size(entry.path(), ec));
    }
  }
  return bytes;
}

ScratchFolder::ScratchFolder() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "uvra-test-" + std::to_string(::getpid());
  if (test != nullptr) name += std::string("-") + test->test_suite_name() + "-" + test->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  path_ = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void copyStoreInto(const std::filesystem::path& folder) {
  std::filesystem::copy_file(std::filesystem::path(UVRA_BUILD_DIR) / "UVRA.EXE",
                             folder / "UVRA.EXE",
                             std::filesystem::copy_options::overwrite_existing);
}

std::optional<std::string> findOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::filesystem::path candidate =
        std::filesystem::path(folders.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate)) {
      return candidate.string();
    }
    start = end + 1;
  }
  return std::nullopt;
}

std::vector<std::string> readLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace testing_run
