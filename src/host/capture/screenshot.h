// Single pictures of the display: a refresh as a PNG file at a size.
#pragma once

#include <string>
#include <vector>

#include "host/capture/recording.h"
#include "host/capture/scale.h"
#include "pc/display_end.h"

namespace host {

// The size of a screenshot without one asked for: 1600 x 1200, every pixel a 5 x 6 block.
[[nodiscard]] CaptureScale defaultScreenshotScale();

// Writes the refresh as an 8-bit indexed PNG at the scale's size to path, or with the CRT look
// as an 8-bit RGB one; returns an empty string, or why it failed.
[[nodiscard]] std::string writeScreenshot(const pc::Frame& frame, const CaptureScale& scale,
                                          const std::string& path, Look look = Look::Sharp);

// A picture to take: at a moment of the machine clock, into a file.
struct ScreenshotAt {
  pc::Picoseconds at = 0;
  std::string path;
};

// Writes, for each moment, the refresh standing on the display then (the latest that started at
// or before it; the first refresh for a moment before any). Throws std::runtime_error with one
// clear line when a file can't be written, or, at finish, when the show ended before a moment.
class Screenshots final : public Capture {
 public:
  Screenshots(std::vector<ScreenshotAt> shots, CaptureScale scale, Look look = Look::Sharp);
  void refresh(const pc::Frame& frame) override;
  void finish() override;
  [[nodiscard]] LookVariant lookDrawn() const override;
  // Whether every picture has been written.
  [[nodiscard]] bool done() const { return next_ == shots_.size(); }

 private:
  std::vector<ScreenshotAt> shots_;  // in time order
  CaptureScale scale_;
  Look look_;
  size_t next_ = 0;
  pc::Picoseconds shownUntil_ = 0;
};

}  // namespace host
