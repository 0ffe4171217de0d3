// Recording the show: every refresh into a folder of PNGs, an animated GIF, or a video.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/capture/progress_line.h"
#include "host/capture/scale.h"
#include "host/shared/crt_look.h"
#include "host/shared/display_sampler.h"
#include "host/shared/frame_rate.h"
#include "pc/display_end.h"

namespace host {

// A display end that records what it is handed, and completes the recording after the show.
class Capture : public pc::DisplayEnd {
 public:
  // Completes the recording; throws std::runtime_error with one clear line when it can't.
  virtual void finish() {}
  // The frames of the show recorded so far (a GIF's black stand-in for a show that ended before
  // its first refresh is none of them).
  [[nodiscard]] uint64_t framesRecorded() const { return framesRecorded_; }
  // The look its pictures are drawn with: sharp, or the CRT variant of their size.
  [[nodiscard]] virtual LookVariant lookDrawn() const { return LookVariant::Sharp; }
  // Shows the recording's progress on a terminal under name, once it has run a second.
  void showProgress(const std::string& name) { progress_ = std::make_unique<ProgressLine>(name); }

 protected:
  void countFrame() { ++framesRecorded_; }
  // The show has been handed over up to machine time t.
  void noteProgress(pc::Picoseconds t) {
    if (progress_) progress_->update(t, framesRecorded_);
  }
  // The recording is done: the progress line goes.
  void endProgress() { progress_.reset(); }

 private:
  uint64_t framesRecorded_ = 0;
  std::unique_ptr<ProgressLine> progress_;
};

// The default --capture-scale of a GIF and of a video; PNG frames without one are the refresh
// itself, 320 x 200.
inline constexpr uint32_t kGifDefaultScale = 1;
inline constexpr uint32_t kVideoDefaultScale = 3;
// A GIF's frames a second: by default 35, at most 50, so that no frame lasts under 2/100 s, which
// browsers would play as 10/100 s.
inline constexpr uint32_t kGifDefaultFps = 35;
inline constexpr uint32_t kGifMaxFps = 50;

// Why a GIF is not recorded with the CRT look.
inline constexpr const char* kGifHoldsNoCrt =
    "--capture-look crt is for PNG frames, a video or --screenshot: a GIF frame holds 256 "
    "colours, and the look's light between scanlines and through the mask makes thousands";

// Why path can't name a recording, or an empty string when it can: an empty name, "-" (standard
// output can't be told which of the forms to record), and a name that is only an extension
// (".gif"), which would otherwise make a folder of that name.
[[nodiscard]] std::string recordingNameProblem(const std::string& path);

// The stretch of machine time a recording keeps: refreshes, or frame times, from `from` on and
// before `to`.
struct Stretch {
  pc::Picoseconds from = 0;
  std::optional<pc::Picoseconds> to;
  [[nodiscard]] bool holds(pc::Picoseconds t) const { return t >= from && (!to || t < *to); }
};

// A folder recording's frames: numbered from 000000.png, six digits or more.
inline constexpr size_t kFrameDigits = 6;
inline constexpr std::string_view kFrameExtension = ".png";

// Whether name is one a frame of a folder recording takes: digits (six or more) and ".png".
[[nodiscard]] bool isFrameFileName(std::string_view name);

// What a recording is, from its path.
enum class CaptureKind { Frames, Gif, Mp4, Webm, Mkv, Unknown };

// A folder (one that exists, a name ending in '/', or a name without an extension) gets numbered
// PNGs, a .gif an animated GIF, a .mp4, .webm or .mkv a video made by ffmpeg.
[[nodiscard]] CaptureKind captureKindOf(const std::string& path);

// How to record, beyond the path.
struct RecordingSettings {
  std::optional<CaptureScale> scale;     // the default of the kind without one
  std::optional<uint32_t> gifFps;        // a GIF's frames a second
  std::optional<FrameRate> videoRate;    // a video's frames a second; without, every refresh
  Sampling sampling = Sampling::Latest;  // how a frame at a rate chooses its picture
  bool lossless = false;                 // a video whose frames equal the PNG frames
  Stretch stretch;
  // Sharp: each refresh's own colours, exact; Crt: the CRT look at the recording's size (PNG
  // frames and video; a GIF's 256 colours can't hold it).
  Look look = Look::Sharp;
};

// The recording that path names, as captureKindOf tells; a frame rate is for a GIF only. Throws
// std::runtime_error with one clear line when it can't be made (an unknown extension, a frame
// rate for what is not a GIF, ffmpeg missing, a file that can't be written), before the show
// starts.
[[nodiscard]] std::unique_ptr<Capture> makeCapture(const std::string& path,
                                                   const RecordingSettings& settings);

}  // namespace host
