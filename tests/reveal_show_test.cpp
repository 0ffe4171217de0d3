// The show with each reveal kind, run through its command line and read back from its trace.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/native/command_line.h"
#include "host/native/show.h"
#include "host/shared/show_parts.h"
#include "pc/machine.h"
#include "run_program.h"
#include "screen_fixture.h"
#include "sequence/intro.h"
#include "trace_reader.h"
#include "video/screens.h"

namespace {

namespace fs = std::filesystem;
using testing_pc::BytesOf;
using testing_pc::OffsetOf;
using testing_pc::Pixels;

using TraceEntry = testing_trace::TraceLine;
using testing_trace::readTrace;

using testing_run::WorkingFolder;

uint32_t Crc(const uint8_t* bytes, size_t length, uint32_t crc = 0) {
  return static_cast<uint32_t>(crc32(crc, bytes, static_cast<uInt>(length)));
}

// The same show played on a machine of the test's own, up to the end of the reveal: what the
// display held before it, the first picture it brought, and when it began and ended.
struct RevealSeen {
  Pixels before;
  pc::DacRegisters dac{};
  Pixels picture;
  uint64_t startUs = 0;
  uint64_t endUs = 0;
};

class RevealReference final : public pc::Observer {
 public:
  explicit RevealReference(pc::Machine& machine) : machine_(machine) {}
  [[nodiscard]] bool wantsDetail() const override { return true; }
  void onEvent(uint64_t timeUs, const pc::Event& event) override {
    if (event.op != "Reveal") return;
    if (!event.phase) {
      seen.startUs = timeUs;
      seen.before = BytesOf(uvra::DisplayScreen);
      seen.dac = machine_.vga().dac();
      return;
    }
    seen.endUs = timeUs;
    seen.picture = BytesOf(uvra::ScreenTable.handle[2]);
    throw pc::ProgramExit{0};  // the rest of the show is not needed
  }

  RevealSeen seen;

 private:
  pc::Machine& machine_;
};

RevealSeen PlayUpToTheRevealsEnd(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"uvra"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  const host::ParsedCommandLine parsed =
      host::parseCommandLine(static_cast<int>(argv.size()), argv.data());
  pc::MachineConfig config = host::machineConfigFor(parsed.options->show, parsed.options->headless);
  const uvra::IntroChoices choices = host::introChoicesFor(parsed.options->show);
  config.echoConsole = false;
  pc::Machine machine(std::move(config));
  RevealReference reference(machine);
  machine.setObserver(&reference);
  const WorkingFolder folder(UVRA_BUILD_DIR);
  (void)machine.run([&choices] { uvra::RunIntro(choices); });
  return reference.seen;
}

struct ShowCase {
  int kind;
  int lastColumn;  // the kind leaves columns 0 to lastColumn of rows 0 to lastRow as the picture
  int lastRow;
};

constexpr ShowCase kShows[] = {{1, 319, 199}, {2, 319, 199},  {3, 319, 199}, {4, 319, 199},
                               {5, 319, 199}, {6, 319, 199},  {7, 319, 199}, {8, 319, 199},
                               {9, 319, 198}, {10, 319, 199}, {11, 318, 198}};

// A reveal lasts at least this many refreshes at the default speed.
constexpr size_t kManyRefreshes = 20;

TEST(RevealShowTest, EachKindBringsTheFirstPictureOverManyRefreshes) {
  const testing_run::ScratchFolder folder;
  for (const ShowCase& c : kShows) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    const fs::path tracePath = folder / ("reveal" + std::to_string(c.kind) + ".jsonl");
    const std::vector<std::string> arguments{"--headless", "--reveal", std::to_string(c.kind),
                                             "--key", "15000"};
    std::vector<std::string> withTrace = arguments;
    withTrace.insert(withTrace.end(), {"--trace", tracePath.string()});
    const auto run = testing_run::runUvra(withTrace, UVRA_BUILD_DIR);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    const std::vector<TraceEntry> trace = readTrace(tracePath);
    const TraceEntry* reveal = nullptr;
    for (const TraceEntry& entry : trace) {
      if (entry.op == "Reveal") reveal = &entry;
    }
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->number("kind"), c.kind);

