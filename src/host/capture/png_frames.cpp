/*
 * Turns each refresh that starts inside the stretch into one PNG in a staged folder, which finish
 * then commits, or discards when no frame was recorded. A frame is drawn either as RGB with the
 * CRT look or through writeIndexed with a palette. Both ways report failure as a string, which
 * refresh turns into an exception.
 */
#include "host/capture/png_frames.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "host/shared/colour.h"
#include "png/writer.h"

namespace host {

PngFrames::PngFrames(std::string folder, std::optional<CaptureScale> scale, Stretch stretch,
                     Look look)
    : folder_(std::move(folder)), scale_(scale), stretch_(stretch) {
  if (look == Look::Crt) {
    // The CRT branch of refresh reads scale_ unchecked, so it must be set here. 1600 is 5 x 320
    // and 1200 lies within 200 to 2160, so ofSize does return a size.
    if (!scale_) scale_ = *CaptureScale::ofSize(1'600, 1'200);
    crt_ = std::make_unique<CrtFrame>(*scale_);
  }
  std::error_code ec;
  std::filesystem::path parent(folder_);
  while (!parent.empty() && !parent.has_filename()) parent = parent.parent_path();
  parent = parent.parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  const bool inTheWay =
      std::filesystem::exists(folder_, ec) && !std::filesystem::is_directory(folder_, ec);
  if (ec || inTheWay) {
    throw std::runtime_error("cannot make the capture folder " + folder_ + ": " +
                             (ec ? ec.message() : "a file of that name is in the way"));
  }
  staged_ =
      std::make_unique<StagedOutput>(folder_, StagedOutput::Kind::Folder, "the capture folder");
}

void PngFrames::finish() {
  endProgress();
  if (framesRecorded() == 0) {
    staged_->discard();
    return;
  }
  staged_->commit();
}

void PngFrames::refresh(const pc::Frame& drawn) {
  // Told before the stretch is tested, so that progress also moves through refreshes that are not
  // written.
  noteProgress(pc::refreshStart(drawn.number + 1));
  if (!stretch_.holds(drawn.time)) return;
  char name[32];
  // The six digits are a minimum: 0 gives /000000.png, while 1234567 takes seven.
  std::snprintf(name, sizeof name, "/%0*llu%s", static_cast<int>(kFrameDigits),
                static_cast<unsigned long long>(written_), kFrameExtension.data());
  const std::string path = staged_->path() + name;
  std::string error;
  if (crt_) {
    error = png::write(path, {scale_->width(), scale_->height(), crt_->rgb(drawn), {}},
                       png::Compression::Fast);
  } else {
    error = writeIndexed(drawn, path);
  }
  if (!error.empty()) {
    // Names folder_ rather than the staged path, which the user never chose.
    throw std::runtime_error("cannot write the frame " + folder_ + name + ": " + error);
  }
  ++written_;
  countFrame();
}

std::string PngFrames::writeIndexed(const pc::Frame& drawn, const std::string& path) {
  // An indexed PNG has one palette for the whole picture, so a frame with a DAC per row is brought
  // to one first.
  const pc::Frame frame = withSingleDac(drawn, single_);
  const RgbPalette rgb = rgbPaletteOf(frame.dac);
  if (scale_) {
    scale_->scale(frame.pixels, kWholeRefresh, scaled_);
    return png::write(path, {scale_->width(), scale_->height(), scaled_, rgb},
                      png::Compression::Fast);
  }
  return png::write(path, {pc::kVideoWidth, pc::kVideoHeight, frame.pixels, rgb},
                    png::Compression::Fast);
}

}  // namespace host
