// The files a show writes, and the store it reads, told apart before any of them is opened: an
// output that named another output or the store would destroy it.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "host/native/command_line.h"

namespace host {

// A path the show reads or writes, with how the user named it ("--trace", "the store").
struct NamedPath {
  // A folder recording writes numbered frames into a folder; every other path is one file.
  enum class Kind { File, FrameFolder };

  std::string option;
  std::filesystem::path path;
  Kind kind = Kind::File;
};

// The one line that says which two of the paths are the same file (the same device and inode for
// two that exist, the same resolved path otherwise; for a folder recording, the folder itself or a
// frame in it), or nothing when each is a file of its own.
[[nodiscard]] std::optional<std::string> checkOutputsDistinct(std::span<const NamedPath> paths);

// The one line that says a folder recording's folder already holds frames (an older run's would
// stay among the new ones, a recording that is not the run), or nothing when it holds none.
[[nodiscard]] std::optional<std::string> checkFramesFolderFree(const std::filesystem::path& folder);

// Both checks over what the options name: the trace, the recording, the screenshots, and the store
// UVRA.EXE of the current folder. Run after --data has been entered, so that the store is the
// show's.
[[nodiscard]] std::optional<std::string> checkOutputs(const Options& options);

}  // namespace host
