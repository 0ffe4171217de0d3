#include "pack/photos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "pack/error.h"
#include "pack/palette_maker.h"
#include "pack/record_encoder.h"
#include "pack/remap.h"
#include "picture/store_format.h"
#include "video/screens.h"

namespace pack {
namespace {

constexpr int kDitherSteps = 10;  // picture 1's dithering is lowered in tenths of what was asked
// Rounds that move libimagequant's colours to their pixels' means.
constexpr int kRefiningRounds = 4;
// How steeply a picture's weight grows with its quality in the first palette: the inverse of its
// mean squared error to this power. A power of 1 lowers the sum of the pictures' errors in dB;
// a little more keeps a drawing of flat colours as close to its best as a photo beside it
// (bench/pack_quality.sh).
constexpr double kWeightPower = 1.3;
// The palettes tried, in colours: the most first, the fewer ones once dithering is gone.
constexpr std::array kColourSteps{kMostColours, 192, 128, 96, 64, 32, 16, 8, 4, 2};

// Picture 2's pixels on the whole screen: the columns that are never shown take the colour of
// the last one shown, so that in the column layout they only lengthen its last run.
std::vector<uint8_t> onScreen(const std::vector<uint8_t>& shown, int shownWidth) {
  if (shownWidth == uvra::kScreenWidth) return shown;
  std::vector<uint8_t> screen(uvra::kPicturePixels);
  const uint8_t last = shown.back();
  for (size_t y = 0; y < uvra::kScreenHeight; ++y) {
    for (size_t x = 0; x < uvra::kScreenWidth; ++x) {
      screen[y * uvra::kScreenWidth + x] = x < static_cast<size_t>(shownWidth)
                                               ? shown[y * static_cast<size_t>(shownWidth) + x]
                                               : last;
    }
  }
  return screen;
}

// The pictures weighed by how well a palette made with equal weights shows each: a picture shown
// with a small error, as a few flat colours are, counts more, and so keeps the colours that
// make it near exact rather than lending them to a photo's shades.
std::array<WeighedPicture, 2> weighed(const RgbImage& first, const RgbImage& second) {
  const std::array<WeighedPicture, 2> equal{{{&first, 1}, {&second, 1}}};
  MadePalette made = makePalette(equal, kMostColours);
  refine(made, equal, kRefiningRounds);
  std::array<double, 2> decibels{};
  for (size_t k = 0; k < equal.size(); ++k) {
    const RgbImage& picture = *equal[k].picture;
    decibels[k] = psnr(picture, remap(picture, made, 0), picture.width, made.palette);
    if (std::isinf(decibels[k])) return equal;  // one is exact already, and the other has the rest
  }
  // 10^(dB / 10) is the inverse of the mean squared error, up to a factor both share.
  const double lighter = std::min(decibels[0], decibels[1]);
  return {{{&first, std::pow(10.0, kWeightPower * (decibels[0] - lighter) / 10)},
           {&second, std::pow(10.0, kWeightPower * (decibels[1] - lighter) / 10)}}};
}

RgbImage columns(const RgbImage& from, int x, int width) {
  RgbImage out = blackImage(width, from.height);
  for (int y = 0; y < from.height; ++y)
    std::copy_n(from.at(x, y), 3 * width, &out.rgb[3 * static_cast<size_t>(y * width)]);
  return out;
}

}  // namespace

PanoramaParts splitPanorama(const RgbImage& wide) {
  return {columns(wide, 0, uvra::kScreenWidth),
          columns(wide, uvra::kScreenWidth, wide.width - uvra::kScreenWidth)};
}

PackedPhotos packPhotos(const RgbImage& first, const RgbImage& second, float dither,
                        const TellStep& tellStep) {
  const auto tell = [&](const std::string& step) {
    if (tellStep) tellStep(step);
  };
  tell("weighing the pictures");
  const std::array<WeighedPicture, 2> both = weighed(first, second);
  PackedPhotos out;
  out.choice.secondDither = dither;
  for (const int colours : kColourSteps) {
    const bool firstTry = colours == kMostColours;
    tell("making a palette of " + std::to_string(colours) + " colours");
    MadePalette made = makePalette(both, colours);
    refine(made, both, kRefiningRounds);
    out.second = {onScreen(remap(second, made, dither), second.width), made.palette};
    out.records.second = encodeRecord(kSecondTitle, nullptr, Layout::Columns, out.second.pixels);
    // With the colours lowered, picture 1 is no longer dithered at all.
    for (int step = firstTry ? kDitherSteps : 0; step >= 0; --step) {
      const float firstDither = dither * static_cast<float>(step) / kDitherSteps;
      tell("fitting picture 1 in " + std::to_string(colours) + " colours, dithering " +
           std::to_string(step * 10) + "%");
      out.first = {remap(first, made, firstDither), made.palette};
      out.records.first = encodeRecord(kFirstTitle, &made.palette, Layout::Rows, out.first.pixels);
      out.choice.firstDither = firstDither;
      out.choice.colours = made.entries;
      if (out.records.first.size() <= kFirstRecordRoom) return out;
      out.choice.lowered = true;
    }
  }
  throw PackError("picture 1 does not fit in front of record 2 even in " +
                  std::to_string(kColourSteps.back()) + " colours undithered (" +
                  std::to_string(out.records.first.size()) + " bytes, room: " +
                  std::to_string(kFirstRecordRoom) + "); give it larger areas of one colour");
}

std::string describeLowering(const PhotoChoice& choice, float dither) {
  char line[200];
  std::snprintf(line, sizeof line,
                "record 1 did not fit with dithering %.2f in %d colours: picture 1 takes "
                "dithering %.2f in %d colours",
                static_cast<double>(dither), kMostColours, static_cast<double>(choice.firstDither),
                choice.colours);
  return line;
}

}  // namespace pack
