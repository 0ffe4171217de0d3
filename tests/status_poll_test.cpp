// A wait on the status port, answered at once, against the same wait read by read: the clock at
// every event, every refresh and every drawing call come out the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/crc32.h"
#include "pc/hardware.h"
#include "pc/machine.h"
#include "run_program.h"
#include "sequence/intro.h"
#include "video/adapter.h"

namespace {

// Everything a machine shows of a run, each line with the clock in picoseconds when it happened.
class Witness final : public pc::Observer, public pc::DisplayEnd {
 public:
  explicit Witness(pc::Machine& machine) : machine_(machine) {
    machine.setObserver(this);
    machine.setDisplayEnd(this);
  }
  [[nodiscard]] bool wantsDetail() const override { return true; }
  void onEvent(uint64_t timeUs, const pc::Event& event) override {
    std::string line = clock() + " " + std::to_string(timeUs) + " " + std::string(event.op);
    for (uint8_t i = 0; i < event.fieldCount; ++i) {
      line += " " + std::string(event.fields[i].key) + "=" + std::to_string(event.fields[i].value);
    }
    seen.push_back(line);
  }
  void refresh(const pc::Frame& frame) override {
    seen.push_back(clock() + " frame " + std::to_string(frame.number) + " at " +
                   std::to_string(frame.time) + " " +
                   std::to_string(pc::crc32(frame.dac, pc::crc32(frame.pixels))));
  }

  std::vector<std::string> seen;

 private:
  [[nodiscard]] std::string clock() const { return std::to_string(machine_.now()); }
  pc::Machine& machine_;
};

// Nothing when both saw the same; else the first place where they part.
std::string firstDifference(const std::vector<std::string>& readByRead,
                            const std::vector<std::string>& answered) {
  const auto [r, a] =
      std::mismatch(readByRead.begin(), readByRead.end(), answered.begin(), answered.end());
  if (r == readByRead.end() && a == answered.end()) return "";
  return "entry " + std::to_string(r - readByRead.begin()) + ": read by read " +
         (r == readByRead.end() ? "(none)" : *r) + ", answered " +
         (a == answered.end() ? "(none)" : *a);
}

pc::MachineConfig configFor(const pc::SpeedProfile& speed, bool answer) {
  pc::MachineConfig config;
  config.echoConsole = false;
  config.speed = speed;
  config.answerStatusPolls = answer;
  return config;
}

struct ShowCase {
  const char* speed;
  uint8_t reveal;
  uint8_t closing;
  uint64_t keyMs;
  pc::Scanout scanout;
};

// The reveals that wait for the retrace (kinds 1, 2, 7 and 9), the title's and the fades' waits,
// on every speed and both scanouts, a key during the pan and one during the title.
constexpr ShowCase kShows[] = {
    {"486", 1, 1, 5'000, pc::Scanout::Refresh},     {"386", 2, 3, 6'000, pc::Scanout::Refresh},
    {"pentium", 7, 5, 4'000, pc::Scanout::Refresh}, {"486", 9, 2, 5'000, pc::Scanout::Beam},
    {"386", 9, 4, 400, pc::Scanout::Refresh},       {"pentium", 1, 3, 3'000, pc::Scanout::Beam},
};

std::vector<std::string> playShow(const ShowCase& c, bool answer) {
  pc::MachineConfig config = configFor(*pc::findSpeedProfile(c.speed), answer);
  config.seed = 1;
  config.scanout = c.scanout;
  config.keys.push_back({c.keyMs * pc::kPsPerMillisecond, *pc::findNamedKey("space")});
  pc::Machine machine(std::move(config));
  Witness witness(machine);
  const int code = machine.run([&c] { uvra::RunIntro({c.reveal, c.closing}); });
  witness.seen.push_back("exit " + std::to_string(code) + " at " + std::to_string(machine.now()));
  return witness.seen;
}

TEST(StatusPollTest, TheShowIsTheSameWhetherWaitsAreAnsweredOrReadByRead) {
  const testing_run::WorkingFolder inBuild(UVRA_BUILD_DIR);  // where the store lies
  for (const ShowCase& c : kShows) {
    SCOPED_TRACE(testing::Message() << c.speed << ", reveal " << int{c.reveal} << ", closing "
                                    << int{c.closing} << ", key at " << c.keyMs << " ms"
                                    << (c.scanout == pc::Scanout::Beam ? ", beam" : ""));
    const std::vector<std::string> readByRead = playShow(c, false);
    const std::vector<std::string> answered = playShow(c, true);
    ASSERT_GT(readByRead.size(), 1'000u);
    const std::string difference = firstDifference(readByRead, answered);
    EXPECT_TRUE(difference.empty()) << difference;
  }
}

// Starting points of a wait around the edges of the retrace, picoseconds into refresh 10.
TEST(StatusPollTest, WaitRetraceEndsAtTheSameClockFromAnyPointOfARefresh) {
  for (const pc::SpeedProfile& speed : pc::speedProfiles()) {
    const pc::Picoseconds port = speed.portAccessPs;
    const pc::Picoseconds length = pc::refreshStart(11) - pc::refreshStart(10);
    const pc::Picoseconds kStarts[] = {0,
                                       1,
                                       pc::kRetraceLengthPs - port - 1,
                                       pc::kRetraceLengthPs - port,
                                       pc::kRetraceLengthPs - 1,
                                       pc::kRetraceLengthPs,
                                       pc::kRetraceLengthPs + 1,
                                       length / 2 + 3,
                                       length - port - 1,
                                       length - port,
                                       length - 1};
    for (const pc::Picoseconds start : kStarts) {
      SCOPED_TRACE(testing::Message() << speed.name << ", " << start << " ps into a refresh");
      std::vector<std::string> seen[2];
      for (const bool answer : {false, true}) {
        pc::Machine machine(configFor(speed, answer));
        const pc::ScopedMachine current(machine);
        Witness witness(machine);
        machine.advance(pc::refreshStart(10) + start);
        for (int wait = 0; wait < 3; ++wait) {
          uvra::WaitRetrace();
          witness.seen.push_back("returned at " + std::to_string(machine.now()));
        }
        seen[answer ? 1 : 0] = witness.seen;
      }
      const std::string difference = firstDifference(seen[0], seen[1]);
      EXPECT_TRUE(difference.empty()) << difference;
    }
  }
}

// Reads of the status port with anything between them are single reads, one access each.
TEST(StatusPollTest, ReadsWithSomethingBetweenCostOneAccessEach) {
  pc::Machine machine(configFor(pc::defaultSpeedProfile(), true));
  const pc::ScopedMachine current(machine);
  const pc::Picoseconds port = machine.config().speed.portAccessPs;
  machine.advance(pc::kRetraceLengthPs + 10 * port);  // well away from a change
  for (int i = 0; i < 5; ++i) {
    const pc::Picoseconds before = machine.now();
    (void)hw::PortIn(pc::kInputStatus1Port);
    EXPECT_EQ(machine.now() - before, port);
    (void)hw::Segment(pc::kVideoSegment);  // the program touching memory between the reads
  }
  (void)hw::PortIn(pc::kInputStatus1Port);
  hw::PortOut(pc::kDacWriteIndexPort, 0);
  const pc::Picoseconds before = machine.now();
  (void)hw::PortIn(pc::kInputStatus1Port);
  EXPECT_EQ(machine.now() - before, port);
}

}  // namespace
