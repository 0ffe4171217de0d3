#include "pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "pc/beam_scanout.h"
#include "pc/crc32.h"
#include "pc/rom_font.h"

namespace pc {
Machine* current::machine = nullptr;

namespace {

constexpr Picoseconds kNever = std::numeric_limits<Picoseconds>::max();

uint32_t crcOf(const uint8_t* bytes, size_t length, uint32_t crc = 0) {
  return crc32(std::span<const uint8_t>(bytes, length), crc);
}

}  // namespace

Machine::Machine(MachineConfig config) : config_(std::move(config)), heap_(config_.heapBytes) {
  std::stable_sort(config_.keys.begin(), config_.keys.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.at < b.at; });
  installRomFont(memory_);
  if (config_.scanout == Scanout::Beam) beam_ = std::make_unique<BeamScanout>(memory_.video());
  scheduleNextEvent();
}

Machine::~Machine() = default;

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
  TransferCharge& last = lastTransfer_[touchesVideo ? 1 : 0];
  if (last.bytes != bytes) last = {bytes, uint64_t{bytes} * kPsPerMillisecond / (rate / 1000)};
  const Picoseconds duration = last.duration;
  if (touchesVideo) memory_.touchVideo();  // what was moved is there before the clock moves on
  if (beam_ != nullptr && touchesVideo) {
    beam_->transfer(*this, duration, bytes);
  } else {
    advance(duration);
  }
}

void Machine::beforeAdapterWrite() {
  if (beam_ != nullptr) beam_->beforeAdapterWrite(now_, vga_);
}

uint8_t Machine::portIn(uint16_t port) {
  const uint8_t value = vga_.readPort(port, timeInRefresh());
  const Picoseconds access = config_.speed.portAccessPs;
  if (port != kInputStatus1Port) {
    endPoll();
    advance(access);
    return value;
  }
  const bool waiting =
      config_.answerStatusPolls && access > 0 && polledAt_ == now_ && polledStatus_ == value;
  uint64_t reads = 1;
  if (waiting) {
    // The reads run at now, now + access, ...; the first to find the status changed is the one
    // the wait ends on, and every read before it costs one access.
    Picoseconds change = inputStatus1ChangesAfter(now_);
    for (;;) {
      reads = (change - now_ + access - 1) / access;
      if (inputStatus1At(now_ + reads * access) != value) break;
      change = inputStatus1ChangesAfter(now_ + reads * access);  // a change too short to see
    }
  }
  // With an access shorter than the retrace, as on every profile, the only refresh that starts
  // before the last of these reads ends is the one the status changes at, handled at the end of
  // that read as read by read. Any other event on the way (a refresh's row 0 taken, a scripted
  // key) happens at the end of the read it falls in, as read by read, so a display end handed a
  // refresh sees the same clock.
  Picoseconds left = access * reads;
  while (nextEvent_ > now_ && nextEvent_ - now_ < left) {
    const Picoseconds upTo = (nextEvent_ - now_ + access - 1) / access * access;
    advance(upTo);
    left -= upTo;
  }
  advance(left);
  polledAt_ = now_;
  polledStatus_ = value;
  return value;
}

void Machine::portOut(uint16_t port, uint8_t value) {
  endPoll();
  beforeAdapterWrite();
  vga_.writePort(port, value);
  advance(config_.speed.portAccessPs);
}

