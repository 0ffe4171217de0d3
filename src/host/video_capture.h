// Records the show as a video through an ffmpeg process: every refresh one frame, at the
// display's exact rate of 25,175,000 / 359,200 (70.086) frames a second.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/capture.h"
#include "host/capture_scale.h"

namespace host {

class FfmpegProcess;

// The containers a video can be written in, each with its codec.
enum class VideoFormat { Mp4, Webm, Mkv };

class VideoCapture final : public Capture {
 public:
  // Finds ffmpeg on PATH and starts it writing path in format; throws
  // std::runtime_error with one clear line when ffmpeg is not installed, the file can't be
  // written or the process can't be started.
  VideoCapture(const std::string& path, VideoFormat format, CaptureScale scale);
  ~VideoCapture() override;
  // Hands the refresh to ffmpeg; throws when ffmpeg has stopped taking frames.
  void refresh(const pc::Frame& frame) override;
  // Lets ffmpeg finish the file and waits for it; throws when it failed.
  void finish() override;

 private:
  std::string path_;
  CaptureScale scale_;
  std::vector<uint8_t> rgb_;     // the refresh through the DAC, 3 bytes a pixel
  std::vector<uint8_t> scaled_;  // the frame ffmpeg gets
  std::unique_ptr<FfmpegProcess> ffmpeg_;
};

}  // namespace host
