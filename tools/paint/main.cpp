// uvra-paint: paints the show's two panorama pictures as indexed PNGs.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command_line/error_words.h"
#include "command_line/help_formatter.h"
#include "pack/record_encoder.h"
#include "paint/file_output.h"
#include "paint/palette.h"
#include "paint/preview.h"
#include "paint/scene.h"
#include "paint/stored_size.h"

namespace {

constexpr int kFailed = 1;       // the pictures could not be written
constexpr int kBadCommand = 64;  // the command line is wrong, as uvra's and uvra-pack's are

const std::string kAbout = "About uvra-paint";
const std::string kUsage =
    "usage: uvra-paint [--out-dir DIR] [--preview FILE]; see uvra-paint --help";

// What the command line asked for.
struct Options {
  std::filesystem::path outDir = "assets";
  std::optional<std::filesystem::path> preview;
};

// Prints one error line and returns the failing exit status.
int fail(const std::string& message) {
  std::fprintf(stderr, "uvra-paint: %s\n", message.c_str());
  return kFailed;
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

// Entry point: parses the command line and runs the painter. A refused command line is told in
// words, in one line with the usage, and exits with its own code.
int main(int argc, char** argv) {
  CLI::App app{"Paints the two panorama pictures of Kalmorian Uvra as indexed PNGs.", "uvra-paint"};
  app.formatter(std::make_shared<command_line::HelpFormatter>(
      std::vector<std::string>{"uvra-paint [OPTION]..."},
      std::vector<std::string>{std::string(command_line::kUngrouped), kAbout}, "What is written"));
  app.failure_message([](const CLI::App* refused, const CLI::Error& error) {
    return "uvra-paint: " + command_line::inWords(*refused, error) + " (" + kUsage + ")\n";
  });
  app.set_help_flag("-h,--help", "print this help and exit")->group(kAbout);
  // A value that names a file or folder: not empty.
  const CLI::Validator named(
      [](const std::string& text) { return text.empty() ? "needs a value" : std::string(); }, "",
      "named");
  Options options;
  std::string outDir = options.outDir.string();
  std::string preview;
  app.add_option("--out-dir", outDir, "folder for picture-1.png and picture-2.png")
      ->type_name("DIR")
      ->check(named)
      ->default_str(outDir);
  app.add_option("--preview", preview, "also write the whole panorama as a 1030x480 RGB PNG")
      ->type_name("FILE")
      ->check(named);
  try {
    command_line::refuseSingleDashWords(argc, argv);
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // The help to standard output; a refusal, through the failure message.
    return app.exit(e) == 0 ? 0 : kBadCommand;
  }
  options.outDir = outDir;
  if (!preview.empty()) options.preview = preview;
  try {
    return run(options);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
