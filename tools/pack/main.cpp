// uvra-pack: packs two pictures, or one panorama, into a picture store that the show can read.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line/error_words.h"
#include "command_line/help_formatter.h"
#include "pack/files.h"
#include "pack/fit.h"
#include "pack/output_target.h"
#include "pack/picture_reader.h"
#include "pack/request.h"
#include "picture/store_format.h"

namespace {

constexpr int kFailed = 1;       // the pictures could not be packed; nothing was written
constexpr int kBadCommand = 64;  // the command line is wrong

// The help's groups: the options of no group are for what is written.
const std::string kPictures = "The pictures";
const std::string kColours = "Fit and colours";
const std::string kAbout = "About uvra-pack";
const std::string kUsage =
    "usage: uvra-pack [--out FILE] PICTURE1 PICTURE2, or uvra-pack --panorama WIDE; see "
    "uvra-pack --help";

int fail(const std::string& what, int code) {
  std::cerr << "uvra-pack: " << what << "\n";
  return code;
}

// Whether text is a plain decimal from 0 to 1: digits and at most one point, so that neither
// nan, inf, a sign, an exponent nor a number in hex gets in.
bool plainFraction(const std::string& text) {
  const auto point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string part = point == std::string::npos ? "" : text.substr(point + 1);
  const auto digits = [](const std::string& t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() && part.empty()) return false;
  if (!digits(whole) || !digits(part)) return false;
  const double value = std::strtod(text.c_str(), nullptr);
  return value >= 0 && value <= 1;
}

// What the packer is at, on one line of standard error that updates in place, once it has taken
// longer than a second; nothing where standard error is not a terminal.
class Progress {
 public:
  void show(std::string_view step) {
    if (!terminal_ || std::chrono::steady_clock::now() - start_ < std::chrono::seconds(1)) return;
    std::string line = "uvra-pack: " + std::string(step) + "...";
    const size_t length = line.size();
    if (line.size() < shown_) line.append(shown_ - line.size(), ' ');
    std::cerr << '\r' << line << std::flush;
    shown_ = length;
  }
  // Clears the line, so that what follows starts on a clean one.
  void clear() {
    if (shown_ > 0) std::cerr << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
    shown_ = 0;
  }

