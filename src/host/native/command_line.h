// The port's command line: everything the PC program itself never had.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/shared/frame_rate.h"
#include "host/shared/show_settings.h"

namespace host {

// A picture the display shows at a moment of the machine clock, written as a PNG.
struct ScreenshotRequest {
  uint64_t ms = 0;
  std::string path;
};

struct Options {
  ShowSettings show;  // the PC, what is drawn, the keys
  bool headless = false;
  std::string tracePath;
  std::string capturePath;
  std::optional<uint32_t> captureScale;  // the recording's size, N x (320 x 240)
  std::optional<uint32_t> captureFps;    // a GIF's highest frame rate
  bool stats = false;                    // one line of figures to standard error at exit
  // What a recording holds, beyond its path, scale and GIF frame rate.
  std::optional<FrameRate> captureRate;  // frames a second of machine time, each the sampler's
  bool captureLossless = false;          // a video whose frames equal the PNG frames
  std::optional<std::pair<uint32_t, uint32_t>> captureSize;  // width x height in pixels
  std::optional<uint64_t> captureFromMs;                     // the stretch recorded
  std::optional<uint64_t> captureToMs;
  std::vector<ScreenshotRequest> screenshots;
  Look captureLook = Look::Sharp;  // how recordings and screenshots draw: sharp or crt
  // What a display shows of the refreshes.
  std::optional<FrameRate> displayRate;  // a simulated display's vblanks a second, headless
  bool frameBlend = false;               // a vblank mixes the refreshes of its interval by time
  // The window.
  int scale = 0;  // 0: the default size
  bool fullscreen = false;
  bool vsync = true;        // present on the display's vblank; off: each refresh at its own moment
  std::string startFolder;  // where uvra was started, before --data: Print Screen saves there
  std::string dataPath;     // the folder to run the show in, where its store UVRA.EXE is
  // The user's own pictures (two, or one panorama), packed into a folder of their own to run in.
  std::vector<std::string> pictures;
};

// What the command line asked for: options to run the show with, or an exit code to leave with
// (after --help, --version, or a bad option, whose message has been written already).
struct ParsedCommandLine {
  std::optional<Options> options;
  int exitCode = 0;
};

[[nodiscard]] ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace host
