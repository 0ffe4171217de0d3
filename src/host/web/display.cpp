#include "host/web/display.h"

#include <algorithm>
#include <array>

#include "host/shared/colour.h"
#include "host/shared/key_script.h"
#include "host/shared/stop_request.h"
#include "host/shared/trace_writer.h"
#include "host/web/dom_keys.h"
#include "host/web/page.h"

namespace host {
namespace {

// Calls with each DAC the frame's rows were drawn with, in the order of its CRC-32: the one DAC,
// or each row's.
template <typename Visit>
void forEachDac(const pc::Frame& frame, Visit&& visit) {
  if (frame.rowDacs.empty()) {
    visit(std::span<const uint8_t>(frame.dac));
    return;
  }
  for (const pc::DacRegisters& dac : frame.rowDacs) visit(std::span<const uint8_t>(dac));
}

}  // namespace

void WebDisplay::refresh(const pc::Frame& frame) {
  if (!unpaced(frame.number)) {
    if (play_.holdAt && frame.number == *play_.holdAt) page::pause();
    waitForRealTime(frame.time);
    present(frame);
    if (page::paused() && !page::stopRequested()) page::waitWhilePaused();
    pressPageKeys(frame.time);
    tellKeysPressed();
  }
  if (page::stopRequested()) machine_.exitProgram(kStoppedExitCode);
}

void WebDisplay::tellKeysPressed() {
  const auto& keys = machine_.config().keys;
  const auto pressed = static_cast<size_t>(std::count_if(
      keys.begin(), keys.end(), [&](const pc::ScriptedKey& k) { return k.at <= machine_.now(); }));
  if (pressed == keysTold_) return;
  keysTold_ = pressed;
  std::string script;
  for (size_t i = 0; i < pressed; ++i) {
    if (!script.empty()) script += ',';
    script += formatKeyPress({keys[i].at / pc::kPsPerMillisecond, keys[i].key});
  }
  page::showKeys(script);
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
  const page::RefreshInfo info{frame.number, frame.time / pc::kPsPerMicrosecond,
                               frame.crc.value_or(0)};
  // A still picture (the title standing, a black screen) needs no new drawing.
  const bool indexed = page::drawsIndices();
  if (sameAsShown(frame)) {
    if (indexed) {
      page::presentIndices(indices_, palette_, true, info);
    } else {
      page::present(rgba_, true, info);
    }
    return;
  }
  shown_.assign(frame.pixels.begin(), frame.pixels.end());
  forEachDac(frame, [&](std::span<const uint8_t> dac) {
    shown_.insert(shown_.end(), dac.begin(), dac.end());
  });
  // The canvas takes the bytes red, green, blue, alpha, row after row, through one DAC.
  const pc::Frame single = withSingleDac(frame, single_);
  if (indexed) {
    // The page looks the colours up and scales on the graphics card: it takes the indices and
    // the 8-bit palette alone, and turns that into light itself where it draws the CRT look.
    std::copy(single.pixels.begin(), single.pixels.end(), indices_.begin());
    const RgbPalette rgb = rgbPaletteOf(single.dac);
    std::copy(rgb.begin(), rgb.end(), palette_.begin());
    page::presentIndices(indices_, palette_, false, info);
    return;
  }
  convertFrame(single.pixels, colourTableOf(single.dac, kRgbaBytes), rgba_.data());
  page::present(rgba_, false, info);
}

bool WebDisplay::sameAsShown(const pc::Frame& frame) const {
  const size_t dacBytes = frame.rowDacs.empty() ? frame.dac.size() : frame.rowDacs.size_bytes();
  if (shown_.size() != frame.pixels.size() + dacBytes ||
      !std::equal(frame.pixels.begin(), frame.pixels.end(), shown_.begin())) {
    return false;
  }
  auto at = shown_.begin() + static_cast<std::ptrdiff_t>(frame.pixels.size());
  bool same = true;
  forEachDac(frame, [&](std::span<const uint8_t> dac) {
    same = same && std::equal(dac.begin(), dac.end(), at);
    at += static_cast<std::ptrdiff_t>(dac.size());
  });
  return same;
}

void WebDisplay::pressPageKeys(pc::Picoseconds refreshTime) {
  // A key from the page is pressed at the next whole millisecond of the machine clock, the
  // moment a key script can name, so that the page's link replays it exactly.
  const uint64_t ms = (refreshTime + pc::kPsPerMillisecond - 1) / pc::kPsPerMillisecond;
  while (const auto key = page::takeKey()) {
    const pc::NamedKey named = mapDomKey({key->code, key->key, key->shift, key->ctrl, key->alt});
    if (named.effect == pc::KeyEffect::Nothing) continue;
    machine_.scheduleKey({ms * pc::kPsPerMillisecond, named});
  }
}

void PageObserver::onEvent(uint64_t timeUs, const pc::Event& event) {
  if (trace_) page::traceLine(TraceWriter::format(timeUs, event));
  const bool phase = event.phase || event.op == "ReadKey" || event.op == "Exit";
  if (phase && event.op != lastPhase_) {
    lastPhase_ = event.op;
    page::showPhase(event.op, timeUs, event.fieldCount > 0 ? event.fields[0].value : -1);
  }
}

}  // namespace host
