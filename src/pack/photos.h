// Packs two pictures of any colours into records that fit: one palette for both, each picture
// dithered into it, and record 1 brought within its room when it does not fit at first.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "pack/png_reader.h"
#include "pack/rgb_image.h"
#include "pack/store_layout.h"

namespace pack {

// The pan shows picture 2's columns 0 to 193; the rest are never seen.
inline constexpr int kSecondShownColumns = 194;
// A panorama: picture 1's 320 columns, then picture 2's shown ones.
inline constexpr int kPanoramaWidth = 320 + kSecondShownColumns;

// A panorama fitted to kPanoramaWidth x 200, as the two pictures it is packed as.
struct PanoramaParts {
  RgbImage first;   // its left 320 columns
  RgbImage second;  // the rest: picture 2's shown columns
};
[[nodiscard]] PanoramaParts splitPanorama(const RgbImage& wide);

// Told each step of long work as it begins ("making the palette"), to show progress; may throw
// to end the work there.
using TellStep = std::function<void(std::string_view step)>;

struct PhotoChoice {
  float firstDither = 1;   // the dithering picture 1 got
  float secondDither = 1;  // and picture 2
  int colours = 0;         // the palette's colours, black and the title's included
  bool lowered = false;    // record 1 did not fit as asked
};

struct PackedPhotos {
  StoreRecords records;
  IndexedPicture first;   // as record 1 codes it, the palette both are shown in
  IndexedPicture second;  // as record 2 codes it, the same palette
  PhotoChoice choice;
};

// Makes one palette of both pictures (picture 1 320x200; picture 2 320x200, or only its shown
// columns), dithers each, and codes them; lowers picture 1's dithering step by step, then the
// colours, until record 1 fits. Throws PackError when even the fewest colours do not fit.
[[nodiscard]] PackedPhotos packPhotos(const RgbImage& first, const RgbImage& second, float dither,
                                      const TellStep& tellStep = {});

// One line saying what packPhotos chose when it had to lower something.
[[nodiscard]] std::string describeLowering(const PhotoChoice& choice, float dither);

}  // namespace pack
