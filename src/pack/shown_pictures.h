// A store file read back by the show's own loader on a fresh emulated PC: the packer's check on
// what it wrote, and the source of its preview.
#pragma once

#include <string>

#include "pack/png_reader.h"

namespace pack {

// Both pictures of a store as the show shows them: record 1 and record 2 each loaded into a
// screen of zeros, both in the palette that record 1 leaves.
struct ShownPictures {
  IndexedPicture first;
  IndexedPicture second;
};

// Loads both records of the store file at path with the program's LoadPicture, as the show does
// at its start. Throws PackError, with the run time's report, when the loader stops the program.
[[nodiscard]] ShownPictures loadShownPictures(const std::string& path);

}  // namespace pack
