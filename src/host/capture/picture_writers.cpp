/*
 * Offers the three picture writers as one table of function pointers, so that callers need not
 * name the classes behind them. Two just construct a recording that the caller then owns; the
 * screenshot is written whole within its call, to a staged file committed last, and a failed write
 * or commit comes back as text, empty on success.
 */
#include "host/capture/picture_writers.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "host/capture/crt_frame.h"
#include "host/capture/gif.h"
#include "host/capture/png_frames.h"
#include "host/shared/colour.h"
#include "host/shared/staged_output.h"
#include "png/writer.h"

namespace host {
namespace {

std::unique_ptr<Capture> makePngFrames(const std::string& folder, std::optional<CaptureScale> scale,
                                       Stretch stretch, Look look) {
  return std::make_unique<PngFrames>(folder, scale, stretch, look);
}

std::unique_ptr<Capture> makeGif(const std::string& path, CaptureScale scale, FrameRate rate,
                                 Stretch stretch) {
  return std::make_unique<GifCapture>(path, scale, rate, stretch);
}

std::string writePngScreenshot(const pc::Frame& frame, const CaptureScale& scale,
                               const std::string& path, Look look) {
  // Under a hidden name until whole, so that a full disk leaves no half a picture.
  StagedOutput staged(path, StagedOutput::Kind::File, "the screenshot");
  // png::write is given a path, not a descriptor, so one already open is closed first; 0 is a
  // valid descriptor, hence the >= 0.
  if (const int fd = staged.releaseFd(); fd >= 0) ::close(fd);
  std::string error;
  if (look == Look::Crt) {
    CrtFrame crt(scale);
    // Three bytes a pixel with an empty palette; the other branch passes one index a pixel and its
    // palette.
    error = png::write(staged.path(), {scale.width(), scale.height(), crt.rgb(frame), {}},
                       png::Compression::Fast);
  } else {
    // Rows the beam drew with different DACs keep their own colours, through one palette.
    const auto oneDac = std::make_unique<IndexedPicture>();
    const pc::Frame single = withSingleDac(frame, *oneDac);
    std::vector<uint8_t> scaled;
    scale.scale(single.pixels, kWholeRefresh, scaled);
    const RgbPalette rgb = rgbPaletteOf(single.dac);
    error = png::write(staged.path(), {scale.width(), scale.height(), scaled, rgb},
                       png::Compression::Fast);
  }
  // Returning before commit() keeps a failed picture from taking the final name.
  if (!error.empty()) return error;
  try {
    staged.commit();
  } catch (const std::runtime_error&) {
    return std::strerror(errno);
  }
  return {};
}

}  // namespace

const PictureWriters& linkedPictureWriters() {
  // Built at compile time, so it is ready for a call at any moment, even during static
  // initialisation.
  static constexpr PictureWriters kWriters{makePngFrames, makeGif, writePngScreenshot};
  return kWriters;
}

}  // namespace host
