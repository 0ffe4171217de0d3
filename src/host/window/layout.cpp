/*
 * Fits the 4:3 picture into the window and picks the whole enlargement factors for it, in integer
 * arithmetic throughout.
 */
#include "host/window/layout.h"

#include <algorithm>

#include "pc/memory.h"

namespace host {
namespace {

constexpr int kAspectWidth = 4;   // the monitor's picture is 4 wide
constexpr int kAspectHeight = 3;  // by 3 high
constexpr int kPictureWidth = pc::kVideoWidth;
constexpr int kPictureHeight = pc::kVideoHeight;

int factorFor(int length, int pictureLength, int maxTextureSide) {
  // Rounds up: 1440 pixels over 320 give 5, and 1080 over 200 give 6.
  const int wanted = (length + pictureLength - 1) / pictureLength;
  // The inner max keeps the upper bound at 1 or more, as std::clamp needs.
  return std::clamp(wanted, 1, std::max(1, maxTextureSide / pictureLength));
}

}  // namespace

PixelRect pictureRect(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  PixelRect rect;
  // Compares the shapes without dividing: 1920x1080 gives 5760 >= 4320, so height decides, and the
  // picture is 1440x1080 at x 240.
  if (width * kAspectHeight >= height * kAspectWidth) {
    rect.h = height;
    rect.w = height * kAspectWidth / kAspectHeight;
  } else {
    rect.w = width;
    rect.h = width * kAspectHeight / kAspectWidth;
  }
  rect.x = (width - rect.w) / 2;
  rect.y = (height - rect.h) / 2;
  return rect;
}

Prescale prescaleFor(PixelRect rect, int maxTextureSide) {
  return {factorFor(rect.w, kPictureWidth, maxTextureSide),
          factorFor(rect.h, kPictureHeight, maxTextureSide)};
}

RefreshScaler sharpScaler(PixelRect rect, Prescale prescale) {
  return {rect, sharpTaps(rect.w, kPictureWidth, prescale.x),
          sharpTaps(rect.h, kPictureHeight, prescale.y)};
}

}  // namespace host
