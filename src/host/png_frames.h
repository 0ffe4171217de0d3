// Captures every refresh as a numbered 8-bit indexed PNG in a folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/capture.h"
#include "host/capture_scale.h"

namespace host {

class PngFrames final : public Capture {
 public:
  // Makes the folder if it is missing; throws std::runtime_error with one clear line when the
  // folder can't be made or written. Without a scale each PNG is the refresh itself, 320 x 200;
  // with one, the refresh at 4:3 scaled by it.
  explicit PngFrames(std::string folder, std::optional<uint32_t> scale = std::nullopt);
  // Writes the frame as the next file, 000000.png first; throws when it can't.
  void refresh(const pc::Frame& frame) override;
  [[nodiscard]] uint64_t written() const { return written_; }

 private:
  std::string folder_;
  std::optional<CaptureScale> scale_;
  std::vector<uint8_t> scaled_;
  uint64_t written_ = 0;
};

}  // namespace host
