// A run of OUTs made by the machine at once against the same OUTs one by one: the DAC that every
// refresh is drawn with, the clock at which each is handed over, and the adapter after the run
// come out the same, whether an event falls inside the run, at its edges, or the beam draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/crc32.h"
#include "pc/machine.h"

namespace {

// What a display end sees of each refresh: when, which, and with which DAC on every row.
class FrameLog final : public pc::DisplayEnd {
 public:
  explicit FrameLog(pc::Machine& machine, std::optional<uint64_t> endAt = std::nullopt)
      : machine_(machine), endAt_(endAt) {
    machine.setDisplayEnd(this);
  }
  void refresh(const pc::Frame& frame) override {
    uint32_t dacs = 0;
    for (uint32_t y = 0; y < pc::kVideoHeight; ++y) dacs = pc::crc32(frame.dacOfRow(y), dacs);
    seen.push_back(std::to_string(machine_.now()) + " refresh " + std::to_string(frame.number) +
                   " at " + std::to_string(frame.time) + " dacs " + std::to_string(dacs));
    if (endAt_ == frame.number) machine_.exitProgram(3);
  }

  std::vector<std::string> seen;

 private:
  pc::Machine& machine_;
  std::optional<uint64_t> endAt_;
};

// A palette as SetPalette writes it, each entry's index then its components, with a read index
// set on the way (a port the DAC's write side ignores).
std::vector<pc::PortWrite> paletteWrites() {
  std::vector<pc::PortWrite> writes;
  for (int k = 0; k < 256; ++k) {
    writes.push_back({pc::kDacWriteIndexPort, static_cast<uint8_t>(k)});
    for (int c = 0; c < 3; ++c) {
      writes.push_back({pc::kDacDataPort, static_cast<uint8_t>((k * 3 + c) * 37 + 5)});
    }
    if (k == 100) writes.push_back({pc::kDacReadIndexPort, 7});
  }
  return writes;
}

struct Case {
  const char* name;
  pc::Scanout scanout;
  // Where the run starts: this many port accesses before the refresh's row 0 is taken (the
  // retrace in the beam scanout), plus extra picoseconds.
  int64_t accessesBefore;
  int64_t extraPs;
  std::optional<uint64_t> endAtRefresh;  // the display end stops the program there
};

constexpr int64_t kWrites = 4 * 256 + 1;

const Case kCases[] = {
    {"wholly between two refreshes", pc::Scanout::Refresh, 2 * kWrites, 0, {}},
    {"a refresh's row 0 in the middle", pc::Scanout::Refresh, kWrites / 2, 0, {}},
    {"row 0 inside a write, not at its end", pc::Scanout::Refresh, kWrites / 3, 1, {}},
    {"row 0 at the end of the last write", pc::Scanout::Refresh, kWrites, 0, {}},
    {"row 0 at the end of the first write", pc::Scanout::Refresh, 1, 0, {}},
    {"row 0 at the run's start", pc::Scanout::Refresh, 0, 0, {}},
    {"the program stopped at the refresh inside", pc::Scanout::Refresh, kWrites / 2, 0, 2},
    {"the beam drawing through the run", pc::Scanout::Beam, kWrites / 2, 0, {}},
};

// The log of a machine that first moves to the case's start, makes the palette's writes there
// one by one or as a run, and then lets one more refresh pass.
std::vector<std::string> play(const Case& c, bool asRun) {
  pc::MachineConfig config;
  config.echoConsole = false;
  config.scanout = c.scanout;
  pc::Machine machine(config);
  FrameLog log(machine, c.endAtRefresh);
  const pc::Picoseconds access = machine.config().speed.portAccessPs;
  const pc::Picoseconds event =
      c.scanout == pc::Scanout::Beam ? pc::refreshStart(2) : pc::rowMoment(pc::refreshStart(2), 0);
  const auto start = static_cast<pc::Picoseconds>(
      static_cast<int64_t>(event) - c.accessesBefore * static_cast<int64_t>(access) + c.extraPs);
  const std::vector<pc::PortWrite> writes = paletteWrites();
  const int code = machine.run([&] {
    // Into the graphics mode, so that the refreshes show the DAC.
    machine.vga().setMode(pc::VideoMode::Graphics320, machine.memory());
    machine.advance(start - machine.now());
    if (asRun) {
      machine.portOutRun(writes);
    } else {
      for (const pc::PortWrite& write : writes) machine.portOut(write.port, write.value);
    }
    log.seen.push_back(std::to_string(machine.now()) + " run ends");
    machine.advance(pc::refreshStart(1));
  });
  const pc::DacRegisters& dac = machine.vga().dac();
  log.seen.push_back(std::to_string(machine.now()) + " exit " + std::to_string(code) + " dac " +
                     std::to_string(pc::crc32(dac)) + " stores " +
                     std::to_string(machine.vga().dacStores()) + " write index " +
                     std::to_string(machine.vga().readPort(pc::kDacWriteIndexPort, 0)));
  return log.seen;
}

TEST(PortRunTest, ARunOfOutsIsTheOutsOneByOne) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> oneByOne = play(c, false);
    EXPECT_EQ(play(c, true), oneByOne);
    EXPECT_GE(oneByOne.size(), 3u);  // a refresh besides the end, at the least
  }
}

}  // namespace
