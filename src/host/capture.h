// Recording the show: every refresh into a folder of PNGs, an animated GIF, or a video.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/display_end.h"

namespace host {

// A display end that records what it is handed, and completes the recording after the show.
class Capture : public pc::DisplayEnd {
 public:
  // Completes the recording; throws std::runtime_error with one clear line when it can't.
  virtual void finish() {}
};

// The default --capture-scale of a GIF and of a video; PNG frames without one are the refresh
// itself, 320 x 200.
inline constexpr uint32_t kGifDefaultScale = 1;
inline constexpr uint32_t kVideoDefaultScale = 3;

// The recording that path names: a folder (one that exists, a name ending in '/', or a name
// without an extension) gets numbered PNGs, a .gif an animated GIF, a .mp4, .webm or .mkv a
// video made by ffmpeg; a frame rate is for a GIF only. Throws std::runtime_error with one clear
// line when it can't be made (an unknown extension, a frame rate for what is not a GIF, ffmpeg
// missing, a file that can't be written), before the show starts.
[[nodiscard]] std::unique_ptr<Capture> makeCapture(
    const std::string& path, std::optional<uint32_t> scale,
    std::optional<uint32_t> framesPerSecond = std::nullopt);

}  // namespace host
