// Records the show as an animated GIF: a frame for each refresh that shows something new.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/capture.h"
#include "host/capture_scale.h"

struct GifFileType;

namespace host {

// Each frame lasts until the next refresh that changes a colour on screen; delays are the
// refreshes' exact times rounded as running totals, so the whole GIF lasts as long as the show.
// With a frame rate, refreshes are merged into runs of at least kNominalRefreshHz / rate of them
// and each run shows its last refresh, so that a browser, which slows down any frame shorter than
// two hundredths of a second, plays the GIF at its true speed.
// The first refresh's palette is the global colour table; a frame whose palette differs from it
// carries its own. After the first, a frame covers only the rectangle that changed, with the
// unchanged pixels in it transparent where an index is free for that.
class GifCapture final : public Capture {
 public:
  // The refresh rate a frame rate is counted against: the VGA's 70.086 Hz, known as 70 Hz, so
  // that 35 frames a second is every other refresh.
  static constexpr uint32_t kNominalRefreshHz = 70;

  // Creates the file; throws std::runtime_error with one clear line when it can't. A
  // framesPerSecond lies in 1..kNominalRefreshHz; without one every refresh can be a frame.
  GifCapture(const std::string& path, CaptureScale scale,
             std::optional<uint32_t> framesPerSecond = std::nullopt);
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
  // A run of refreshes that becomes one frame: it shows the run's last new picture from the start
  // of its first refresh.
  struct Run {
    Picture picture;
    uint64_t first = 0;         // the number of its first refresh
    pc::Picoseconds start = 0;  // when that refresh started
  };
  struct Closer {
    void operator()(GifFileType* gif) const;
  };

  void start(const pc::Frame& frame);
  // Writes the run as a frame that lasts until end.
  void writeRun(const Run& run, pc::Picoseconds end);
  void writeImage(const PixelRect& rect, uint8_t* pixels, std::optional<uint8_t> transparent,
                  const Dac* table, uint16_t delay);
  void check(int result);

  std::unique_ptr<GifFileType, Closer> gif_;
  std::string path_;
  CaptureScale scale_;
  uint64_t refreshesPerFrame_ = 1;  // the shortest run
  bool started_ = false;
  bool written_ = false;            // whether the first frame, which covers the screen, is out
  pc::Picoseconds origin_ = 0;      // when the first refresh started: the GIF's time 0
  uint64_t nextNumber_ = 0;         // the number of the refresh after the last one handed over
  pc::Picoseconds shownUntil_ = 0;  // when the last refresh handed over ends
  uint64_t hundredthsWritten_ = 0;  // the delays written so far, added up
  Dac globalDac_{};
  // What the GIF shows once the frames written so far are drawn.
  Picture shown_;
  // The run under way, and the one before it, held back until the run under way is long enough
  // that the last frame of the GIF can be a run of its own.
  Run open_;
  Run held_;
  bool holding_ = false;
  // Scratch at the refresh's size: which pixels changed, and the frame's indices; and the scaled
  // frame.
  std::array<uint8_t, pc::kVideoBytes> changed_{};
  std::array<uint8_t, pc::kVideoBytes> indices_{};
  std::vector<uint8_t> scaled_;
};

}  // namespace host
