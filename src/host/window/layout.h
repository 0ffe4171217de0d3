// Where the 320x200 picture goes in the window, and how it is enlarged to get there.
#pragma once

#include "host/shared/refresh_scaler.h"

namespace host {

// The largest 4:3 rectangle that fits a drawable area of width x height pixels, centred: the
// PC's monitor showed 320x200 at 4:3, each pixel 1.2 times taller than wide. The rest is bars.
[[nodiscard]] PixelRect pictureRect(int width, int height);

// The whole factors by which the picture is first enlarged, pixels repeated, before it is
// smoothed down to its rectangle.
struct Prescale {
  int x = 1;
  int y = 1;
  friend bool operator==(const Prescale&, const Prescale&) = default;
};

// The smallest whole factors that make the 320x200 picture at least as large as rect, so that
// the smoothing only ever shrinks and by less than one picture pixel: rows and columns keep equal
// widths and edges stay sharp. Kept within maxTextureSide pixels a side.
[[nodiscard]] Prescale prescaleFor(PixelRect rect, int maxTextureSide);

// The window's sharp scaling done on the processor: the same two steps as on a graphics card
// (enlargement by prescale with pixels repeated, then linear smoothing down to rect), computed
// straight into the window's pixels.
[[nodiscard]] RefreshScaler sharpScaler(PixelRect rect, Prescale prescale);

}  // namespace host