void Machine::portOutRun(std::span<const PortWrite> writes) {
  if (beam_ != nullptr) {
    // The beam takes its rows as the clock passes them, each with the DAC as it stands then.
    for (const PortWrite& write : writes) portOut(write.port, write.value);
    return;
  }
  endPoll();
  const Picoseconds access = config_.speed.portAccessPs;
  while (!writes.empty()) {
    // The writes that end before the next event: nothing but the adapter sees them until then.
    size_t quiet = writes.size();
    if (nextEvent_ <= now_) {
      quiet = 0;
    } else if (access > 0) {
      quiet = static_cast<size_t>(std::min<Picoseconds>(quiet, (nextEvent_ - now_ - 1) / access));
    }
    vga_.writePorts(writes.first(quiet));
    now_ += access * quiet;
    writes = writes.subspan(quiet);
    if (writes.empty()) break;
    // The write at whose end the event falls, served there as portOut serves it.
    vga_.writePort(writes.front().port, writes.front().value);
    writes = writes.subspan(1);
    advance(access);
  }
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

void Machine::scheduleKey(const ScriptedKey& key) {
  const auto later = std::upper_bound(
      config_.keys.begin() + static_cast<std::ptrdiff_t>(nextKey_), config_.keys.end(), key.at,
      [](Picoseconds at, const ScriptedKey& k) { return at < k.at; });
  config_.keys.insert(later, key);
  scheduleNextEvent();
}

void Machine::serviceEvents() {
  for (;;) {
    const Picoseconds keyAt = nextKey_ < config_.keys.size() ? config_.keys[nextKey_].at : kNever;
    const Picoseconds retraceAt = refreshStart(nextRefresh_);
    const Picoseconds takeAt = toTake_ ? rowMoment(refreshStart(*toTake_), 0) : kNever;
    const Picoseconds first = std::min({keyAt, retraceAt, takeAt});
    if (first > now_) break;
    if (keyAt == first) {
      pressKey(config_.keys[nextKey_++].key);
    } else if (takeAt == first) {
      const uint64_t number = *toTake_;
      toTake_.reset();
      present(number, refreshStart(number));
    } else {
      refreshStartedAt_ = retraceAt;
      const uint64_t number = nextRefresh_++;
      if (beam_ != nullptr) {
        present(number, retraceAt);
      } else {
        toTake_ = number;  // its picture is taken as the beam starts row 0
      }
    }
  }
  scheduleNextEvent();
}

void Machine::scheduleNextEvent() {
  const Picoseconds keyAt = nextKey_ < config_.keys.size() ? config_.keys[nextKey_].at : kNever;
  const Picoseconds takeAt = toTake_ ? rowMoment(refreshStart(*toTake_), 0) : kNever;
  nextEvent_ = std::min({keyAt, refreshStart(nextRefresh_), takeAt});
}

void Machine::present(uint64_t number, Picoseconds at) {
  if (beam_ != nullptr) {
    // The refresh that ends here has been drawn: it is handed over whole, and the next begins.
    beam_->takeRowsUpTo(at, vga_);
    handOver(beam_->frame(vga_.mode()));
    beam_->begin(number, at);
    return;
  }
  // The beam starts row 0: the video memory and the DAC as they stand now are what it draws, so
  // a palette written in the blanking after the retrace shows whole in this refresh.
  const bool graphics = vga_.mode() == VideoMode::Graphics320;
  handOver(
      Frame{number, at, vga_.mode(),
            std::span<const uint8_t, kVideoBytes>(
                graphics ? shownMemory().video() : kBlankPixels.data(), kVideoBytes),
            std::span<const uint8_t, 768>(graphics ? vga_.dac().data() : kBlankDac.data(), 768)});
}

void Machine::handOver(const Frame& frame) {
  ++refreshesShown_;
  Frame given = frame;
  if (checksums_ || (display_ != nullptr && display_->wantsCrc(frame.number))) {
    // The picture as the display got it: the pixels, then each DAC they were drawn with.
    uint32_t crc = screenCrc(frame.pixels.data());
    if (frame.rowDacs.empty()) {
      crc = withDac(crc, frame.dac);
    } else {
      for (const DacRegisters& dac : frame.rowDacs) crc = crcOf(dac.data(), dac.size(), crc);
    }
    given.crc = crc;
  }
  if (checksums_) {
    Event event{.op = "Refresh"};
    event.with("n", static_cast<int64_t>(frame.number)).withHex("crc32", *given.crc);
    // At the refresh's own moment, its retrace, in both scanouts: the line comes once the picture
    // is known, after what the program did in the refresh before it was taken.
    observer_->onEvent(frame.time / kPsPerMicrosecond, event);
  }
  if (display_ != nullptr) display_->refresh(given);
}

uint32_t Machine::screenCrc(const uint8_t* pixels) {
  if (pixels != shownMemory().video()) return crcOf(pixels, kVideoBytes);
  if (videoCrcTouches_ != memory_.videoTouches()) {
    videoCrc_ = crcOf(pixels, kVideoBytes);
    videoCrcTouches_ = memory_.videoTouches();
  }
  return videoCrc_;
}

uint32_t Machine::dacCrc() {
  if (dacCrcStores_ != vga_.dacStores()) {
    dacCrc_ = crcOf(vga_.dac().data(), vga_.dac().size());
    dacCrcStores_ = vga_.dacStores();
  }
  return dacCrc_;
}

uint32_t Machine::withDac(uint32_t screen, std::span<const uint8_t, 768> dac) {
  if (dac.data() != vga_.dac().data()) return crcOf(dac.data(), dac.size(), screen);
  if (refreshCrcStores_ != vga_.dacStores() || refreshCrcScreen_ != screen) {
    refreshCrc_ = crcOf(dac.data(), dac.size(), screen);
    refreshCrcScreen_ = screen;
    refreshCrcStores_ = vga_.dacStores();
  }
  return refreshCrc_;
}

void Machine::emit(Event event) {
  if (observer_ == nullptr) return;
  if (event.phase && checksums_) {
    event.withHex("display_crc32", screenCrc(shownMemory().video())).withHex("dac_crc32", dacCrc());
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

ScopedMachine::ScopedMachine(Machine& machine) : previous_(current::machine) {
  current::machine = &machine;
}

ScopedMachine::~ScopedMachine() {
  current::machine = previous_;
}

}  // namespace pc