 private:
  bool terminal_ = ::isatty(STDERR_FILENO) == 1;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  size_t shown_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Packs two pictures, or one panorama, into a picture store for uvra, which reads it from\n"
      "UVRA.EXE in the folder it runs in. Any PNG, JPEG, BMP, GIF or TGA serves: each is\n"
      "turned upright as its camera recorded (a JPEG's Exif orientation), resampled to fill\n"
      "320x200 as shown at 4:3, and both get one VGA palette (entry 0 black, entry 1 dark),\n"
      "dithered. Two 320x200 8-bit indexed PNGs that already share one palette with entry 0\n"
      "black are coded as they are. When picture 1 does not fit, its dithering and then the\n"
      "colours are lowered until it does, and uvra-pack says so.\nEach picture is " +
          std::string(pack::kPictureLimit) + ",\nchecked in its header before it is decoded.",
      "uvra-pack"};
  app.formatter(std::make_shared<command_line::HelpFormatter>(
      std::vector<std::string>{"uvra-pack [OPTION]... PICTURE1 PICTURE2",
                               "uvra-pack [OPTION]... --panorama WIDE"},
      std::vector<std::string>{kPictures, kColours, std::string(command_line::kUngrouped), kAbout},
      "What is written"));
  // A refused command line in one line: what is wrong in words, then the usage.
  app.failure_message([](const CLI::App* refused, const CLI::Error& error) {
    return "uvra-pack: " + command_line::inWords(*refused, error) + " (" + kUsage + ")\n";
  });
  app.set_help_flag("-h,--help", "print this help and exit")->group(kAbout);
  std::string out = uvra::kStoreFileName;
  std::string panorama;
  std::string preview;
  std::string fitName = "cover";
  pack::PackRequest request;
  app.add_option("--out", out,
                 "the store to write; missing folders are made, and a symbolic link is\n"
                 "followed. A file already there is replaced only with --force; never an\n"
                 "input, and never anything but a regular file")
      ->type_name("FILE")
      ->default_str(out);
  app.add_option("--panorama", panorama,
                 "one wide picture split into both: picture 1 takes its left 320 of 514\n"
                 "columns (a 2.14:1 picture as seen), picture 2 the rest")
      ->type_name("WIDE")
      ->group(kPictures)
      ->default_str("none, two pictures");
  app.add_option("--fit", fitName,
                 "how a picture of another shape fills the screen: cover, the excess cut off,\n"
                 "centred; contain, all of it, with black bars; or stretch")
      ->type_name("HOW")
      ->check(command_line::oneOf({"cover", "contain", "stretch"}))
      ->group(kColours)
      ->default_str(fitName);
  app.add_option("--dither", request.dither, "Floyd-Steinberg dithering, 0 (none) to 1 (full)")
      ->type_name("AMOUNT")
      ->group(kColours)
      ->default_str("1")
      ->check(CLI::Validator(
          [](const std::string& text) {
            return plainFraction(text) ? std::string()
                                       : "takes a number from 0 to 1, not '" + text + "'";
          },
          "0 to 1", "plain decimal"));
  bool force = false;
  app.add_flag("--force", force, "replace a store or preview that is already there");
  bool keepPalette = false;
  bool newPalette = false;
  auto* keep =
      app.add_flag("--keep-palette", keepPalette, "code two indexed PNGs in their own palette");
  keep->group(kColours)->default_str("on where they share one with entry 0 black");
  app.add_flag("--new-palette", newPalette, "always make one palette for both pictures")
      ->excludes(keep)
      ->group(kColours);
  app.add_option("--preview", preview,
                 "also write both pictures as the store shows them, side by side at 4:3")
      ->type_name("FILE.png")
      ->default_str("none");
  app.add_option("pictures", request.pictures, "picture 1 (shown first), then picture 2")
      ->type_name("PICTURE1 PICTURE2")
      // Any number, so that a third is told in words rather than taken for something else.
      ->expected(0, CLI::detail::expected_max_vector_size)
      ->group(kPictures);
  try {
    command_line::refuseSingleDashWords(argc, argv);
    app.parse(argc, argv);
    request.panorama = !panorama.empty();
    if (request.panorama) {
      if (!request.pictures.empty())
        throw CLI::ValidationError("--panorama takes no other picture");
      request.pictures = {panorama};
    } else if (request.pictures.size() != 2) {
      throw CLI::ValidationError(
          "give two pictures, or one with --panorama" +
          (request.pictures.empty() ? "" : ", not " + std::to_string(request.pictures.size())));
    }
  } catch (const CLI::ParseError& e) {
    // The help to standard output; a refusal, through the failure message.
    return app.exit(e) == 0 ? 0 : kBadCommand;
  }
  request.fit = *pack::fitNamed(fitName);
  if (keepPalette) request.palette = pack::PaletteChoice::Keep;
  if (newPalette) request.palette = pack::PaletteChoice::Make;

  if (!preview.empty() && pack::sameFile(out, preview)) {
    return fail("--out " + out + " and --preview " + preview + " are the same file: name two",
                kBadCommand);
  }
  Progress progress;
  try {
    for (const std::string& output : {out, preview}) {
      if (output.empty()) continue;
      const std::filesystem::path replaced = pack::replacedBy(output);
      pack::checkOutput(replaced, request.pictures);
      std::error_code error;
      if (!force && std::filesystem::exists(replaced, error)) {
        return fail(output + " is already there; give --force to replace it", kFailed);
      }
    }
    request.tellStep = [&progress](std::string_view step) { progress.show(step); };
    const pack::PackedFiles packed = pack::packFiles(request, out, preview);
    progress.clear();
    for (const std::string& warning : packed.warnings)
      std::cerr << "uvra-pack: " << warning << "\n";
    for (const std::string& line : packed.report) std::cout << "uvra-pack: " << line << "\n";
    return 0;
  } catch (const std::exception& e) {
    progress.clear();
    return fail(e.what(), kFailed);
  }
}
