/*
 * Measures both records by really encoding them and taking the length of the result, so the sizes
 * follow the encoder.
 */
#include "paint/stored_size.h"

#include "pack/record_encoder.h"

namespace paint {

pack::Palette6 storedPalette(const Palette& palette) {
  pack::Palette6 six{};
  for (std::size_t k = 0; k < palette.size(); ++k) {
    // Components are copied unscaled and interleaved: colour 255 fills entries 765 to 767.
    six[3 * k] = static_cast<std::uint8_t>(palette[k].r);
    six[3 * k + 1] = static_cast<std::uint8_t>(palette[k].g);
    six[3 * k + 2] = static_cast<std::uint8_t>(palette[k].b);
  }
  return six;
}

StoredSizes storedSizes(const Pictures& pictures, const Palette& palette) {
  const pack::Palette6 six = storedPalette(palette);
  return {
      pack::encodeRecord(pack::kFirstTitle, &six, pack::Layout::Rows, pictures.first.pixels).size(),
      pack::encodeRecord(pack::kSecondTitle, nullptr, pack::Layout::Columns, pictures.second.pixels)
          .size()};
}

}  // namespace paint
