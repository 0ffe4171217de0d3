#include "host/web_display.h"

#include <algorithm>
#include <array>

#include "host/dom_keys.h"
#include "host/png_writer.h"
#include "host/stop_signals.h"
#include "host/web_page.h"

namespace host {

void WebDisplay::refresh(const pc::Frame& frame) {
  waitForRealTime(frame.time);
  present(frame);
  pressPageKeys();
  if (page::stopRequested()) machine_.exitProgram(kStoppedExitCode);
}

void WebDisplay::waitForRealTime(pc::Picoseconds refreshTime) {
  // A hidden page draws nothing and the show pauses; once shown, the pacer finds itself far
  // behind and takes up the machine clock from there.
  while (page::hidden() && !page::stopRequested()) page::waitUntilShown();
  // Every refresh gives the browser its turn, even one that is already late, so that the page
  // draws and takes keys however busy the show is.
  page::sleepUntil(pacer_.dueMs(refreshTime, page::nowMs()));
}

void WebDisplay::present(const pc::Frame& frame) {
  // A still picture (the title standing, a black screen) needs no new drawing.
  const bool unchanged =
      shown_.size() == frame.pixels.size() + frame.dac.size() &&
      std::equal(frame.pixels.begin(), frame.pixels.end(), shown_.begin()) &&
      std::equal(frame.dac.begin(), frame.dac.end(),
                 shown_.begin() + static_cast<std::ptrdiff_t>(frame.pixels.size()));
  if (unchanged) {
    page::present(rgba_, true);
    return;
  }
  shown_.assign(frame.pixels.begin(), frame.pixels.end());
  shown_.insert(shown_.end(), frame.dac.begin(), frame.dac.end());
  // The DAC's 256 colours as the page's R, G, B, A bytes (in memory order, so little-endian).
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = uint32_t{dacTo8Bit(frame.dac[3 * i])} |
                 uint32_t{dacTo8Bit(frame.dac[3 * i + 1])} << 8 |
                 uint32_t{dacTo8Bit(frame.dac[3 * i + 2])} << 16 | 0xFF00'0000u;
  }
  for (size_t i = 0; i < rgba_.size(); ++i) rgba_[i] = colours[frame.pixels[i]];
  page::present(rgba_, false);
}

void WebDisplay::pressPageKeys() {
  while (const auto key = page::takeKey()) {
    machine_.pressKey(mapDomKey({key->code, key->key, key->shift, key->ctrl, key->alt}));
  }
}

}  // namespace host