    // What the display must hold at the end: the picture where the kind writes, elsewhere what
    // the display held before.
    const RevealSeen seen = PlayUpToTheRevealsEnd(arguments);
    ASSERT_EQ(seen.endUs, reveal->t) << "the show played here differs from the executable's";
    Pixels expected = seen.before;
    for (int y = 0; y <= c.lastRow; ++y) {
      for (int x = 0; x <= c.lastColumn; ++x)
        expected[OffsetOf(x, y)] = seen.picture[OffsetOf(x, y)];
    }
    const uint32_t endCrc = Crc(expected.data(), expected.size());
    EXPECT_EQ(reveal->hex("display_crc32"), endCrc);

    // A refresh's checksum covers the pixels and then the DAC.
    const uint32_t startShown =
        Crc(seen.dac.data(), seen.dac.size(), Crc(seen.before.data(), seen.before.size()));
    const uint32_t endShown = Crc(seen.dac.data(), seen.dac.size(), endCrc);
    std::vector<uint32_t> shown;
    for (const TraceEntry& entry : trace) {
      if (entry.op == "Refresh" && entry.t > seen.startUs && entry.t <= seen.endUs) {
        shown.push_back(*entry.hex("crc32"));
      }
    }
    EXPECT_GE(shown.size(), kManyRefreshes);
    if (startShown == endShown) {
      // The picture is what the display held already: nothing may change on the way.
      EXPECT_EQ(std::set<uint32_t>(shown.begin(), shown.end()), std::set<uint32_t>{endShown});
      continue;
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.front(), endShown) << "the picture appeared at once";
    const auto between = std::count_if(shown.begin(), shown.end(), [&](uint32_t crc) {
      return crc != startShown && crc != endShown;
    });
    EXPECT_GT(between, 0) << "no refresh showed the picture on its way";
  }
}

// The kinds the intro draws, seen in its trace.
class KindsSeen final : public pc::Observer {
 public:
  void onEvent(uint64_t /*timeUs*/, const pc::Event& event) override {
    if (!event.phase) return;
    if (event.op == "Reveal") reveal = event.fields[0].value;
    if (event.op == "CloseScreen") {
      closing = event.fields[0].value;
      throw pc::ProgramExit{0};
    }
  }
  int64_t reveal = 0;
  int64_t closing = 0;
};

TEST(RevealShowTest, AKindAskedForReplacesTheDrawnOneAndTheDrawsAfterItStayTheSame) {
  const WorkingFolder folder(UVRA_BUILD_DIR);
  const auto play = [](const uvra::IntroChoices& choices) {
    pc::MachineConfig config;
    config.seed = 7;
    config.echoConsole = false;
    config.keys.push_back({2'000 * pc::kPsPerMillisecond, *pc::findNamedKey("space")});
    pc::Machine machine(std::move(config));
    KindsSeen seen;
    machine.setObserver(&seen);
    (void)machine.run([&choices] { uvra::RunIntro(choices); });
    return std::array<int64_t, 2>{seen.reveal, seen.closing};
  };
  using Kinds = std::array<int64_t, 2>;  // the reveal, the closing
  const auto [drawnReveal, drawnClosing] = play({});
  ASSERT_GE(drawnReveal, 1);
  const uint8_t otherReveal = drawnReveal == 4 ? 5 : 4;
  const uint8_t otherClosing = drawnClosing == 2 ? 3 : 2;
  EXPECT_EQ(play({otherReveal, std::nullopt}), (Kinds{otherReveal, drawnClosing}));
  EXPECT_EQ(play({std::nullopt, otherClosing}), (Kinds{drawnReveal, otherClosing}));
  EXPECT_EQ(play({otherReveal, otherClosing}), (Kinds{otherReveal, otherClosing}));
}

}  // namespace
