/*
 * Writes each refresh into a folder as a numbered indexed PNG, its DAC widened to an 8-bit palette
 * and its pixels scaled first when a scale was given.
 */
#include "host/png_frames.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "host/png_writer.h"

namespace host {

PngFrames::PngFrames(std::string folder, std::optional<uint32_t> scale)
    : folder_(std::move(folder)) {
  if (scale) scale_.emplace(*scale);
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
  // Six digits are a minimum: frame 1,000,000 gets seven, and even a 20-digit count fits in name.
  std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(written_));
  const std::string path = folder_ + name;
  std::string error;
  if (scale_) {
    scale_->scale(frame.pixels, 1, kWholeRefresh, scaled_);
    error = writeIndexedPng(path, scale_->width(), scale_->height(), scaled_, rgb);
  } else {
    error = writeIndexedPng(path, CaptureScale::kSourceWidth, CaptureScale::kSourceHeight,
                            frame.pixels, rgb);
  }
  if (!error.empty()) throw std::runtime_error("cannot write the frame " + path + ": " + error);
  // Counted only after a successful write, so a throw leaves written() at the files finished and
  // the next name unchanged.
  ++written_;
}

}  // namespace host
