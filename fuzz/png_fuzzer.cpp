// Any bytes as the packer's input PNG: the reader gives a 320x200 picture or throws PackError,
// and nothing else. A picture it gives comes back pixel for pixel when its pixels are packed in
// either layout and decoded as the show decodes them.
#include <cstdint>
#include <span>
#include <vector>

#include "guarded_screen.h"
#include "pack/error.h"
#include "pack/png_reader.h"
#include "pack/record_encoder.h"
#include "pc/machine.h"
#include "picture/loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pack::IndexedPicture picture;
  try {
    picture = pack::readIndexedPng(std::span<const uint8_t>(data, size), "input");
  } catch (const pack::PackError&) {
    return 0;
  }
  if (picture.pixels.size() != uvra::kScreenBytes) __builtin_trap();

  static pc::Machine machine(pc::MachineConfig{.echoConsole = false});
  const pc::ScopedMachine current(machine);
  for (const pack::Layout layout : {pack::Layout::Rows, pack::Layout::Columns}) {
    const std::vector<uint8_t> ordered = pack::inLayoutOrder(picture.pixels, layout);
    const pack::Markers markers = pack::chooseMarkers(ordered);
    const std::vector<uint8_t> packed = pack::packPixels(ordered, markers);
    if (packed.size() > 65'535) continue;  // more than a record holds: the packer refuses it
    // A background unlike every pixel, so that a pixel the record leaves out shows.
    fuzzing::prepareScreen(machine, 0);
    uint8_t* screen = uvra::ScreenBytes(fuzzing::kScreen);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
      screen[i] = static_cast<uint8_t>(~picture.pixels[i]);
    }
    uvra::DecodePackedPixels(packed.data(), static_cast<uint16_t>(packed.size()), markers.byteRun,
                             markers.wordRun, static_cast<uint8_t>(layout), fuzzing::kScreen);
    if (!fuzzing::guardsIntact(machine)) __builtin_trap();
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
      if (screen[i] != picture.pixels[i]) __builtin_trap();
    }
  }
  return 0;
}
