#include "host/shared/output_paths.h"

#include <sys/stat.h>

#include <system_error>
#include <vector>

#include "host/capture/capture.h"
#include "host/capture/png_frames.h"
#include "picture/store_format.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Links followed before a path is taken as it stands (Linux's own limit).
constexpr int kMaxLinks = 40;

// Where writing to path would write: the links of its last part followed, the rest resolved as far
// as it exists.
fs::path resolved(fs::path path) {
  std::error_code ec;
  path = fs::absolute(path, ec);
  if (!path.has_filename()) path = path.parent_path();  // "frames/" is the folder frames
  for (int i = 0; i < kMaxLinks && fs::is_symlink(path, ec); ++i) {
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  const fs::path canonical = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : canonical;
}

// Whether a and b are one file: the same inode where both exist, else the same resolved path.
bool sameFile(const fs::path& a, const fs::path& b) {
  struct stat infoA {};
  struct stat infoB {};
  if (::stat(a.c_str(), &infoA) == 0 && ::stat(b.c_str(), &infoB) == 0) {
    return infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
  }
  return resolved(a) == resolved(b);
}

// Whether file is one of the frames a recording into folder writes.
bool inFrameFolder(const fs::path& file, const fs::path& folder) {
  const fs::path where = resolved(file);
  return isFrameFileName(where.filename().string()) && sameFile(where.parent_path(), folder);
}

bool collide(const NamedPath& a, const NamedPath& b) {
  if (sameFile(a.path, b.path)) return true;
  if (b.kind == NamedPath::Kind::FrameFolder) return inFrameFolder(a.path, b.path);
  if (a.kind == NamedPath::Kind::FrameFolder) return inFrameFolder(b.path, a.path);
  return false;
}

}  // namespace

std::optional<std::string> checkOutputsDistinct(std::span<const NamedPath> paths) {
  for (size_t i = 0; i < paths.size(); ++i) {
    for (size_t j = i + 1; j < paths.size(); ++j) {
      if (!collide(paths[i], paths[j])) continue;
      return paths[i].option + " " + paths[i].path.string() + " and " + paths[j].option + " " +
             paths[j].path.string() +
             " are the same file, and one would destroy the other: give each its own name";
    }
  }
  return std::nullopt;
}

std::optional<std::string> checkFramesFolderFree(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    if (isFrameFileName(name)) {
      return "--capture " + folder.string() + ": the folder already holds frames (" + name +
             ", ...); remove them or name a folder without any";
    }
  }
  return std::nullopt;
}

std::optional<std::string> checkOutputs(const Options& options) {
  std::vector<NamedPath> paths{{"the store", uvra::kStoreFileName}};
  if (!options.tracePath.empty()) paths.push_back({"--trace", options.tracePath});
  const bool frames =
      !options.capturePath.empty() && captureKindOf(options.capturePath) == CaptureKind::Frames;
  if (!options.capturePath.empty()) {
    paths.push_back({"--capture", options.capturePath,
                     frames ? NamedPath::Kind::FrameFolder : NamedPath::Kind::File});
  }
  for (const ScreenshotRequest& shot : options.screenshots) {
    paths.push_back({"--screenshot", shot.path});
  }
  if (auto problem = checkOutputsDistinct(paths)) return problem;
  if (frames) return checkFramesFolderFree(options.capturePath);
  return std::nullopt;
}

}  // namespace host
