// Records the show as an animated GIF: a frame each time the picture shown changes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/capture/recording.h"
#include "host/capture/scale.h"
#include "host/shared/colour.h"
#include "host/shared/display_sampler.h"
#include "host/shared/staged_output.h"

struct GifFileType;

namespace host {

// With a frame rate, the display sampler chooses at each of the rate's frame times the refresh the
// display then shows; without one, every refresh handed over is a frame. A frame lasts until the
// next one that changes a colour on screen; delays are the machine's times rounded as running
// totals, so the whole GIF lasts as long as what it recorded. At 50 frames a second or fewer no
// delay is under 2/100 s, which a browser would slow to 10/100 s.
// The first picture's palette is the global colour table; a frame whose palette differs from it
// carries its own. After the first, a frame covers only the rectangle that changed, with the
// unchanged pixels in it transparent where an index is free for that.
class GifCapture final : public Capture {
 public:
  // Creates the file; throws std::runtime_error with one clear line when it can't. Only the
  // stretch is recorded.
  GifCapture(const std::string& path, CaptureScale scale,
             std::optional<FrameRate> frameRate = std::nullopt, Stretch stretch = {});
  void refresh(const pc::Frame& frame) override;
  // Writes the last frames and closes the file.
  void finish() override;

 private:
  using Dac = std::array<uint8_t, 768>;
  // What one refresh shows.
  struct Picture {
    std::array<uint8_t, pc::kVideoBytes> pixels{};
    Dac dac{};
    void take(const pc::Frame& frame);
  };
  // A run of equal pictures that becomes one frame, from when the first was shown.
  struct Run {
    Picture picture;
    pc::Picoseconds start = 0;
  };
  struct Closer {
    void operator()(GifFileType* gif) const;
  };

  void start(const pc::Frame& frame, pc::Picoseconds at);
  // Shows picture from start until end.
  void show(const pc::Frame& picture, pc::Picoseconds start, pc::Picoseconds end);
  // What a picture changes of what the GIF shows: the rectangle around the pixels whose colour
  // differs (empty when none does; the whole screen for the first frame), marked in changed_, and
  // the indices those pixels use.
  struct Change {
    PixelRect rect{0, 0, 0, 0};
    std::array<bool, 256> usedIndices{};
  };

  // Writes the run as a frame that lasts until end.
  void writeRun(const Run& run, pc::Picoseconds end);
  // The hundredths of a second from the last delay written until end.
  [[nodiscard]] uint64_t delayUntil(pc::Picoseconds end);
  [[nodiscard]] Change markChanges(const Picture& picture);
  // The changed rectangle of picture, scaled, as a frame of delay hundredths.
  void writeChange(const Picture& picture, const Change& change, uint16_t delay);
  // A frame that draws nothing and only lasts delay hundredths.
  void writeNothing(uint16_t delay);
  void writeImage(const PixelRect& rect, uint8_t* pixels, std::optional<uint8_t> transparent,
                  const Dac* table, uint16_t delay);
  void check(int result);

  std::string path_;
  std::unique_ptr<StagedOutput> staged_;  // the file, under its hidden name until finished
  std::unique_ptr<GifFileType, Closer> gif_;
  CaptureScale scale_;
  Stretch stretch_;
  std::unique_ptr<PacedDisplay> paced_;  // the frame times, with a frame rate
  bool started_ = false;
  bool written_ = false;               // whether the first frame, which covers the screen, is out
  pc::Picoseconds origin_ = 0;         // when the first refresh started: the GIF's time 0
  pc::Picoseconds shownUntil_ = 0;     // when the last picture shown ends
  pc::Picoseconds recordedUntil_ = 0;  // with a frame rate, the end of what was recorded
  uint64_t hundredthsWritten_ = 0;     // the delays written so far, added up
  Dac globalDac_{};
  // What the GIF shows once the frames written so far are drawn.
  Picture shown_;
  // The run under way.
  Run open_;
  // Scratch at the refresh's size: which pixels changed, and the frame's indices; and the scaled
  // frame.
  std::array<uint8_t, pc::kVideoBytes> changed_{};
  std::array<uint8_t, pc::kVideoBytes> indices_{};
  std::vector<uint8_t> scaled_;
  IndexedPicture single_;  // a frame whose rows have DACs of their own, through one DAC
};

}  // namespace host
