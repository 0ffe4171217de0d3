// PNGs of 8-bit pictures, indexed or RGB, the same bytes on every run: the show's captured frames
// and screenshots, the packer's preview, the painter's pictures and the desktop icons.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace png {

// How hard the writer works at making the file small.
enum class Compression {
  Fast,     // zlib's fastest, rows unfiltered: a recording has thousands of frames
  Default,  // libpng's own choices: zlib's default level, each row's filter chosen for it
  Best,     // zlib's smallest, indexed rows unfiltered and RGB rows Paeth-filtered
};

// A picture to write: 8-bit palette indices with a palette of 256 entries, or 8-bit RGB.
struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::span<const uint8_t> pixels;   // row by row: an index a pixel, or red, green, blue
  std::span<const uint8_t> palette;  // 256 times red, green, blue; empty for an RGB picture
  bool srgb = false;                 // tags the colours as sRGB (an sRGB chunk)
};

// The PNG of picture: IHDR, PLTE for an indexed picture, sRGB where asked, IDAT and IEND, and
// no time or text. Throws std::invalid_argument when the pixels or the palette do not fit the
// picture's size, and std::runtime_error when libpng refuses it or memory runs out.
[[nodiscard]] std::vector<uint8_t> encode(const Picture& picture, Compression compression);

// Writes the PNG of picture to path, over what is there. Returns an empty string, or why it
// failed in a few words ("No space left on device"); a file it could not write whole it removes.
[[nodiscard]] std::string write(const std::string& path, const Picture& picture,
                                Compression compression);

}  // namespace png
