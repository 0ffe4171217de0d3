#include "pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "pc/crc32.h"
#include "pc/rom_font.h"

namespace pc {
namespace {

Machine* gCurrent = nullptr;

constexpr Picoseconds kNever = std::numeric_limits<Picoseconds>::max();

// What a monitor shows of the text mode, which this PC always shows cleared: black.
const std::array<uint8_t, kVideoBytes> kBlankPixels{};
const std::array<uint8_t, 768> kBlankDac{};

uint32_t crcOf(const uint8_t* bytes, size_t length, uint32_t crc = 0) {
  return crc32(std::span<const uint8_t>(bytes, length), crc);
}

}  // namespace

Machine::Machine(MachineConfig config) : config_(std::move(config)), heap_(config_.heapBytes) {
  std::stable_sort(config_.keys.begin(), config_.keys.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.at < b.at; });
  installRomFont(memory_);
  scheduleNextEvent();
}

int Machine::run(const std::function<void()>& program) {
  const ScopedMachine current(*this);
  try {
    program();
  } catch (const ProgramExit& exit) {
    std::fflush(stdout);
    return exit.code;
  }
  std::fflush(stdout);
  return 0;
}

TimeOfDay Machine::timeOfDay() const {
  const TimeOfDay& s = config_.startTime;
  const uint64_t startHundredths =
      ((uint64_t{s.hours} * 60 + s.minutes) * 60 + s.seconds) * 100 + s.hundredths;
  const uint64_t t = (startHundredths + now_ / (10 * kPsPerMillisecond)) % (24ull * 3600 * 100);
  return {static_cast<uint8_t>(t / 360'000), static_cast<uint8_t>(t / 6'000 % 60),
          static_cast<uint8_t>(t / 100 % 60), static_cast<uint8_t>(t % 100)};
}

void Machine::chargeTransfer(uint32_t bytes, bool touchesVideo) {
  // A move that touches video memory waits on the slower bus for every byte.
  const uint64_t rate =
      touchesVideo ? config_.speed.videoBytesPerSecond : config_.speed.systemBytesPerSecond;
  // Every profile's rates are whole bytes per millisecond, which keeps the product in 64 bits.
  advance(uint64_t{bytes} * kPsPerMillisecond / (rate / 1000));
}

void Machine::idle() {
  if (nextEvent_ == kNever) {
    advance(kPsPerMillisecond);
    return;
  }
  advance(nextEvent_ > now_ ? nextEvent_ - now_ : 0);
}

void Machine::pressKey(const NamedKey& key) {
  switch (key.effect) {
    case KeyEffect::Key:
      keyboard_.press(key.key);
      break;
    case KeyEffect::CtrlBreak:
      keyboard_.pressBreak();
      break;
    case KeyEffect::Nothing:
      break;
  }
}

void Machine::serviceEvents() {
  for (;;) {
    const Picoseconds keyAt = nextKey_ < config_.keys.size() ? config_.keys[nextKey_].at : kNever;
    const Picoseconds refreshAt = refreshStart(nextRefresh_);
    const Picoseconds first = std::min(keyAt, refreshAt);
    if (first > now_) break;
    if (keyAt <= refreshAt) {
      pressKey(config_.keys[nextKey_++].key);
    } else {
      refreshStartedAt_ = refreshAt;
      present(nextRefresh_++, refreshAt);
    }
  }
  scheduleNextEvent();
}

void Machine::scheduleNextEvent() {
  const Picoseconds keyAt = nextKey_ < config_.keys.size() ? config_.keys[nextKey_].at : kNever;
  nextEvent_ = std::min(keyAt, refreshStart(nextRefresh_));
}

void Machine::present(uint64_t number, Picoseconds at) {
  const bool graphics = vga_.mode() == VideoMode::Graphics320;
  Frame frame{number, at, vga_.mode(),
              std::span<const uint8_t, kVideoBytes>(
                  graphics ? memory_.video() : kBlankPixels.data(), kVideoBytes),
              std::span<const uint8_t, 768>(graphics ? vga_.dac().data() : kBlankDac.data(), 768)};
  ++refreshesShown_;
  if (observer_ != nullptr) {
    const uint32_t crc =
        crcOf(frame.dac.data(), frame.dac.size(), crcOf(frame.pixels.data(), frame.pixels.size()));
    Event event{.op = "Refresh"};
    event.with("n", static_cast<int64_t>(number)).withHex("crc32", crc);
    observer_->onEvent(at / kPsPerMicrosecond, event);
  }
  if (display_ != nullptr) display_->refresh(frame);
}

void Machine::emit(Event event) {
  if (observer_ == nullptr) return;
  if (event.phase) {
    event.withHex("display_crc32", crcOf(memory_.video(), kVideoBytes))
        .withHex("dac_crc32", crcOf(vga_.dac().data(), vga_.dac().size()));
  }
  observer_->onEvent(now_ / kPsPerMicrosecond, event);
}

void Machine::writeConsole(std::string_view text) {
  console_.append(text);
  if (config_.echoConsole) std::fwrite(text.data(), 1, text.size(), stdout);
}

void Machine::exitProgram(int code) {
  Event event{.op = "Exit"};
  emit(event.with("code", code));
  throw ProgramExit{code};
}

Machine& currentMachine() {
  return *gCurrent;
}

ScopedMachine::ScopedMachine(Machine& machine) : previous_(gCurrent) {
  gCurrent = &machine;
}

ScopedMachine::~ScopedMachine() {
  gCurrent = previous_;
}

}  // namespace pc
