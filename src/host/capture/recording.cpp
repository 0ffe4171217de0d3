/*
 * Decides from a path and the settings which Capture records the show, and builds it. makeCapture
 * asks captureKindOf for the kind, passes on the settings that kind uses, with defaults for those
 * left out, and then attaches the progress line. recordingNameProblem and isFrameFileName are
 * separate checks on names that makeCapture does not call. Problems with a name come back as text,
 * while a recording that can't be made throws.
 */
#include "host/capture/recording.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "host/capture/picture_writers.h"
#include "host/capture/video.h"

namespace host {
namespace {

// The extensions a recording's name can end in; a PNG folder's frames take the last.
constexpr std::string_view kRecordingExtensions[] = {".gif", ".mp4", ".webm", ".mkv", ".png"};

std::string lowerCase(std::string text) {
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char beyond ASCII can have.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

namespace {

std::unique_ptr<Capture> makeCaptureOfKind(const std::string& path,
                                           const RecordingSettings& settings) {
  const CaptureKind kind = captureKindOf(path);
  // Tested before the switch, so that a GIF rate given for any other kind is refused instead of
  // silently dropped.
  if (settings.gifFps && kind != CaptureKind::Gif) {
    throw std::runtime_error("--capture-fps is for a GIF; " + path +
                             " records every refresh, so leave it out");
  }
  switch (kind) {
    case CaptureKind::Frames:
      // The scale goes on still optional: without one, sharp frames keep the refresh's own 320 x
      // 200, which no default factor would give.
      return pictureWriters().pngFrames(path, settings.scale, settings.stretch, settings.look);
    case CaptureKind::Gif:
      if (settings.look == Look::Crt) {
        throw std::runtime_error(kGifHoldsNoCrt);
      }
      // The GIF rate is a whole number of frames a second, so the default becomes the fraction
      // 35/1.
      return pictureWriters().gif(path, settings.scale.value_or(CaptureScale(kGifDefaultScale)),
                                  FrameRate{settings.gifFps.value_or(kGifDefaultFps), 1},
                                  settings.stretch);
    case CaptureKind::Mp4:
    case CaptureKind::Webm:
    case CaptureKind::Mkv: {
      VideoSettings video;
      video.format = kind == CaptureKind::Mp4    ? VideoFormat::Mp4
                     : kind == CaptureKind::Webm ? VideoFormat::Webm
                                                 : VideoFormat::Mkv;
      video.lossless = settings.lossless;
      video.rate = settings.videoRate;
      video.sampling = settings.sampling;
      video.stretch = settings.stretch;
      video.look = settings.look;
      return std::make_unique<VideoCapture>(
          path, settings.scale.value_or(CaptureScale(kVideoDefaultScale)), video);
    }
    case CaptureKind::Unknown:
      break;
  }
  // Only Unknown gets here, since the other kinds return or throw inside the switch.
  throw std::runtime_error("cannot tell how to record " + path +
                           ": name a folder, a .gif, or a .mp4, .webm or .mkv file");
}

}  // namespace

bool isFrameFileName(std::string_view name) {
  // The suffix must be known to be there before it is cut off. 000000.png and 1234567.png pass;
  // 00001.png has too few digits, and 000000.PNG fails because case counts here.
  if (!name.ends_with(kFrameExtension)) return false;
  name.remove_suffix(kFrameExtension.size());
  return name.size() >= kFrameDigits &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string recordingNameProblem(const std::string& path) {
  if (path.empty()) return "wants a name";
  if (path == "-") {
    return "can't record to standard output ('-'): name a folder, a .gif, or a .mp4, .webm or "
           ".mkv file";
  }
  std::string_view last = path;
  while (last.size() > 1 && last.ends_with('/')) last.remove_suffix(1);
  // With trailing slashes already gone, this leaves the last part of the path: for runs/.gif/ that
  // is .gif, which the loop below refuses.
  if (const auto slash = last.rfind('/'); slash != std::string_view::npos) {
    last.remove_prefix(slash + 1);
  }
  const std::string name = lowerCase(std::string(last));
  for (const std::string_view extension : kRecordingExtensions) {
    if (name == extension) {
      return "'" + path + "' is only an extension: give the recording a name before it";
    }
  }
  return "";
}

// Looks at the disk as well as the name: an existing folder called old.gif is Frames, and the same
// name with no folder there is Gif.
CaptureKind captureKindOf(const std::string& path) {
  const std::filesystem::path name(path);
  // std::filesystem gives a name like .gif no extension, so it would count as a folder here;
  // recordingNameProblem is what turns it down.
  const std::string extension = lowerCase(name.extension().string());
  if (path.ends_with('/') || extension.empty() || std::filesystem::is_directory(name)) {
    return CaptureKind::Frames;
  }
  constexpr std::pair<std::string_view, CaptureKind> kExtensions[] = {{".gif", CaptureKind::Gif},
                                                                      {".mp4", CaptureKind::Mp4},
                                                                      {".webm", CaptureKind::Webm},
                                                                      {".mkv", CaptureKind::Mkv}};
  for (const auto& [known, kind] : kExtensions) {
    if (extension == known) return kind;
  }
  // Also the answer for shot.png or run.v2 when no such folder exists, as neither extension is in
  // the table.
  return CaptureKind::Unknown;
}

std::unique_ptr<Capture> makeCapture(const std::string& path, const RecordingSettings& settings) {
  std::unique_ptr<Capture> capture = makeCaptureOfKind(path, settings);
  // The progress line starts its clock when it is made, so its quiet first second begins after the
  // capture's own setup.
  capture->showProgress(path);
  return capture;
}

}  // namespace host
