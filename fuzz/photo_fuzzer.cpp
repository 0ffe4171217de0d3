// Any bytes as a user's photo, through what uvra-pack does with it: the picture reader (every
// format it takes), the fit, the palette made for it and the picture remapped into that palette.
// The reader gives a picture within its limit or throws PackError, and nothing else; the fit
// fills the area asked for; the palette keeps black and the title's colour in entries 0 and 1,
// 6 bits a component; every pixel is remapped to one of its entries.
//
// The fit is to a tenth of the screen on each side: the picture's size and shape, which decide
// every step of the fit, are the input's, while the fit costs little beside the reading. Making a
// palette costs some twenty times the rest, so one input in eight (by its size, so that each
// input keeps its own path) gets a palette made of its pixels; the others are remapped into a
// fixed palette of sixteen colours.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "pack/error.h"
#include "pack/fit.h"
#include "pack/palette_maker.h"
#include "pack/picture_reader.h"
#include "pack/remap.h"

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 20;
constexpr pack::Fit kFits[] = {pack::Fit::Cover, pack::Fit::Contain, pack::Fit::Stretch};
constexpr int kColours = 16;
constexpr size_t kMadeOneIn = 8;

// Black and the title's colour, then a spread of fourteen more over the 6-bit cube.
pack::MadePalette fixedPalette() {
  pack::MadePalette fixed;
  fixed.entries = kColours;
  for (size_t k = 0; k < 3; ++k) fixed.palette[3 + k] = pack::kDark6;
  for (size_t e = 2; e < kColours; ++e) {
    for (size_t c = 0; c < 3; ++c)
      fixed.palette[3 * e + c] = static_cast<uint8_t>((e * (c + 3) * 7) % 64);
  }
  return fixed;
}

bool isGrey(const pack::Palette6& palette, size_t entry, uint8_t six) {
  return palette[3 * entry] == six && palette[3 * entry + 1] == six &&
         palette[3 * entry + 2] == six;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pack::RgbImage picture;
  try {
    picture = pack::readPicture(std::span<const uint8_t>(data, size), "input");
  } catch (const pack::PackError&) {
    return 0;
  }
  const auto width = static_cast<uint64_t>(picture.width);
  const auto height = static_cast<uint64_t>(picture.height);
  if (picture.width <= 0 || picture.height <= 0 || width > pack::kMostPictureSide ||
      height > pack::kMostPictureSide || width * height > pack::kMostPicturePixels ||
      picture.rgb.size() != 3 * width * height)
    __builtin_trap();

  // Which fit and how much dithering: from the input's size, so that each input keeps its own.
  const pack::Fit fit = kFits[size % 3];
  const float dither = static_cast<float>(size % 5) / 4;
  const pack::RgbImage fitted = pack::fitTo(picture, kWidth, kHeight, fit);
  if (fitted.width != kWidth || fitted.height != kHeight ||
      fitted.rgb.size() != size_t{3} * kWidth * kHeight)
    __builtin_trap();

  static const pack::MadePalette fixed = fixedPalette();
  const pack::WeighedPicture weighed[] = {{&fitted, 1}};
  const pack::MadePalette made =
      size % kMadeOneIn == 0 ? pack::makePalette(weighed, kColours) : fixed;
  if (made.entries < 2 || made.entries > kColours || !isGrey(made.palette, 0, pack::kBlack6) ||
      !isGrey(made.palette, 1, pack::kDark6))
    __builtin_trap();
  for (const uint8_t component : made.palette) {
    if (component > 63) __builtin_trap();
  }
  const std::vector<uint8_t> indices = pack::remap(fitted, made, dither);
  if (indices.size() != size_t{kWidth} * kHeight) __builtin_trap();
  for (const uint8_t index : indices) {
    if (index >= made.entries) __builtin_trap();
  }
  if (std::isnan(pack::psnr(fitted, indices, kWidth, made.palette))) __builtin_trap();
  return 0;
}
