/*
 * Takes pictures at chosen moments while the show runs. The constructor checks every destination
 * and sorts the shots by time; refresh then walks through them once with next_, writing those that
 * fall due, and finish throws if some are left. That single pass depends on the sorted order.
 */
#include "host/capture/screenshot.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

#include "host/capture/picture_writers.h"

namespace host {

CaptureScale defaultScreenshotScale() {
  return *CaptureScale::ofSize(1'600, 1'200);
}

std::string writeScreenshot(const pc::Frame& frame, const CaptureScale& scale,
                            const std::string& path, Look look) {
  return pictureWriters().screenshot(frame, scale, path, look);
}

Screenshots::Screenshots(std::vector<ScreenshotAt> shots, CaptureScale scale, Look look)
    : shots_(std::move(shots)), scale_(scale), look_(look) {
  // Told now, not once the show has run to the moment: a folder that is missing or can't be
  // written, or a folder where the file would go.
  for (const ScreenshotAt& shot : shots_) {
    const std::filesystem::path path(shot.path);
    // A bare name such as shot.png has no parent path, so the current folder is checked instead.
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::error_code ec;
    std::string why;
    // A path ending in a slash has no filename, so it is refused even when no such folder exists.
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
  // Stable, so that shots for the same moment are written in the order they were given.
  std::stable_sort(shots_.begin(), shots_.end(),
                   [](const ScreenshotAt& a, const ScreenshotAt& b) { return a.at < b.at; });
}

void Screenshots::refresh(const pc::Frame& frame) {
  // A refresh stands until the next one starts, so that start is the end of what this frame can
  // answer for.
  shownUntil_ = pc::refreshStart(frame.number + 1);
  // If a first refresh ran from 10 to 24, shots at 5 and 23 would both take it, and one at 24
  // would wait for the next. There is no lower bound, which is how a moment before the first
  // refresh still gets a picture.
  for (; next_ < shots_.size() && shots_[next_].at < shownUntil_; ++next_) {
    const std::string error = writeScreenshot(frame, scale_, shots_[next_].path, look_);
    if (!error.empty()) {
      throw std::runtime_error("cannot write the screenshot " + shots_[next_].path + ": " + error);
    }
  }
}

LookVariant Screenshots::lookDrawn() const {
  // The CRT variant depends on the output size, so only that look needs to ask chooseLook.
  if (look_ != Look::Crt) return LookVariant::Sharp;
  return chooseLook(static_cast<int>(scale_.width()), static_cast<int>(scale_.height()), look_);
}

void Screenshots::finish() {
  // Also true for an empty list, so a show with no shots ends without complaint.
  if (done()) return;
  // Because the shots are sorted, next_ names the earliest one missed. Both times are cut to whole
  // milliseconds.
  throw std::runtime_error(
      "the show ended at " + std::to_string(shownUntil_ / pc::kPsPerMillisecond) +
      " ms, before the screenshot " + shots_[next_].path + " at " +
      std::to_string(shots_[next_].at / pc::kPsPerMillisecond) + " ms; end it later with --key");
}

}  // namespace host
