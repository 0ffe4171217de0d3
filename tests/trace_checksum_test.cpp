// Every checksum the trace carries is of the display and the DAC as they stand when it is told,
// though video memory's is taken afresh only once something may have written it: each reveal and
// each closing, on both scanouts, checked against a checksum taken then from the bytes themselves.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/native/command_line.h"
#include "host/shared/show_parts.h"
#include "pc/crc32.h"
#include "pc/machine.h"
#include "run_program.h"
#include "sequence/intro.h"

namespace {

class ChecksumCheck final : public pc::Observer {
 public:
  explicit ChecksumCheck(pc::Machine& machine) : machine_(machine) {}
  void onEvent(uint64_t timeUs, const pc::Event& event) override {
    const std::span<const uint8_t> video(std::as_const(machine_.memory()).video(), pc::kVideoBytes);
    const std::span<const uint8_t> dac(machine_.vga().dac());
    if (event.phase) {
      ++checked;
      EXPECT_EQ(event.field("display_crc32"), pc::crc32(video))
          << event.op << " at " << timeUs << " us";
      EXPECT_EQ(event.field("dac_crc32"), pc::crc32(dac)) << event.op << " at " << timeUs << " us";
    } else if (event.op == "Refresh" && machine_.vga().mode() == pc::VideoMode::Graphics320) {
      // In the refresh scanout the picture handed over is video memory and the DAC as they
      // stand; the beam scanout's is drawn row by row, and only its phases are checked here.
      if (machine_.config().scanout != pc::Scanout::Refresh) return;
      ++checked;
      EXPECT_EQ(event.field("crc32"), pc::crc32(dac, pc::crc32(video)))
          << "refresh " << event.field("n");
    }
  }

  int checked = 0;

 private:
  pc::Machine& machine_;
};

TEST(TraceChecksumTest, EachChecksumIsOfTheBytesAsTheyStandWhenTold) {
  // Every reveal and every closing, a key a few seconds into the pan, on both scanouts.
  std::vector<std::vector<std::string>> runs;
  for (int kind = 1; kind <= 11; ++kind) {
    runs.push_back({"--reveal", std::to_string(kind), "--closing", std::to_string(kind % 5 + 1),
                    "--key", "9000"});
  }
  runs.push_back({"--seed", "3", "--scanout", "beam", "--key", "9000"});
  runs.push_back({"--seed", "5", "--speed", "pentium", "--key", "300"});
  const testing_run::WorkingFolder folder(UVRA_BUILD_DIR);
  for (const std::vector<std::string>& arguments : runs) {
    std::string shown;
    std::vector<const char*> argv{"uvra", "--headless"};
    for (const std::string& a : arguments) {
      argv.push_back(a.c_str());
      shown += " " + a;
    }
    SCOPED_TRACE(shown);
    const host::ParsedCommandLine parsed =
        host::parseCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(parsed.options);
    pc::MachineConfig config =
        host::machineConfigFor(parsed.options->show, parsed.options->headless);
    config.echoConsole = false;
    pc::Machine machine(std::move(config));
    ChecksumCheck check(machine);
    machine.setObserver(&check);
    const uvra::IntroChoices choices = host::introChoicesFor(parsed.options->show);
    EXPECT_EQ(machine.run([&choices] { uvra::RunIntro(choices); }), 0);
    EXPECT_GT(check.checked, 100);
  }
}

}  // namespace
