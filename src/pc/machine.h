// The emulated PC: memory, VGA, keyboard, run time, and the machine clock that drives them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/bios_keys.h"
#include "pc/display_end.h"
#include "pc/display_timing.h"
#include "pc/dos_files.h"
#include "pc/event.h"
#include "pc/heap.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/random_generator.h"
#include "pc/speed_profile.h"
#include "pc/vga.h"

namespace pc {

// The time of day of the PC's clock, as DOS reports it.
struct TimeOfDay {
  uint8_t hours = 0;
  uint8_t minutes = 0;
  uint8_t seconds = 0;
  uint8_t hundredths = 0;
};

// A key pressed on the keyboard at a moment of the machine clock.
struct ScriptedKey {
  Picoseconds at = 0;
  NamedKey key;
};

struct MachineConfig {
  SpeedProfile speed = defaultSpeedProfile();
  uint32_t heapBytes = kDefaultHeapBytes;
  TimeOfDay startTime;                 // the time of day at power-on
  std::optional<uint64_t> seed;        // seeds the generator in place of the time of day
  std::vector<ScriptedKey> keys;       // pressed as the clock passes them, in time order
  bool echoConsole = true;             // also write the console's text to standard output
  Scanout scanout = Scanout::Refresh;  // how each refresh's picture is taken
  // Answer a wait on the status port at once rather than read by read (see Machine::portIn);
  // both give the same clock, refreshes and trace, which tests check by turning it off.
  bool answerStatusPolls = true;
};

// Thrown to leave the program: the run time's exit, its error stop, or an end from outside.
struct ProgramExit {
  int code;
};

class BeamScanout;

class Machine {
 public:
  explicit Machine(MachineConfig config = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  void setDisplayEnd(DisplayEnd* display) { display_ = display; }
  void setObserver(Observer* observer) {
    observer_ = observer;
    detail_ = observer != nullptr && observer->wantsDetail();
    checksums_ = observer != nullptr && observer->wantsChecksums();
  }

  // Runs a program on this machine until it exits; returns its exit code (0 if it returns).
  int run(const std::function<void()>& program);

  [[nodiscard]] Memory& memory() { return memory_; }
  [[nodiscard]] Vga& vga() { return vga_; }
  [[nodiscard]] const Vga& vga() const { return vga_; }
  [[nodiscard]] Keyboard& keyboard() { return keyboard_; }
  [[nodiscard]] Heap& heap() { return heap_; }
  [[nodiscard]] DosFiles& files() { return files_; }
  [[nodiscard]] RandomGenerator& random() { return random_; }
  [[nodiscard]] const MachineConfig& config() const { return config_; }

  // The machine clock.
  [[nodiscard]] Picoseconds now() const { return now_; }
  // Moves the clock on; every refresh and scripted key it passes happens on the way.
  void advance(Picoseconds duration) {
    now_ += duration;
    if (now_ >= nextEvent_) serviceEvents();
  }
  // Moves the clock on to the next refresh or scripted key, whichever comes first.
  void idle();
  // How far the refresh under way has run.
  [[nodiscard]] Picoseconds timeInRefresh() const { return now_ - refreshStartedAt_; }
  [[nodiscard]] TimeOfDay timeOfDay() const;

  // An IN from a port of the adapter, charged one port access. A read of the status port that
  // finds what the read just before it found, with nothing between them, is a program waiting
  // for the status to change: the status follows the clock alone, so the reads that would still
  // find the same are charged at once, one access each, and the next read finds the change.
  [[nodiscard]] uint8_t portIn(uint16_t port);
  // An OUT to a port of the adapter, charged one port access.
  void portOut(uint16_t port, uint8_t value);
  // The OUTs of writes, one after another, as a program's loop of them makes them: the same as
  // portOut of each in turn, the adapter's registers, the clock, and every refresh or key that
  // falls between two of them at the same write; only the run between two events is made at once.
  void portOutRun(std::span<const PortWrite> writes);
  // Something other than a port access happened: the next status read starts a poll afresh.
  void endPoll() { polledAt_ = kNoPoll; }

  // The costs of the speed profile.
  void chargePortAccess() { advance(config_.speed.portAccessPs); }
  void chargeTransfer(uint32_t bytes, bool touchesVideo);
  void chargeSpin(uint32_t passes) { advance(config_.speed.spinPassPs * passes); }
  // A DOS file read of bytes, at the disk's sustained rate.
  void chargeDiskRead(uint32_t bytes) { advance(bytes == 1 ? diskByteReadPs_ : diskReadPs(bytes)); }
  // The picture decoder's work for runs and the pixels it wrote.
  void chargeDecoding(uint32_t runs, uint32_t pixels) {
    advance(config_.speed.decodeRunPs * runs + config_.speed.decodePixelPs * pixels);
  }

  // The adapter's DAC or mode is about to change: in the beam scanout the rows drawn until now
  // are taken first.
  void beforeAdapterWrite();

  // Presses a key now, as the keyboard interrupt would.
  void pressKey(const NamedKey& key);
  // Adds a key to the script, pressed in time order among the keys still to come when the clock
  // next moves on (even by nothing) and has reached key.at.
  void scheduleKey(const ScriptedKey& key);

  // Whether anyone observes; checked before building an event, so tracing costs nothing unseen.
  [[nodiscard]] bool observed() const { return observer_ != nullptr; }
  [[nodiscard]] bool observedInDetail() const { return detail_; }
  void emit(Event event);

  // Text the program writes to standard output.
  void writeConsole(std::string_view text);
  [[nodiscard]] const std::string& console() const { return console_; }
  // Forgets the console's text so far, for a machine that runs one program after another.
  void clearConsole() { console_.clear(); }

  // Ends the program with code: tells the observer, then unwinds to run().
  [[noreturn]] void exitProgram(int code);

  // The run time's own state.
  struct RuntimeState {
    std::optional<uint8_t> pendingScan;  // an extended key's scan code, for the next key read
  };
  [[nodiscard]] RuntimeState& runtime() { return runtime_; }

  [[nodiscard]] uint64_t refreshesShown() const { return refreshesShown_; }

 private:
  static constexpr Picoseconds kNoPoll = ~Picoseconds{0};

  void serviceEvents();
  // The CRC-32 of a screen's 64,000 bytes for the observer. Video memory's is taken afresh only
  // once it may have been written since the last (Memory::videoTouches): a pan frame's phase
  // and the refresh that shows it, or the refreshes of a picture that stands, share one. Any
  // other screen's is taken each time.
  [[nodiscard]] uint32_t screenCrc(const uint8_t* pixels);
  // The CRC-32 of the DAC's registers, taken afresh only once they have been stored to since the
  // last (Vga::dacStores): the phases of a pan under one palette share one.
  [[nodiscard]] uint32_t dacCrc();
  // The CRC-32 of a refresh drawn with one DAC: the screen's, whose CRC is screen, followed by
  // dac. With the DAC's registers as they stand it is taken afresh only when the screen or the
  // registers have changed since the last, so the refreshes of a picture that stands share one.
  [[nodiscard]] uint32_t withDac(uint32_t screen, std::span<const uint8_t, 768> dac);
  // The memory as the machine reads it, handing out no byte to write.
  [[nodiscard]] const Memory& shownMemory() const { return memory_; }
  // Takes the picture of refresh number, which started at `at`, and hands it over: in the refresh
  // scanout as the beam starts its row 0, in the beam scanout (with the refresh just drawn) at the
  // retrace.
  void present(uint64_t number, Picoseconds at);
  void handOver(const Frame& frame);
  void scheduleNextEvent();

  [[nodiscard]] Picoseconds diskReadPs(uint32_t bytes) const {
    return uint64_t{bytes} * kPsPerSecond / config_.speed.diskBytesPerSecond;
  }

  MachineConfig config_;
  // A read of one byte, as a program reading a byte at a time makes hundreds of: its charge
  // worked out once, not divided out each time.
  Picoseconds diskByteReadPs_ = diskReadPs(1);
  // The last transfer's charge on each bus (system memory, video memory), for the next of the
  // same length: a reveal moves a 320-byte row twenty thousand times a show, and working a charge
  // out takes a 64-bit division.
  struct TransferCharge {
    uint32_t bytes = 0;
    Picoseconds duration = 0;
  };
  std::array<TransferCharge, 2> lastTransfer_{};
  Memory memory_;
  Vga vga_;
  Keyboard keyboard_;
  Heap heap_;
  DosFiles files_;
  RandomGenerator random_;
  RuntimeState runtime_;
  std::unique_ptr<BeamScanout> beam_;  // only in the beam scanout
  DisplayEnd* display_ = nullptr;
  Observer* observer_ = nullptr;
  bool detail_ = false;
  bool checksums_ = false;
  std::string console_;

  Picoseconds now_ = 0;
  Picoseconds nextEvent_ = 0;
  Picoseconds refreshStartedAt_ = 0;
  uint64_t nextRefresh_ = 1;
  // In the refresh scanout, the refresh whose retrace has begun and whose row 0 is still to come.
  std::optional<uint64_t> toTake_;
  uint64_t refreshesShown_ = 0;
  // The CRC-32 of video memory last taken, and Memory::videoTouches then.
  uint32_t videoCrc_ = 0;
  uint64_t videoCrcTouches_ = ~uint64_t{0};
  // The CRC-32 of the DAC's registers last taken, and Vga::dacStores then.
  uint32_t dacCrc_ = 0;
  uint64_t dacCrcStores_ = ~uint64_t{0};
  // The last refresh's CRC-32 taken with the DAC's registers as they stood: the screen's CRC it
  // followed, and Vga::dacStores then.
  uint32_t refreshCrc_ = 0;
  uint32_t refreshCrcScreen_ = 0;
  uint64_t refreshCrcStores_ = ~uint64_t{0};
  size_t nextKey_ = 0;
  // The last read of the status port: the clock when it ended, and what it found.
  Picoseconds polledAt_ = kNoPoll;
  uint8_t polledStatus_ = 0;
};

// The machine the program runs on; the program's procedures reach it through the run time, a
// byte read of a file at a time among them, so the way to it is inline.
namespace current {
extern Machine* machine;  // set by ScopedMachine only
}  // namespace current
[[nodiscard]] inline Machine& currentMachine() {
  return *current::machine;
}

// Makes a machine the current one for its lifetime, and the previous one current again after.
class ScopedMachine {
 public:
  explicit ScopedMachine(Machine& machine);
  ScopedMachine(const ScopedMachine&) = delete;
  ScopedMachine& operator=(const ScopedMachine&) = delete;
  ~ScopedMachine();

 private:
  Machine* previous_;
};

}  // namespace pc
