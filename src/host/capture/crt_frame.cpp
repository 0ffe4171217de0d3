/*
 * Runs the CRT kernel at the size fixed by the scale at construction; rgb() goes through draw()
 * and repacks the result, reusing its two buffers from call to call.
 */
#include "host/capture/crt_frame.h"

namespace host {

CrtFrame::CrtFrame(const CaptureScale& scale)
    : kernel_(
          chooseLook(static_cast<int>(scale.width()), static_cast<int>(scale.height()), Look::Crt),
          static_cast<int>(scale.width()), static_cast<int>(scale.height())) {}

void CrtFrame::draw(const pc::Frame& frame, std::span<uint32_t> out) {
  kernel_.draw(frame, kXrgb8888, out.data(), static_cast<size_t>(kernel_.width()));
}

std::span<const uint8_t> CrtFrame::rgb(const pc::Frame& frame) {
  pixels_.resize(static_cast<size_t>(kernel_.width()) * static_cast<size_t>(kernel_.height()));
  draw(frame, pixels_);
  rgb_.resize(3 * pixels_.size());
  uint8_t* to = rgb_.data();
  // Shifting takes the channels by value, whatever the machine's byte order: 0x00123456 becomes
  // 0x12, 0x34, 0x56.
  for (const uint32_t pixel : pixels_) {
    *to++ = static_cast<uint8_t>(pixel >> 16);
    *to++ = static_cast<uint8_t>(pixel >> 8);
    *to++ = static_cast<uint8_t>(pixel);
  }
  return rgb_;
}

}  // namespace host
