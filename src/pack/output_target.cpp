/*
 * Judges output paths by what the file system holds at them, not by their spelling alone.
 * packFiles passes each path through replacedBy first, so that checkOutput tests and names the
 * file a link leads to, and uses sameFile to keep the store and the preview apart.
 */
#include "pack/output_target.h"

#include <sys/stat.h>

#include <system_error>

#include "pack/error.h"

namespace pack {

// Meant for a mode that S_ISREG has turned down; a regular file's would get the last answer too.
const char* fileKindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::filesystem::path replacedBy(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status looks at the link itself, where status would follow it.
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  return error ? path : target;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat first {};
  struct stat second {};
  if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  // Without two inodes to compare, the resolved paths decide: if folder a exists, a/x and a/../a/x
  // come out equal.
  std::error_code error;
  const std::filesystem::path one = std::filesystem::weakly_canonical(replacedBy(a), error);
  const std::filesystem::path other = std::filesystem::weakly_canonical(replacedBy(b), error);
  return !error && one == other;
}

void checkOutput(const std::filesystem::path& path, std::span<const std::string> inputs) {
  struct stat out {};
  if (::stat(path.c_str(), &out) != 0) return;  // nothing there yet (or a link to nothing)
  for (const std::string& input : inputs) {
    struct stat in {};
    // stat follows links, so a symbolic or hard link to a picture counts as that picture.
    if (::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
      throw PackError(path.string() + " is the input " + input +
                      "; writing it would destroy that picture: name another output");
    }
  }
  if (!S_ISREG(out.st_mode)) {
    throw PackError(path.string() + " is " + fileKindOf(out.st_mode) +
                    ", which uvra-pack will not replace: name a file to write");
  }
}

}  // namespace pack
