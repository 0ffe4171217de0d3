// The show left running, and a keyboard leaned on: an hour of panning holds its heap and its
// memory and writes its trace at a steady rate; hundreds of keys during the title card fill the
// keyboard buffer with the first fifteen and end the pan after its first frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc_fixture.h"
#include "picture/store_format.h"
#include "run_program.h"
#include "scratch.h"
#include "sequence/intro.h"
#include "store_fields.h"
#include "video/screens.h"

namespace {

namespace fs = std::filesystem;
using testing_run::readLines;
using testing_run::runUvra;
using testing_run::ScratchFolder;

constexpr uint64_t kMinuteMs = 60'000;
constexpr uint64_t kHourMs = 60 * kMinuteMs;

// Unobserved, so that no refresh is checksummed: the heap is all that is looked at.
TEST(LongRunTest, AnHourOfPanningTakesNoHeapBeyondWhatTheLoadingTook) {
  const testing_run::WorkingFolder inBuild(UVRA_BUILD_DIR);  // where the store lies
  pc::MachineConfig config;
  config.echoConsole = false;
  config.keys.push_back({kHourMs * pc::kPsPerMillisecond, *pc::findNamedKey("space")});
  pc::Machine machine(config);
  ASSERT_EQ(machine.run([] { uvra::RunIntro(); }), 0) << machine.console();
  const std::vector<uint8_t> store = scratch::readBytes(uvra::kStoreFileName);
  const auto packedSize = [&](uint32_t offset) {
    return testing_store::wordAt(store, testing_store::fieldsOf(store, offset).packedSize);
  };
  const uint32_t larger =
      std::max(packedSize(uvra::kFirstRecordOffset), packedSize(uvra::kSecondRecordOffset));
  EXPECT_EQ(machine.heap().peak(), 3u * uvra::kScreenBytes + larger);
  EXPECT_EQ(machine.heap().inUse(), 3u * uvra::kScreenBytes);
  EXPECT_GE(machine.refreshesShown(), 3'600u * 70);
  EXPECT_EQ(machine.files().openCount(), 0);
}

// What a trace holds: its bytes, its lines, and how many of them are AllocateScreens.
struct TraceTally {
  size_t bytes = 0;
  size_t lines = 0;
  int allocations = 0;
};

TraceTally tallyTrace(const fs::path& file) {
  TraceTally tally;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    tally.bytes += line.size() + 1;
    ++tally.lines;
    if (line.find(R"("op":"AllocateScreens")") != std::string::npos) ++tally.allocations;
  }
  return tally;
}

// AddressSanitizer keeps freed blocks in quarantine, up to 256 MiB, so that a sanitized show's
// memory grows with every trace line formatted and freed; without the quarantine it is what the
// show itself holds. A build without the sanitizer reads no such setting.
std::vector<std::string> withoutQuarantine() {
  const char* options = std::getenv("ASAN_OPTIONS");
  std::string setting = "ASAN_OPTIONS=";
  if (options != nullptr && *options != '\0') setting += std::string(options) + ":";
  return {setting + "quarantine_size_mb=0:thread_local_quarantine_size_kb=0"};
}

TEST(LongRunTest, AnHourOfTracedPanningHoldsItsMemoryAndWritesItsTraceAtASteadyRate) {
  ScratchFolder folder;
  testing_run::copyStoreInto(folder.path());
  struct Run {
    uint64_t ms;
    const char* trace;
    testing_run::Outcome outcome;
    TraceTally tally;
  };
  Run runs[] = {{10 * kMinuteMs, "ten-minutes.jsonl", {}, {}}, {kHourMs, "hour.jsonl", {}, {}}};
  for (Run& run : runs) {
    SCOPED_TRACE(run.trace);
    run.outcome = runUvra(
        {"--headless", "--seed", "1", "--key", std::to_string(run.ms), "--trace", run.trace},
        folder.path(), withoutQuarantine());
    EXPECT_EQ(run.outcome.exitCode, 0);
    EXPECT_EQ(run.outcome.out, "");
    EXPECT_EQ(run.outcome.err, "");
    run.tally = tallyTrace(folder / run.trace);
    EXPECT_EQ(run.tally.allocations, 1);
  }
  const Run& ten = runs[0];
  const Run& hour = runs[1];
  ASSERT_GT(ten.outcome.peakResidentKb, 0);
  EXPECT_LE(hour.outcome.peakResidentKb, ten.outcome.peakResidentKb + 1'024)
      << "an hour took " << hour.outcome.peakResidentKb << " KiB, ten minutes "
      << ten.outcome.peakResidentKb;
  // The same lines each virtual second, a refresh's and a pan frame's, and nearly the same
  // bytes: the lines' times and refresh numbers each take a digit more on the way.
  const auto perSecond = [](size_t count, uint64_t ms) {
    return static_cast<double>(count) * 1'000 / static_cast<double>(ms);
  };
  EXPECT_NEAR(perSecond(hour.tally.lines, hour.ms) / perSecond(ten.tally.lines, ten.ms), 1.0, 0.01);
  EXPECT_NEAR(perSecond(hour.tally.bytes, hour.ms) / perSecond(ten.tally.bytes, ten.ms), 1.0, 0.03);
}

// Keys a, b, c, ... one a millisecond from 100 ms on, all while the title card fades in.
constexpr int kFloodKeys = 300;
constexpr uint64_t kFloodFromMs = 100;

char floodKey(int i) {
  return static_cast<char>('a' + i % 26);
}

pc::MachineConfig floodedConfig() {
  pc::MachineConfig config;
  config.echoConsole = false;
  for (int i = 0; i < kFloodKeys; ++i) {
    config.keys.push_back({(kFloodFromMs + i) * pc::kPsPerMillisecond,
                           *pc::findNamedKey(std::string(1, floodKey(i)))});
  }
  return config;
}

class KeyFloodTest : public testing_pc::PcTest {
 protected:
  KeyFloodTest() : PcTest(floodedConfig()) {}
};

TEST_F(KeyFloodTest, TheBufferKeepsTheFirstFifteenAndThePanEndsAfterItsFirstFrame) {
  {
    const testing_run::WorkingFolder inBuild(UVRA_BUILD_DIR);  // where the store lies
    ASSERT_EQ(machine_.run([] { uvra::RunIntro(); }), 0) << machine_.console();
  }
  const auto titleCard = std::find_if(observer_.events.begin(), observer_.events.end(),
                                      [](const auto& e) { return e.op == "ShowTitleCard"; });
  ASSERT_NE(titleCard, observer_.events.end());
  EXPECT_GT(titleCard->timeUs, (kFloodFromMs + kFloodKeys) * 1'000) << "the flood outlasts it";
  EXPECT_EQ(observer_.count("PanFrame"), 1);
  std::vector<int> read;
  for (const auto& e : observer_.events) {
    if (e.op == "ReadKey") read.push_back(static_cast<int>(e.event.field("code")));
  }
  EXPECT_EQ(read, std::vector<int>{'a'});
  // The other fourteen of the first fifteen stay in the buffer; the rest were dropped.
  std::string left;
  while (!machine_.keyboard().empty())
    left += static_cast<char>(machine_.keyboard().take().character);
  EXPECT_EQ(left, "bcdefghijklmno");
}

TEST(KeyFloodShowTest, HundredsOfKeysOnTheCommandLineEndThePanAfterItsFirstFrame) {
  ScratchFolder folder;
  testing_run::copyStoreInto(folder.path());
  std::vector<std::string> arguments = {"--headless", "--trace", "t.jsonl"};
  for (int i = 0; i < kFloodKeys; ++i) {
    arguments.insert(arguments.end(),
                     {"--key", std::to_string(kFloodFromMs + i) + ":" + floodKey(i)});
  }
  const auto run = runUvra(arguments, folder.path());
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> pan;
  for (const std::string& line : readLines(folder / "t.jsonl")) {
    for (const char* op : {R"("op":"PanFrame")", R"("op":"ReadKey")", R"("op":"Exit")"}) {
      if (line.find(op) != std::string::npos) pan.push_back(line.substr(line.find(op)));
    }
  }
  ASSERT_EQ(pan.size(), 3u);
  EXPECT_EQ(pan[0].rfind(R"("op":"PanFrame","offset":1,)", 0), 0u) << pan[0];
  EXPECT_EQ(pan[1], R"("op":"ReadKey","code":97})");
  EXPECT_EQ(pan[2], R"("op":"Exit","code":0})");
}

}  // namespace
