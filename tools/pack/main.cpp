// uvra-pack: packs two 320x200 indexed PNGs into a picture store that the show can read.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "pack/pack_error.h"
#include "pack/png_reader.h"
#include "pack/store_writer.h"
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
      "Packs two 320x200 8-bit indexed PNGs into a picture store for uvra, which reads it from\n"
      "UVRA.EXE in the folder it runs in. The first picture's palette is the show's palette;\n"
      "the second picture must use the same colours.",
      "uvra-pack"};
  std::string out = uvra::kStoreFileName;
  std::vector<std::string> pictures;
  app.add_option("--out", out, "the store to write (default UVRA.EXE)")->type_name("FILE");
  app.add_option("pictures", pictures, "the first picture (shown first), then the second")
      ->type_name("PICTURE.png")
      ->expected(2)
      ->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    return fail(std::string(e.what()) +
                    " (usage: uvra-pack [--out FILE] PICTURE1.png "
                    "PICTURE2.png; see uvra-pack --help)",
                kBadCommand);
  }

  try {
    const pack::IndexedPicture first = pack::readIndexedPng(pictures[0]);
    const pack::IndexedPicture second = pack::readIndexedPng(pictures[1]);
    const pack::StoreRecords records = pack::encodePictures(first, second);
    pack::writeWhole(out, pack::layOutStore(records));
    std::cout << "uvra-pack: wrote " << out << " (record 1: " << records.first.size()
              << " bytes, record 2: " << records.second.size() << " bytes)\n";
    return 0;
  } catch (const std::exception& e) {
    return fail(e.what(), kFailed);
  }
}
