// Packing the pictures a user names into a store file: what uvra-pack does, and what uvra does
// with --pictures before it plays the show.
#pragma once

#include <string>
#include <vector>

#include "pack/request.h"

namespace pack {

struct PackedFiles {
  std::vector<std::string> warnings;  // what the packer had to choose, one line each
  std::vector<std::string> report;    // what was written and how close it comes, one line each
};

// Packs the request's pictures into the store at out, and writes the preview beside them unless
// preview is empty; checks that the store shows the pictures before writing. Throws PackError
// (or another std::exception), in one line, with nothing written, when it cannot.
[[nodiscard]] PackedFiles packFiles(const PackRequest& request, const std::string& out,
                                    const std::string& preview = {});

}  // namespace pack
