// --pictures: the user's own pictures packed into a temporary folder, which the show then runs in
// as it would with --data, and which goes when uvra ends: at its end, an error or a stop. Only
// a kill that no process can catch (SIGKILL, a crash of uvra itself) leaves it, named
// uvra-pictures-of-process-PID-XXXXXX in $TMPDIR or /tmp.
#pragma once

#include <filesystem>
#include <memory>

#include "host/native/command_line.h"

namespace host {

// A new empty folder in $TMPDIR (or /tmp), removed with all it holds when this goes.
class TemporaryFolder {
 public:
  // Throws std::runtime_error with one line when the folder can't be made.
  TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// With --pictures, packs them into the store of a new temporary folder, in a process of its own
// that a stop signal ends at once; tells what the packer chose on standard error, and makes the
// folder the options' data folder; without, gives nothing. After a stop it returns with the
// store unmade and the data folder as it was (stopRequested() tells). Throws std::runtime_error
// with one line when they can't be packed.
[[nodiscard]] std::unique_ptr<TemporaryFolder> packPictures(Options& options);

}  // namespace host
