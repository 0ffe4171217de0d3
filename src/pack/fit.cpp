#include "pack/fit.h"

#include <stb_image_resize.h>

#include <algorithm>
#include <cmath>

#include "pack/error.h"

namespace pack {
namespace {

constexpr double kPixelAspect = 1.2;  // a screen pixel is this many times taller than wide

// Part of a picture: columns x to x + width - 1 of rows y to y + height - 1.
struct Area {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Resamples the area of from into the area of into, with a filter fit for photos.
void resample(const RgbImage& from, Area source, RgbImage& into, Area target) {
  const int ok = stbir_resize_uint8_srgb(
      from.at(source.x, source.y), source.width, source.height, 3 * from.width,
      &into.rgb[3 * (static_cast<size_t>(target.y) * static_cast<size_t>(into.width) +
                     static_cast<size_t>(target.x))],
      target.width, target.height, 3 * into.width, 3, STBIR_ALPHA_CHANNEL_NONE, 0);
  if (ok == 0) throw PackError("out of memory while resampling a picture");
}

int rounded(double value) {
  return static_cast<int>(std::lround(value));
}

}  // namespace

std::optional<Fit> fitNamed(std::string_view name) {
  if (name == "cover") return Fit::Cover;
  if (name == "contain") return Fit::Contain;
  if (name == "stretch") return Fit::Stretch;
  return std::nullopt;
}

RgbImage fitTo(const RgbImage& picture, int width, int height, Fit fit) {
  if (picture.width == width && picture.height == height) return picture;
  RgbImage out = blackImage(width, height);
  const Area whole{0, 0, picture.width, picture.height};
  // Widths over heights as the eye sees them.
  const double seen = width / (height * kPixelAspect);
  const double given = static_cast<double>(picture.width) / picture.height;
  switch (fit) {
    case Fit::Stretch:
      resample(picture, whole, out, {0, 0, width, height});
      break;
    case Fit::Cover: {
      Area cut = whole;
      if (given > seen) {
        cut.width = std::clamp(rounded(picture.height * seen), 1, picture.width);
        cut.x = (picture.width - cut.width) / 2;
      } else {
        cut.height = std::clamp(rounded(picture.width / seen), 1, picture.height);
        cut.y = (picture.height - cut.height) / 2;
      }
      resample(picture, cut, out, {0, 0, width, height});
      break;
    }
    case Fit::Contain: {
      Area shown{0, 0, width, height};
      if (given > seen) {
        shown.height = std::clamp(rounded(height * seen / given), 1, height);
        shown.y = (height - shown.height) / 2;
      } else {
        shown.width = std::clamp(rounded(width * given / seen), 1, width);
        shown.x = (width - shown.width) / 2;
      }
      resample(picture, whole, out, shown);
      break;
    }
  }
  return out;
}

}  // namespace pack
