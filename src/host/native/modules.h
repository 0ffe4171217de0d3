// The show's modules, beside the executable, each loaded when it is first needed, so that a
// headless run or --help never loads the libraries behind them: the window (uvra-window.so: SDL
// and the display and audio stacks), the photo pipeline of --pictures (uvra-pictures.so: the
// picture decoder, the palette quantiser, the EXIF reader) and the recordings' writers of PNG and
// GIF (uvra-recording.so: libpng, giflib, zlib). A module takes the PC, the program and the shared
// host from the show, which exports them, so all share one machine and one stop.
#pragma once

#include <string>

#include "host/capture/picture_writers.h"
#include "host/shared/show_window.h"
#include "pack/files.h"

namespace host {

inline constexpr char kWindowModuleName[] = "uvra-window.so";
inline constexpr char kPicturesModuleName[] = "uvra-pictures.so";
inline constexpr char kRecordingModuleName[] = "uvra-recording.so";

// Opens the window through its module, loading it on the first call; throws std::runtime_error
// with one clear line when the module can't be loaded or no window can be opened.
[[nodiscard]] WindowOpener windowFromModule();

// Packs the request's pictures into the store at out as pack::packFiles does, through the photo
// pipeline's module; throws, in one line, when the module can't be loaded or the packing fails.
[[nodiscard]] pack::PackedFiles packFilesThroughModule(const pack::PackRequest& request,
                                                       const std::string& out);

// The recordings' writers of PNG and GIF, from their module, loading it on the first call; throws
// std::runtime_error with one clear line when it can't be loaded.
[[nodiscard]] const PictureWriters& pictureWritersFromModule();

// The folder of the running executable, from the kernel's own link to it.
[[nodiscard]] std::string executableFolder();

}  // namespace host
