#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/record_encoder.h"
#include "paint/file_output.h"
#include "paint/palette.h"
#include "paint/preview.h"
#include "paint/scene.h"
#include "paint/stored_size.h"

namespace {

constexpr const char* kUsage =
    "usage: uvra-paint [--out-dir DIR] [--preview FILE]\n"
    "Paints the two panorama pictures of Kalmorian Uvra as indexed PNGs.\n"
    "  --out-dir DIR   folder for picture-1.png and picture-2.png (default: assets)\n"
    "  --preview FILE  also write the whole panorama as a 1030x480 RGB PNG\n"
    "  --help          show this text\n";

// What the command line asked for.
struct Options {
  std::filesystem::path outDir = "assets";
  std::optional<std::filesystem::path> preview;
  bool help = false;
};

// Parses the arguments into options, or returns a one-line complaint in error.
std::optional<Options> parseArguments(const std::vector<std::string_view>& args,
                                      std::string& error) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--out-dir" || arg == "--preview") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = std::string(arg) + " needs a value";
        return std::nullopt;
      }
      const std::filesystem::path value(args[++i]);
      if (arg == "--out-dir") {
        options.outDir = value;
      } else {
        options.preview = value;
      }
    } else {
      error = "unknown argument '" + std::string(arg) + "'";
      return std::nullopt;
    }
  }
  return options;
}

// Prints one error line and returns the failing exit status.
int fail(const std::string& message) {
  std::fprintf(stderr, "uvra-paint: %s\n", message.c_str());
  return 1;
}

// Paints, checks the size budget and writes every requested file; returns the exit status.
int run(const Options& options) {
  const paint::Palette palette = paint::buildPalette();
  const paint::IndexImage panorama = paint::paintPanorama(palette);
  const paint::Pictures pictures = paint::splitPanorama(panorama);
  const paint::StoredSizes sizes = paint::storedSizes(pictures, palette);
  if (sizes.first > pack::kFirstRecordRoom) {
    return fail("picture 1 would be stored in " + std::to_string(sizes.first) +
                " bytes, over the limit of " + std::to_string(pack::kFirstRecordRoom));
  }
  struct Output {
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Output> outputs;
  outputs.push_back({options.outDir / "picture-1.png", paint::pngOf(pictures.first, palette)});
  outputs.push_back({options.outDir / "picture-2.png", paint::pngOf(pictures.second, palette)});
  if (options.preview) {
    outputs.push_back({*options.preview, paint::pngOf(paint::renderPreview(panorama, palette))});
  }
  for (const Output& output : outputs) {
    const std::string failure = paint::writeFileAtomically(output.path, output.bytes);
    if (!failure.empty()) return fail(failure);
  }
  std::printf("stored sizes: picture 1 %zu bytes, picture 2 %zu bytes (limit %u)\n", sizes.first,
              sizes.second, pack::kFirstRecordRoom);
  return 0;
}

}  // namespace

// Entry point: parses the command line and runs the painter.
int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  const std::optional<Options> options = parseArguments(args, error);
  if (!options) return fail(error + " (see --help)");
  if (options->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  try {
    return run(*options);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
