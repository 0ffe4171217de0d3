// A fixture for palette effects: a fresh PC whose observer also keeps every palette written to
// the DAC, in order.
#pragma once

#include <vector>

#include "pc_fixture.h"
#include "video/palette.h"
#include "video/screens.h"

namespace testing_pc {

// Keeps the palette of each SetPalette and passes every event on to the recording observer.
class PaletteWriteObserver final : public pc::Observer {
 public:
  explicit PaletteWriteObserver(RecordingObserver& next) : next_(next) {}
  void onEvent(uint64_t timeUs, const pc::Event& event) override {
    if (event.op == "SetPalette" && event.palette != nullptr) {
      uvra::Palette written;
      std::copy_n(event.palette, written.size(), written.begin());
      writes.push_back(written);
    }
    next_.onEvent(timeUs, event);
  }
  [[nodiscard]] bool wantsDetail() const override { return next_.wantsDetail(); }

  std::vector<uvra::Palette> writes;

 private:
  RecordingObserver& next_;
};

class PaletteTest : public PcTest {
 protected:
  PaletteTest() {
    machine_.setObserver(&paletteWrites_);
    uvra::InitScreens();
  }

  // Forgets what happened so far, so that a test sees only the call it makes next.
  void forgetEvents() {
    observer_.events.clear();
    paletteWrites_.writes.clear();
  }

  [[nodiscard]] const uvra::Palette& dac() const { return machine_.vga().dac(); }

  // A palette within 0-63 with no two neighbouring components alike.
  [[nodiscard]] static uvra::Palette scatteredPalette() {
    uvra::Palette palette;
    for (size_t i = 0; i < palette.size(); ++i)
      palette[i] = static_cast<uint8_t>((i * 37 + 11) % 64);
    return palette;
  }

  [[nodiscard]] const std::vector<uvra::Palette>& writes() const { return paletteWrites_.writes; }

  PaletteWriteObserver paletteWrites_{observer_};
};

}  // namespace testing_pc
