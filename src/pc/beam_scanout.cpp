#include "pc/beam_scanout.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace pc {
namespace {

constexpr uint32_t kRowBytes = kVideoBytes / kScanRows;

// The first byte at which a and b differ, or kVideoBytes; compared a block at a time, as memcmp
// goes much faster than a byte-wise search.
uint32_t firstDifference(const uint8_t* a, const uint8_t* b) {
  constexpr uint32_t kBlock = 256;
  static_assert(kVideoBytes % kBlock == 0);
  uint32_t at = 0;
  while (at < kVideoBytes && std::memcmp(a + at, b + at, kBlock) == 0) at += kBlock;
  while (at < kVideoBytes && a[at] == b[at]) ++at;
  return at;
}

// One past the last byte at which a and b differ, given that they differ somewhere.
uint32_t lastDifferenceEnd(const uint8_t* a, const uint8_t* b) {
  constexpr uint32_t kBlock = 256;
  uint32_t end = kVideoBytes;
  while (std::memcmp(a + end - kBlock, b + end - kBlock, kBlock) == 0) end -= kBlock;
  while (a[end - 1] == b[end - 1]) --end;
  return end;
}

}  // namespace

BeamScanout::BeamScanout(const uint8_t* video) : video_(video) {
  std::memcpy(landed_.data(), video_, kVideoBytes);
}

void BeamScanout::begin(uint64_t number, Picoseconds start) {
  number_ = number;
  start_ = start;
  nextRow_ = 0;
  banded_ = false;
  // Between transfers the beam sees video memory as it stands; taking it up again here keeps a
  // write that was never charged from staying unseen.
  if (!inFlight_) std::memcpy(landed_.data(), video_, kVideoBytes);
}

Picoseconds BeamScanout::nextRowMoment() const {
  return nextRow_ < kScanRows ? rowMoment(start_, nextRow_)
                              : rowMoment(refreshStart(number_ + 1), 0);
}

void BeamScanout::takeRowsUpTo(Picoseconds t, const Vga& vga) {
  while (nextRow_ < kScanRows && rowMoment(start_, nextRow_) <= t) takeRow(nextRow_++, vga);
}

void BeamScanout::takeRow(uint32_t y, const Vga& vga) {
  const bool graphics = vga.mode() == VideoMode::Graphics320;
  uint8_t* row = pixels_.data() + size_t{y} * kRowBytes;
  if (graphics) {
    std::memcpy(row, landed_.data() + size_t{y} * kRowBytes, kRowBytes);
  } else {
    std::memset(row, 0, kRowBytes);
  }
  const DacRegisters& dac = graphics ? vga.dac() : kBlankDac;
  if (y == 0) {
    firstDac_ = dac;
    lastDac_ = dac;
    dacMayDiffer_ = false;
    return;
  }
  if (dacMayDiffer_) {
    // The DAC changes only through the adapter, so it is compared only after a write there.
    dacMayDiffer_ = false;
    if (dac != lastDac_) {
      if (!banded_) std::fill_n(rowDacs_.begin(), y, lastDac_);
      banded_ = true;
      lastDac_ = dac;
    }
  }
  if (banded_) rowDacs_[y] = lastDac_;
}

void BeamScanout::land(uint32_t from, uint32_t to) {
  if (to > from) std::memcpy(landed_.data() + from, video_ + from, to - from);
}

void BeamScanout::transfer(Machine& machine, Picoseconds duration, uint32_t bytes) {
  const Picoseconds begun = machine.now();
  takeRowsUpTo(begun, machine.vga());
  // The transfer has been made in memory; the bytes it changed lie between the first and the
  // last that differ from what the beam sees.
  const uint32_t lo = firstDifference(landed_.data(), video_);
  if (lo == kVideoBytes) {
    machine.advance(duration);
    return;
  }
  const uint32_t hi = lastDifferenceEnd(landed_.data(), video_);
  // A whole-screen transfer moves every byte from the first, changed or not; any other is taken
  // to move the bytes from its first change to its last.
  const uint32_t base = bytes >= kVideoBytes ? 0 : lo;
  const uint64_t span = bytes >= kVideoBytes ? kVideoBytes : hi - lo;
  const Picoseconds end = begun + duration;
  inFlight_ = true;
  uint32_t landedTo = lo;
  for (Picoseconds at = nextRowMoment(); at <= end && duration > 0; at = nextRowMoment()) {
    // Transfers last well under the 281 s at which this product would leave 64 bits.
    const auto due = static_cast<uint32_t>(base + span * (at - begun) / duration);
    const uint32_t to = std::clamp(due, landedTo, hi);
    land(landedTo, to);
    landedTo = to;
    machine.advance(at - machine.now());  // may hand over a refresh and begin the next
    takeRowsUpTo(machine.now(), machine.vga());
  }
  land(landedTo, hi);
  inFlight_ = false;
  machine.advance(end - machine.now());
}

Frame BeamScanout::frame(VideoMode mode) const {
  Frame frame{number_, start_, mode, std::span<const uint8_t, kVideoBytes>(pixels_),
              std::span<const uint8_t, 768>(firstDac_)};
  if (banded_) frame.rowDacs = rowDacs_;
  return frame;
}

}  // namespace pc
