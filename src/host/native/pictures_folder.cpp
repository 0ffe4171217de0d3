#include "host/native/pictures_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "host/native/modules.h"
#include "host/shared/stop_request.h"
#include "picture/store_format.h"

namespace host {
namespace {

// In the packing process: packs the pictures into the folder, tells what the packer chose on
// standard error, and tells why it could not, if it could not, through toParent; never returns.
[[noreturn]] void packHere(const Options& options, const std::filesystem::path& folder,
                           int toParent) {
  // A stop sent to this process alone ends it at once, as the show's stop would end the show.
  for (const int stop : kStopSignals) ::signal(stop, SIG_DFL);
  int code = 0;
  try {
    pack::PackRequest request;
    request.pictures = options.pictures;
    request.panorama = options.pictures.size() == 1;
    const pack::PackedFiles packed =
        packFilesThroughModule(request, (folder / uvra::kStoreFileName).string());
    for (const std::string& line : packed.warnings) std::cerr << "uvra: " << line << "\n";
    for (const std::string& line : packed.report) std::cerr << "uvra: " << line << "\n";
  } catch (const std::exception& e) {
    const std::string why = e.what();
    ssize_t ignored = ::write(toParent, why.data(), why.size());
    (void)ignored;
    code = 1;
  }
  // Without unwinding: the folder and everything else this copy holds are the parent's.
  ::_exit(code);
}

}  // namespace

TemporaryFolder::TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  // The process id in the name tells a folder that a killed uvra left from one still in use.
  std::string pattern =
      (base / ("uvra-pictures-of-process-" + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("--pictures: can't make a folder in " + base.string() + ": " +
                             std::strerror(errno) + " (set TMPDIR to a folder you can write)");
  }
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;  // nothing is left to tell it to
  std::filesystem::remove_all(path_, ignored);
}

std::unique_ptr<TemporaryFolder> packPictures(Options& options) {
  if (options.pictures.empty()) return nullptr;
  auto folder = std::make_unique<TemporaryFolder>();
  // The packing runs in a process of its own, so that a stop ends it at once, however long a
  // picture takes to decode or a palette to make, and its folder still goes.
  int reasons[2];
  if (::pipe2(reasons, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("--pictures: can't start packing: ") +
                             std::strerror(errno));
  }
  const pid_t packer = ::fork();
  if (packer < 0) {
    const int error = errno;
    ::close(reasons[0]);
    ::close(reasons[1]);
    throw std::runtime_error(std::string("--pictures: can't start packing: ") +
                             std::strerror(error));
  }
  if (packer == 0) {
    ::close(reasons[0]);
    packHere(options, folder->path(), reasons[1]);
  }
  ::close(reasons[1]);
  // The pipe ends when the packer does; a stop meanwhile ends the packer.
  const bool stopped = waitUntilReady(reasons[0], POLLIN) == Readiness::Stopped;
  if (stopped) ::kill(packer, SIGKILL);
  std::string why;
  char block[512];
  for (ssize_t n; !stopped && (n = ::read(reasons[0], block, sizeof block)) != 0;) {
    if (n > 0) why.append(block, static_cast<size_t>(n));
    if (n < 0 && errno != EINTR) break;
    if (n < 0 && stopRequested()) {
      ::kill(packer, SIGKILL);
      break;
    }
  }
  ::close(reasons[0]);
  int status = 0;
  while (::waitpid(packer, &status, 0) < 0 && errno == EINTR) {
  }
  if (stopRequested()) return folder;  // the caller ends the show as a stop ends it
  if (!why.empty()) throw std::runtime_error(why);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(
        "--pictures: packing the pictures ended without a store (" +
        std::string(WIFSIGNALED(status) ? ::strsignal(WTERMSIG(status)) : "no reason given") + ")");
  }
  options.dataPath = folder->path().string();
  return folder;
}

}  // namespace host
