// uvra-pack: packs two pictures, or one panorama, into a picture store that the show can read.
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "pack/fit.h"
#include "pack/pack_files.h"
#include "pack/pack_request.h"
#include "pack/picture_reader.h"
#include "picture/store_format.h"

namespace {

constexpr int kFailed = 1;       // the pictures could not be packed; nothing was written
constexpr int kBadCommand = 64;  // the command line is wrong

int fail(const std::string& what, int code) {
  std::cerr << "uvra-pack: " << what << "\n";
  return code;
}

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
  std::string out = uvra::kStoreFileName;
  std::string panorama;
  std::string preview;
  std::string fitName = "cover";
  pack::PackRequest request;
  app.add_option("--out", out,
                 "the store to write (default UVRA.EXE); missing folders are made, and a\n"
                 "symbolic link is followed and the file it leads to replaced. Never an input,\n"
                 "and never anything but a regular file")
      ->type_name("FILE");
  app.add_option("--panorama", panorama,
                 "one wide picture split into both: picture 1 takes its left 320 of 514\n"
                 "columns (a 2.14:1 picture as seen), picture 2 the rest")
      ->type_name("WIDE");
  app.add_option("--fit", fitName,
                 "how a picture of another shape fills the screen: cover (default; the excess\n"
                 "cut off, centred), contain (all of it, black bars) or stretch")
      ->check(CLI::IsMember({"cover", "contain", "stretch"}));
  app.add_option("--dither", request.dither, "Floyd-Steinberg dithering, 0 (none) to 1 (default)")
      ->check(CLI::Range(0.0f, 1.0f));
  bool keepPalette = false;
  bool newPalette = false;
  auto* keep = app.add_flag("--keep-palette", keepPalette,
                            "code two indexed PNGs in their own palette (the default where they\n"
                            "share one with entry 0 black)");
  app.add_flag("--new-palette", newPalette, "always make one palette for both pictures")
      ->excludes(keep);
  app.add_option("--preview", preview,
                 "also write both pictures as the store shows them, side by side at 4:3")
      ->type_name("FILE.png");
  app.add_option("pictures", request.pictures, "picture 1 (shown first), then picture 2")
      ->type_name("PICTURE")
      ->expected(0, 2);
  try {
    app.parse(argc, argv);
    request.panorama = !panorama.empty();
    if (request.panorama) {
      if (!request.pictures.empty())
        throw CLI::ValidationError("--panorama takes no other picture");
      request.pictures = {panorama};
    } else if (request.pictures.size() != 2) {
      throw CLI::ValidationError("give two pictures, or one with --panorama");
    }
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::Error& e) {
    return fail(std::string(e.what()) +
                    " (usage: uvra-pack [--out FILE] PICTURE1 PICTURE2, or uvra-pack --panorama "
                    "WIDE; see uvra-pack --help)",
                kBadCommand);
  }
  request.fit = *pack::fitNamed(fitName);
  if (keepPalette) request.palette = pack::PaletteChoice::Keep;
  if (newPalette) request.palette = pack::PaletteChoice::Make;

  try {
    const pack::PackedFiles packed = pack::packFiles(request, out, preview);
    for (const std::string& warning : packed.warnings)
      std::cerr << "uvra-pack: " << warning << "\n";
    for (const std::string& line : packed.report) std::cout << "uvra-pack: " << line << "\n";
    return 0;
  } catch (const std::exception& e) {
    return fail(e.what(), kFailed);
  }
}
