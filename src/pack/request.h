// From the pictures a user names to the two records of a store: indexed PNGs that already share
// one palette are coded as they are, anything else is resampled and given one palette.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pack/fit.h"
#include "pack/photos.h"
#include "pack/rgb_image.h"

namespace pack {

enum class PaletteChoice {
  Auto,  // keep the pictures' palette where they share one with entry 0 black, else make one
  Keep,  // keep it; refuse pictures that cannot
  Make,  // always make one
};

struct PackRequest {
  std::vector<std::string> pictures;  // picture 1 then picture 2, or one panorama
  bool panorama = false;
  Fit fit = Fit::Cover;
  float dither = 1;
  PaletteChoice palette = PaletteChoice::Auto;
  TellStep tellStep;  // told each step as it begins; may be empty
};

struct PackOutcome {
  StoreRecords records;
  IndexedPicture first;  // what the records code
  IndexedPicture second;
  // The pictures as resampled, which the records show in a made palette; absent when kept.
  std::optional<RgbImage> firstInput;
  std::optional<RgbImage> secondInput;
  std::vector<std::string> warnings;  // one line each, for the user
};

// Reads, resamples and codes the pictures; throws PackError, in one line, when it cannot.
[[nodiscard]] PackOutcome packRequest(const PackRequest& request);

}  // namespace pack
