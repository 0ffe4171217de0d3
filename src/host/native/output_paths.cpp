#include "host/native/output_paths.h"

#include <sys/stat.h>

#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "host/capture/png_frames.h"
#include "host/capture/recording.h"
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

// What tells a path's file apart, found once for the path: its device and inode where it exists,
// and where writing to it would write.
struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  fs::path where;
};

Identity identify(const fs::path& path) {
  Identity identity;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    identity = {true, info.st_dev, info.st_ino, {}};
  }
  identity.where = resolved(path);
  return identity;
}

// Whether a and b are one file: the same inode where both exist, else the same resolved path.
bool sameFile(const Identity& a, const Identity& b) {
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.where == b.where;
}

// Whether the file is one of the frames a recording into folder writes.
bool inFrameFolder(const Identity& file, const Identity& folder) {
  return isFrameFileName(file.where.filename().string()) &&
         sameFile(identify(file.where.parent_path()), folder);
}

std::string sameFileLine(const NamedPath& a, const NamedPath& b) {
  return a.option + " " + a.path.string() + " and " + b.option + " " + b.path.string() +
         " are the same file, and one would destroy the other: give each its own name";
}

}  // namespace

// Each path is looked up once, and each against those before it through maps of what identifies
// them, so that hundreds of screenshots cost a look-up each rather than one for every pair. The
// pair told is the one the plain pair-by-pair search would meet first: the earliest first path,
// and with it the earliest second.
std::optional<std::string> checkOutputsDistinct(std::span<const NamedPath> paths) {
  std::vector<Identity> identities;
  identities.reserve(paths.size());
  for (const NamedPath& named : paths) identities.push_back(identify(named.path));

  // The earliest path of each inode among those that exist, of each resolved path among those
  // that do not, and of each resolved path among all.
  std::map<std::pair<dev_t, ino_t>, size_t> firstOfInode;
  std::map<fs::path, size_t> firstMissingAt;
  std::map<fs::path, size_t> firstAt;
  std::vector<size_t> frameFolders;
  std::optional<std::pair<size_t, size_t>> first;
  for (size_t j = 0; j < paths.size(); ++j) {
    const Identity& b = identities[j];
    std::optional<size_t> earliest;
    const auto consider = [&earliest](const auto& map, const auto& key) {
      if (const auto it = map.find(key); it != map.end() && (!earliest || it->second < *earliest)) {
        earliest = it->second;
      }
    };
    if (b.exists) {
      consider(firstOfInode, std::pair{b.device, b.inode});
      consider(firstMissingAt, b.where);
    } else {
      consider(firstAt, b.where);
    }
    // For a folder recording, any frame of it named before; for anything else, a frame of a
    // folder recording named before it.
    if (paths[j].kind != NamedPath::Kind::FrameFolder) {
      for (const size_t folder : frameFolders) {
        if ((!earliest || folder < *earliest) && inFrameFolder(b, identities[folder])) {
          earliest = folder;
        }
      }
    } else {
      for (size_t i = 0; i < j && (!earliest || i < *earliest); ++i) {
        if (inFrameFolder(identities[i], b)) earliest = i;
      }
      frameFolders.push_back(j);
    }
    if (earliest && (!first || *earliest < first->first)) first = std::pair{*earliest, j};

    if (b.exists) firstOfInode.try_emplace(std::pair{b.device, b.inode}, j);
    if (!b.exists) firstMissingAt.try_emplace(b.where, j);
    firstAt.try_emplace(b.where, j);
  }
  if (first) return sameFileLine(paths[first->first], paths[first->second]);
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
