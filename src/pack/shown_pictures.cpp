#include "pack/shown_pictures.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "pack/error.h"
#include "pack/remap.h"
#include "pc/machine.h"
#include "picture/loader.h"
#include "picture/store_format.h"
#include "video/screens.h"

namespace pack {
namespace {

// The name the show opens its store by.
constexpr const char* kStoreName = "UVRA.EXE";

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

// Loads the store the PC's files give as name, once prepare has set them up.
ShownPictures loadNamed(const std::string& name,
                        const std::function<void(pc::DosFiles&)>& prepare) {
  pc::MachineConfig config;
  config.echoConsole = false;
  pc::Machine machine(config);
  prepare(machine.files());
  const uvra::Screen first = heapScreen(machine);
  const uvra::Screen second = heapScreen(machine);
  // The loader writes the program's PicturePalette: it starts from zeros, as at the show's
  // start, and is given back as it was.
  const uvra::Palette before = uvra::PicturePalette;
  uvra::PicturePalette.fill(0);
  ShownPictures shown;
  const int code = machine.run([&] {
    uvra::LoadPicture(name, uvra::kFirstRecordOffset, first);
    uvra::LoadPicture(name, uvra::kSecondRecordOffset, second);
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

std::string decibels(double value) {
  if (std::isinf(value)) return "exact";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f dB", value);
  return text;
}

// The PSNR of what the store shows against the picture it was made from.
std::string quality(const std::optional<RgbImage>& input, const IndexedPicture& shown) {
  if (!input) return "exact";
  return decibels(psnr(*input, shown.pixels, uvra::kScreenWidth, shown.palette));
}

}  // namespace

ShownPictures loadShownPictures(const std::string& path) {
  return loadNamed(path, [](pc::DosFiles&) {});
}

ShownPictures loadShownPictures(std::span<const uint8_t> store) {
  return loadNamed(kStoreName, [&](pc::DosFiles& files) {
    files.hold(kStoreName, store);
    files.serveOnlyHeld();
  });
}

void checkShown(const ShownPictures& shown, const IndexedPicture& first,
                const IndexedPicture& second) {
  if (shown.first.pixels != first.pixels || shown.first.palette != first.palette ||
      shown.second.pixels != second.pixels) {
    throw PackError("the store does not decode to the pictures; nothing written");
  }
}

std::string qualityLine(const std::optional<RgbImage>& firstInput,
                        const std::optional<RgbImage>& secondInput, const ShownPictures& shown) {
  return "PSNR against the input: picture 1 " + quality(firstInput, shown.first) + ", picture 2 " +
         quality(secondInput, shown.second);
}

}  // namespace pack
