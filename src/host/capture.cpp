#include "host/capture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "host/gif_capture.h"
#include "host/png_frames.h"

namespace host {

std::unique_ptr<Capture> makeCapture(const std::string& path, std::optional<uint32_t> scale) {
  const std::filesystem::path name(path);
  std::string extension = name.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (path.ends_with('/') || extension.empty() || std::filesystem::is_directory(name)) {
    return std::make_unique<PngFrames>(path, scale);
  }
  if (extension == ".gif") {
    return std::make_unique<GifCapture>(path, CaptureScale(scale.value_or(kGifDefaultScale)));
  }
  throw std::runtime_error("cannot tell how to record " + path + ": name a folder or a .gif");
}

}  // namespace host
