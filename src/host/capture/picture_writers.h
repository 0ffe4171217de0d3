// The recordings' writers that need the picture libraries (libpng, giflib, zlib): a folder of PNG
// frames, an animated GIF and a PNG screenshot. The show loads them from a module of their own
// (uvra-recording.so beside it) when a recording, a screenshot or Print Screen first needs one, so
// that a headless run and --help never load those libraries; the tests and the benchmarks link
// them in (linked_picture_writers.cpp). Everything else of a recording (its choice of form, the
// video through ffmpeg, the CRT look, the scaling) is the program's own.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/capture/recording.h"
#include "host/capture/scale.h"
#include "pc/display_end.h"

namespace host {

struct PictureWriters {
  // A PngFrames recording, as its constructor makes it and throws.
  std::unique_ptr<Capture> (*pngFrames)(const std::string& folder,
                                        std::optional<CaptureScale> scale, Stretch stretch,
                                        Look look);
  // A GifCapture recording, as its constructor makes it and throws.
  std::unique_ptr<Capture> (*gif)(const std::string& path, CaptureScale scale, FrameRate rate,
                                  Stretch stretch);
  // Writes a screenshot as writeScreenshot tells (host/capture/screenshot.h).
  std::string (*screenshot)(const pc::Frame& frame, const CaptureScale& scale,
                            const std::string& path, Look look);
};

// The writers themselves, over the picture libraries.
[[nodiscard]] const PictureWriters& linkedPictureWriters();

// The writers the program records with: defined by the program, as linkedPictureWriters() where
// it links them in, or those of the show's module; throws std::runtime_error with one clear line
// when they can't be had.
[[nodiscard]] const PictureWriters& pictureWriters();

}  // namespace host
