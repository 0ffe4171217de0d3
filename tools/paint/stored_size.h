// How many bytes the two pictures take in the store, counted by the packer's own coder so that
// the painter and uvra-pack always agree.
#pragma once

#include <cstddef>

#include "pack/record_encoder.h"

#include "paint/palette.h"
#include "paint/scene.h"

namespace paint {

struct StoredSizes {
  std::size_t first = 0;   // record 1: title, the palette, picture 1 coded by rows
  std::size_t second = 0;  // record 2: title, no palette, picture 2 coded by columns
};

// Returns the palette as the store holds it: 6-bit components, three a colour.
pack::Palette6 storedPalette(const Palette& palette);

// Returns the sizes of both records exactly as uvra-pack writes them.
StoredSizes storedSizes(const Pictures& pictures, const Palette& palette);

}  // namespace paint
