// Captures every refresh as a numbered 8-bit indexed PNG in a folder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/capture/crt_frame.h"
#include "host/capture/recording.h"
#include "host/capture/scale.h"
#include "host/shared/colour.h"
#include "host/shared/staged_output.h"

namespace host {

class PngFrames final : public Capture {
 public:
  // Makes the folder's parents if they are missing, and a hidden folder beside it that the frames
  // go into until finish puts them in place; throws std::runtime_error with one clear line when
  // the folder can't be made or written. Without a scale each PNG is the refresh itself, 320 x 200;
  // with one, the refresh at 4:3 scaled by it.
  // Only the refreshes that start within the stretch are written.
  // With the CRT look, each PNG is 8-bit RGB at the scale, 1600 x 1200 without one.
  explicit PngFrames(std::string folder, std::optional<CaptureScale> scale = std::nullopt,
                     Stretch stretch = {}, Look look = Look::Sharp);
  // Writes the frame as the next file, 000000.png first; throws when it can't.
  void refresh(const pc::Frame& frame) override;
  // Puts the frames in place (a folder that existed gets them among its files); a recording of
  // no frame leaves no folder.
  void finish() override;
  [[nodiscard]] LookVariant lookDrawn() const override {
    return crt_ ? crt_->variant() : LookVariant::Sharp;
  }

 private:
  // Writes the frame as an indexed PNG to path; returns why it failed, or "".
  [[nodiscard]] std::string writeIndexed(const pc::Frame& drawn, const std::string& path);

  std::string folder_;
  std::unique_ptr<StagedOutput> staged_;
  std::optional<CaptureScale> scale_;
  Stretch stretch_;
  std::vector<uint8_t> scaled_;
  std::unique_ptr<CrtFrame> crt_;  // with the CRT look
  IndexedPicture single_;          // a frame whose rows have DACs of their own, through one DAC
  uint64_t written_ = 0;
};

}  // namespace host
