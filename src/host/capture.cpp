/*
 * Picks the recorder for a path by its extension, except that an existing directory is a folder
 * whatever its name. The frame rate is checked first, then folder, GIF and the video table are
 * tried in turn, and a path that fits none throws.
 */
#include "host/capture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "host/gif_capture.h"
#include "host/png_frames.h"
#include "host/video_capture.h"

namespace host {

std::unique_ptr<Capture> makeCapture(const std::string& path, std::optional<uint32_t> scale,
                                     std::optional<uint32_t> framesPerSecond) {
  const std::filesystem::path name(path);
  std::string extension = name.extension().string();
  // Lowercased so that SHOW.GIF matches ".gif"; the unsigned char parameter keeps negative char
  // values, which std::tolower does not accept, away from it.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool folder =
      path.ends_with('/') || extension.empty() || std::filesystem::is_directory(name);
  // Tested before any recorder is made; a frame rate with an unknown extension such as .avi also
  // ends here, not at the last throw.
  if (framesPerSecond && (folder || extension != ".gif")) {
    throw std::runtime_error("--capture-fps is for a GIF; " + path +
                             " records every refresh, so leave it out");
  }
  // The scale stays optional here, with no default filled in as for the others.
  if (folder) return std::make_unique<PngFrames>(path, scale);
  if (extension == ".gif") {
    return std::make_unique<GifCapture>(path, CaptureScale(scale.value_or(kGifDefaultScale)),
                                        framesPerSecond);
  }
  constexpr std::pair<std::string_view, VideoFormat> kVideoFormats[] = {
      {".mp4", VideoFormat::Mp4}, {".webm", VideoFormat::Webm}, {".mkv", VideoFormat::Mkv}};
  for (const auto& [videoExtension, format] : kVideoFormats) {
    if (extension == videoExtension) {
      return std::make_unique<VideoCapture>(path, format,
                                            CaptureScale(scale.value_or(kVideoDefaultScale)));
    }
  }
  throw std::runtime_error("cannot tell how to record " + path +
                           ": name a folder, a .gif, or a .mp4, .webm or .mkv file");
}

}  // namespace host
