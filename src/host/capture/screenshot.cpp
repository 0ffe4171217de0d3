#include "host/capture/screenshot.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

#include "host/capture/crt_frame.h"
#include "host/shared/colour.h"
#include "host/shared/staged_output.h"
#include "png/writer.h"

namespace host {

CaptureScale defaultScreenshotScale() {
  return *CaptureScale::ofSize(1'600, 1'200);
}

std::string writeScreenshot(const pc::Frame& frame, const CaptureScale& scale,
                            const std::string& path, Look look) {
  // Under a hidden name until whole, so that a full disk leaves no half a picture.
  StagedOutput staged(path, StagedOutput::Kind::File, "the screenshot");
  if (const int fd = staged.releaseFd(); fd >= 0) ::close(fd);
  std::string error;
  if (look == Look::Crt) {
    CrtFrame crt(scale);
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
  if (!error.empty()) return error;
  try {
    staged.commit();
  } catch (const std::runtime_error&) {
    return std::strerror(errno);
  }
  return {};
}

Screenshots::Screenshots(std::vector<ScreenshotAt> shots, CaptureScale scale, Look look)
    : shots_(std::move(shots)), scale_(scale), look_(look) {
  // Told now, not once the show has run to the moment: a folder that is missing or can't be
  // written, or a folder where the file would go.
  for (const ScreenshotAt& shot : shots_) {
    const std::filesystem::path path(shot.path);
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::error_code ec;
    std::string why;
    if (!path.has_filename() || std::filesystem::is_directory(path, ec)) {
      why = "it names a folder";
    } else if (!std::filesystem::is_directory(folder, ec)) {
      why = "there is no folder " + folder.string();
    } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
      why = folder.string() + ": " + std::strerror(errno);
    }
    if (!why.empty()) {
      throw std::runtime_error("cannot write the screenshot " + shot.path + ": " + why);
    }
  }
  std::stable_sort(shots_.begin(), shots_.end(),
                   [](const ScreenshotAt& a, const ScreenshotAt& b) { return a.at < b.at; });
}

void Screenshots::refresh(const pc::Frame& frame) {
  shownUntil_ = pc::refreshStart(frame.number + 1);
  for (; next_ < shots_.size() && shots_[next_].at < shownUntil_; ++next_) {
    const std::string error = writeScreenshot(frame, scale_, shots_[next_].path, look_);
    if (!error.empty()) {
      throw std::runtime_error("cannot write the screenshot " + shots_[next_].path + ": " + error);
    }
  }
}

LookVariant Screenshots::lookDrawn() const {
  if (look_ != Look::Crt) return LookVariant::Sharp;
  return chooseLook(static_cast<int>(scale_.width()), static_cast<int>(scale_.height()), look_);
}

void Screenshots::finish() {
  if (done()) return;
  throw std::runtime_error(
      "the show ended at " + std::to_string(shownUntil_ / pc::kPsPerMillisecond) +
      " ms, before the screenshot " + shots_[next_].path + " at " +
      std::to_string(shots_[next_].at / pc::kPsPerMillisecond) + " ms; end it later with --key");
}

}  // namespace host
