#include "pack/shown_pictures.h"

#include <optional>

#include "pack/error.h"
#include "pc/machine.h"
#include "picture/loader.h"
#include "picture/store_format.h"
#include "video/screens.h"

namespace pack {
namespace {

// A screen from the run time's heap, as the show's screens are; a fresh PC's memory is zeros.
uvra::Screen heapScreen(pc::Machine& machine) {
  const std::optional<uint16_t> segment = machine.heap().allocate(uvra::kScreenBytes);
  if (!segment) throw PackError("the emulated PC has no room for a screen");
  return {*segment};
}

std::vector<uint8_t> pixelsOf(uvra::Screen screen) {
  const uint8_t* bytes = uvra::ScreenBytes(screen);
  return {bytes, bytes + uvra::kScreenBytes};
}

}  // namespace

ShownPictures loadShownPictures(const std::string& path) {
  pc::MachineConfig config;
  config.echoConsole = false;
  pc::Machine machine(config);
  const uvra::Screen first = heapScreen(machine);
  const uvra::Screen second = heapScreen(machine);
  // The loader writes the program's PicturePalette: it starts from zeros, as at the show's
  // start, and is given back as it was.
  const uvra::Palette before = uvra::PicturePalette;
  uvra::PicturePalette.fill(0);
  ShownPictures shown;
  const int code = machine.run([&] {
    uvra::LoadPicture(path, uvra::kFirstRecordOffset, first);
    uvra::LoadPicture(path, uvra::kSecondRecordOffset, second);
    shown.first = {pixelsOf(first), uvra::PicturePalette};
    shown.second = {pixelsOf(second), uvra::PicturePalette};
  });
  uvra::PicturePalette = before;
  if (code != 0) {
    std::string report = machine.console();
    while (!report.empty() && (report.back() == '\n' || report.back() == '.')) report.pop_back();
    throw PackError("the show cannot load the store (" + report + "); nothing written");
  }
  return shown;
}

}  // namespace pack
