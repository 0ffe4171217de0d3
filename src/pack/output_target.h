// Where the packer may write: never over one of its inputs, never over anything but a file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string>

namespace pack {

// What a file of mode is, as a message names it: "a folder", "a FIFO", "a character device", ...
[[nodiscard]] const char* fileKindOf(mode_t mode);

// The file that writing to path replaces: path itself, or the file a symbolic link at path
// leads to.
[[nodiscard]] std::filesystem::path replacedBy(const std::filesystem::path& path);

// Whether a and b name one file, whatever the names: the same device and inode where both are
// there, else the same place once links and "." and ".." are resolved.
[[nodiscard]] bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Throws PackError, in one line naming both, when path is the same file (device and inode,
// whatever the names) as one of inputs; and when something that is not a regular file (a folder,
// a device, a FIFO, a socket) is there.
void checkOutput(const std::filesystem::path& path, std::span<const std::string> inputs);

}  // namespace pack
