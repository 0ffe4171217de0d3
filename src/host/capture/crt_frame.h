// A refresh drawn with the CRT look at a recording's size, on the processor: for a PNG (8-bit
// RGB) or a video (32-bit pixels). The same refresh gives the same bytes on every run.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "host/capture/scale.h"
#include "host/shared/crt_look.h"
#include "pc/display_end.h"

namespace host {

class CrtFrame {
 public:
  // The variant a screen of the scale's size draws for --look crt (crt-2x below 2 rows a
  // scanline), over the whole of it.
  explicit CrtFrame(const CaptureScale& scale);

  [[nodiscard]] LookVariant variant() const { return kernel_.variant(); }

  // The frame, each row through the DAC it was drawn with, as 0x00RRGGBB pixels into out
  // (width x height of them).
  void draw(const pc::Frame& frame, std::span<uint32_t> out);
  // The frame as red, green, blue bytes, row by row; valid until the next call.
  [[nodiscard]] std::span<const uint8_t> rgb(const pc::Frame& frame);

 private:
  CrtKernel kernel_;
  std::vector<uint32_t> pixels_;
  std::vector<uint8_t> rgb_;
};

}  // namespace host
