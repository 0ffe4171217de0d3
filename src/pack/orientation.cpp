#include "pack/orientation.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace pack {
namespace {

struct ExifUnref {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

}  // namespace

int exifOrientation(std::span<const uint8_t> bytes) {
  // A JPEG starts with its start-of-image marker and the next marker's 0xFF.
  if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return 1;
  // The Exif segment sits among the first markers; the loader finds it there and reads no further.
  const auto size = static_cast<unsigned int>(std::min<size_t>(bytes.size(), UINT_MAX));
  const std::unique_ptr<ExifData, ExifUnref> exif(exif_data_new_from_data(bytes.data(), size));
  if (!exif) return 1;
  const ExifEntry* entry = exif_data_get_entry(exif.get(), EXIF_TAG_ORIENTATION);
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
      entry->data == nullptr || entry->size < 2) {
    return 1;
  }
  const int orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

RgbImage turnedUpright(RgbImage image, int orientation) {
  if (orientation < 2 || orientation > 8) return image;
  // Where the stored pixel seen at (x, y) lies: (x, y) swapped for 5 to 8, then counted from the
  // stored picture's right and/or bottom edge.
  struct Way {
    bool swapped, fromRight, fromBottom;
  };
  constexpr Way kWays[] = {
      {false, false, false},  // 1: as stored
      {false, true, false},   // 2: mirrored left to right
      {false, true, true},    // 3: a half turn
      {false, false, true},   // 4: mirrored top to bottom
      {true, false, false},   // 5: mirrored about the top-left to bottom-right diagonal
      {true, false, true},    // 6: a quarter turn clockwise
      {true, true, true},     // 7: mirrored about the other diagonal
      {true, true, false},    // 8: a quarter turn anticlockwise
  };
  const Way way = kWays[orientation - 1];
  RgbImage seen =
      way.swapped ? blackImage(image.height, image.width) : blackImage(image.width, image.height);
  uint8_t* to = seen.rgb.data();
  for (int y = 0; y < seen.height; ++y) {
    for (int x = 0; x < seen.width; ++x, to += 3) {
      const int u = way.swapped ? y : x;
      const int v = way.swapped ? x : y;
      const uint8_t* from = image.at(way.fromRight ? image.width - 1 - u : u,
                                     way.fromBottom ? image.height - 1 - v : v);
      std::copy(from, from + 3, to);
    }
  }
  return seen;
}

}  // namespace pack
