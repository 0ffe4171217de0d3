#include "host/png_frames.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "host/png_writer.h"

namespace host {

PngFrames::PngFrames(std::string folder) : folder_(std::move(folder)) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec || !std::filesystem::is_directory(folder_)) {
    throw std::runtime_error("cannot make the capture folder " + folder_ + ": " +
                             (ec ? ec.message() : "a file of that name is in the way"));
  }
}

void PngFrames::refresh(const pc::Frame& frame) {
  std::array<uint8_t, 768> rgb{};
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = dacTo8Bit(frame.dac[i]);
  char name[32];
  std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(written_));
  const std::string path = folder_ + name;
  const std::string error = writeIndexedPng(path, 320, 200, frame.pixels, rgb);
  if (!error.empty()) throw std::runtime_error("cannot write the frame " + path + ": " + error);
  ++written_;
}

}  // namespace host
