// Records the show as an animated GIF: a frame for each refresh that shows something new.
#pragma once

#include <array>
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
// The first refresh's palette is the global colour table; a frame whose palette differs from it
// carries its own. After the first, a frame covers only the rectangle that changed, with the
// unchanged pixels in it transparent where an index is free for that.
class GifCapture final : public Capture {
 public:
  // Creates the file; throws std::runtime_error with one clear line when it can't.
  GifCapture(const std::string& path, CaptureScale scale);
  void refresh(const pc::Frame& frame) override;
  // Writes the last frame and closes the file.
  void finish() override;

 private:
  using Dac = std::array<uint8_t, 768>;
  // The latest frame, written once its delay is known: when the next change comes, or at the end.
  struct Pending {
    PixelRect rect;  // where it lies in the GIF
    std::vector<uint8_t> pixels;
    std::optional<uint8_t> transparent;
    bool ownTable = false;
    Dac dac{};
  };
  struct Closer {
    void operator()(GifFileType* gif) const;
  };

  void start(const pc::Frame& frame);
  void writePending(pc::Picoseconds end);
  void writeImage(const PixelRect& rect, uint8_t* pixels, std::optional<uint8_t> transparent,
                  const Dac* table, uint16_t delay);
  void check(int result);

  std::unique_ptr<GifFileType, Closer> gif_;
  std::string path_;
  CaptureScale scale_;
  bool started_ = false;
  pc::Picoseconds origin_ = 0;      // when the first refresh started: the GIF's time 0
  pc::Picoseconds shownUntil_ = 0;  // when the last refresh handed over ends
  uint64_t hundredthsWritten_ = 0;  // the delays written so far, added up
  Dac globalDac_{};
  // What the GIF shows once the pending frame is drawn.
  std::array<uint8_t, pc::kVideoBytes> shownPixels_{};
  Dac shownDac_{};
  Pending pending_;
  // Scratch at the refresh's size: which pixels changed, and the frame's indices.
  std::array<uint8_t, pc::kVideoBytes> changed_{};
  std::array<uint8_t, pc::kVideoBytes> indices_{};
};

}  // namespace host
