// Records the show as a video through an ffmpeg process: every refresh one frame, at the
// display's exact rate of 25,175,000 / 359,200 (70.086) frames a second, or frames at a rate of
// their own, each what the display sampler shows then.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/crt_frame.h"
#include "host/capture/recording.h"
#include "host/capture/scale.h"
#include "host/shared/colour.h"
#include "host/shared/display_sampler.h"
#include "host/shared/frame_rate.h"
#include "host/shared/staged_output.h"

namespace host {

class FfmpegProcess;

// The containers a video can be written in, each with its codec.
enum class VideoFormat { Mp4, Webm, Mkv };

// How a video records, beyond its path and size.
struct VideoSettings {
  VideoFormat format = VideoFormat::Mp4;
  // Frames equal to the PNG frames: H.264 in RGB at quantiser 0 in MP4, FFV1 in Matroska.
  bool lossless = false;
  std::optional<FrameRate> rate;  // without one, every refresh is a frame
  Sampling sampling = Sampling::Latest;
  Stretch stretch;
  Look look = Look::Sharp;  // Crt: each frame drawn with the CRT look
};

class VideoCapture final : public Capture {
 public:
  // Finds ffmpeg on PATH and starts it writing path in format; throws
  // std::runtime_error with one clear line when ffmpeg is not installed, the file can't be
  // written or the process can't be started.
  VideoCapture(const std::string& path, CaptureScale scale, const VideoSettings& settings);
  ~VideoCapture() override;
  // Hands the refresh, or the frames it settles, to ffmpeg; throws when ffmpeg has stopped taking
  // frames.
  void refresh(const pc::Frame& frame) override;
  // Lets ffmpeg finish the file and waits for it; throws when it failed.
  void finish() override;
  [[nodiscard]] LookVariant lookDrawn() const override {
    return crt_ ? crt_->variant() : LookVariant::Sharp;
  }

 private:
  // Draws the frame into pixels_, and sends it to ffmpeg unless it is a part of a blend.
  void write(const pc::Frame& frame, bool sent = true);
  // The frame a sample shows: one refresh, or the mix of a blend's in RGB.
  void write(uint64_t frame, const Sample& sample, const DisplaySampler& sampler);
  void send();
  // The one line a failure of ffmpeg's is told in: what the disk said when it failed ffmpeg, or
  // otherwise's words with ffmpeg's.
  [[nodiscard]] std::string failure(const std::string& why, const std::string& otherwise) const;

  std::string path_;
  std::unique_ptr<StagedOutput> staged_;  // the file, under its hidden name until finished
  Stretch stretch_;
  std::unique_ptr<PacedDisplay> paced_;  // the frame times, with a rate
  // The frames still to come whose blends have begun: their refreshes so far, weighted, added up.
  std::map<uint64_t, PixelMix> mixes_;
  PixelMix spareMix_;      // kept for the next frame's mix
  IndexedPicture single_;  // a frame whose rows have DACs of their own, through one DAC
  RefreshScaler scaler_;
  std::unique_ptr<CrtFrame> crt_;  // with the CRT look
  // The frame ffmpeg gets: 0x00RRGGBB, on a little-endian machine the bytes blue, green, red, 0.
  std::vector<uint32_t> pixels_;
  std::unique_ptr<FfmpegProcess> ffmpeg_;
};

}  // namespace host
