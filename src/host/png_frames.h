// Captures every refresh as a numbered 8-bit indexed PNG in a folder.
#pragma once

#include <string>

#include "pc/display_end.h"

namespace host {

class PngFrames final : public pc::DisplayEnd {
 public:
  // Makes the folder if it is missing; throws std::runtime_error with one clear line when the
  // folder can't be made or written.
  explicit PngFrames(std::string folder);
  // Writes the frame as the next file, 000000.png first; throws when it can't.
  void refresh(const pc::Frame& frame) override;
  [[nodiscard]] uint64_t written() const { return written_; }

 private:
  std::string folder_;
  uint64_t written_ = 0;
};

}  // namespace host
