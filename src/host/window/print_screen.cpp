/*
 * Saves a picture as a PNG under the first unused numbered name in a folder: savePicture takes its
 * path from freePictureName and turns the writer's error text into an exception.
 */
#include "host/window/print_screen.h"

#include <filesystem>
#include <stdexcept>

#include "host/capture/screenshot.h"

namespace host {
std::string freePictureName(const std::string& folder) {
  const std::filesystem::path base(folder.empty() ? std::string(".") : folder);
  for (uint64_t n = 1;; ++n) {
    const std::filesystem::path path = base / ("uvra-" + std::to_string(n) + ".png");
    std::error_code ec;
    // symlink_status doesn't follow links, so a dangling link counts as taken. A lookup that fails
    // counts as free, which ends the loop.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return path.string();
  }
}

std::string savePicture(const std::string& folder, std::span<const uint8_t, pc::kVideoBytes> pixels,
                        std::span<const uint8_t, 768> dac) {
  const pc::Frame frame{0, 0, pc::VideoMode::Graphics320, pixels, dac};
  const std::string path = freePictureName(folder);
  const std::string error = writeScreenshot(frame, defaultScreenshotScale(), path);
  if (!error.empty()) throw std::runtime_error("cannot save the picture as " + path + ": " + error);
  return path;
}

}  // namespace host
