// The run time's services: keyboard, error stop, files, heap, random generator, delay.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "pc/runtime.h"
#include "pc_fixture.h"

namespace {

using RuntimeTest = testing_pc::PcTest;

// The lookup's result is dereferenced without a test, so pass only names that findNamedKey knows.
pc::NamedKey named(const char* name) {
  return *pc::findNamedKey(name);
}

TEST_F(RuntimeTest, TheKeyboardBufferKeepsFifteenKeysAndDropsTheRest) {
  // Nothing is read between the presses, so 20 keys meet a buffer that holds 15 and the last five
  // find no room.
  for (int i = 0; i < 20; ++i) machine_.pressKey(named("a"));
  EXPECT_EQ(machine_.keyboard().count(), 15);
  EXPECT_TRUE(rt::KeyPressed());
  EXPECT_EQ(machine_.keyboard().count(), 15) << "the key test takes nothing";
  // Exactly fifteen reads drain the buffer. ReadKey waits when there is no key, so the loop must
  // not ask for a sixteenth.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(rt::ReadKey(), 'a');
  EXPECT_FALSE(rt::KeyPressed());
}

TEST_F(RuntimeTest, KeysReadAsTheirCharacterAndExtendedKeysAsZeroThenTheirScanCode) {
  struct Case {
    const char* name;
    // The bytes that successive ReadKey calls return for one press: one for a character key, two
    // for an extended key, so f1 reads as 0 and then 0x3B.
    std::vector<uint8_t> reads;
  };
  const Case kCases[] = {{"space", {' '}},  {"enter", {'\r'}},   {"esc", {0x1B}},
                         {"Q", {'Q'}},      {"7", {'7'}},        {"f1", {0, 0x3B}},
                         {"up", {0, 0x48}}, {"pgdn", {0, 0x51}}, {"f12", {0, 0x86}}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    machine_.pressKey(named(c.name));
    std::vector<uint8_t> reads;
    // Reads only as many bytes as the case expects, since one read more would wait for a key. A
    // byte left over shows up in the KeyPressed check below.
    for (size_t i = 0; i < c.reads.size(); ++i) reads.push_back(rt::ReadKey());
    EXPECT_EQ(reads, c.reads);
    EXPECT_FALSE(rt::KeyPressed());
  }
}

TEST_F(RuntimeTest, ShiftCtrlAndAltAlonePutNothingInTheBuffer) {
  // The three presses pile up with no read between them, so the one check after the loop covers
  // them all.
  for (const char* name : {"shift", "ctrl", "alt"}) machine_.pressKey(named(name));
  EXPECT_FALSE(rt::KeyPressed());
}

TEST_F(RuntimeTest, TheKeyReadWaitsForAScriptedKey) {
  pc::MachineConfig config = quietConfig();
  // The key is due at 250 ms of the machine's own clock, and the buffer is empty until then, so
  // the read can only return once that clock has moved on.
  config.keys.push_back({250 * pc::kPsPerMillisecond, named("x")});
  pc::Machine machine(config);
  uint8_t code = 0;
  EXPECT_EQ(machine.run([&] { code = rt::ReadKey(); }), 0);
  EXPECT_EQ(code, 'x');
  // The read may not return before the key is due, and has to notice it within the next
  // millisecond.
  EXPECT_GE(machine.now(), 250 * pc::kPsPerMillisecond);
  EXPECT_LT(machine.now(), 251 * pc::kPsPerMillisecond);
}

TEST_F(RuntimeTest, CtrlBreakEndsTheProgramAtTheKeyReadWith255AndEmptiesTheBuffer) {
  pc::Machine machine(quietConfig());
  testing_pc::RecordingObserver observer;
  machine.setObserver(&observer);
  // This key lies in the buffer ahead of the break, so a plain read would return it at once. The
  // run has to end instead, and the key has to be gone afterwards.
  machine.pressKey(named("b"));
  machine.pressKey(named("ctrl-break"));
  bool passedTheRead = false;
  const int code = machine.run([&] {
    (void)rt::ReadKey();
    // Reached only if ReadKey returns, so the flag tells a stop inside the read from one after it.
    passedTheRead = true;
  });
  EXPECT_EQ(code, 255);
  EXPECT_FALSE(passedTheRead);
  EXPECT_EQ(machine.console(), "^C\n");
  EXPECT_TRUE(machine.keyboard().empty());
  // An assertion that ends the test, because back() on an empty list is undefined.
  ASSERT_FALSE(observer.events.empty());
  EXPECT_EQ(observer.events.back().op, "Exit");
  EXPECT_EQ(observer.events.back().event.field("code"), 255);
}

TEST_F(RuntimeTest, TheErrorStopWritesItsReportAndExitsWithTheNumber) {
  struct Case {
    uint8_t code;
    rt::CallSite site;
    const char* report;
  };
  // The report pads the error number to three decimal digits, and the segment and offset to four
  // upper-case hex digits each: 2 at 0x0A3F gives 002 and 0A3F.
  constexpr Case kCases[] = {{2, {0x0001, 0x0A3F}, "Runtime error 002 at 0001:0A3F.\n"},
                             {100, {0x0001, 0x00AB}, "Runtime error 100 at 0001:00AB.\n"},
                             {203, {0x12AB, 0xFFFF}, "Runtime error 203 at 12AB:FFFF.\n"}};
  for (const Case& c : kCases) {
    // A new machine for each case, so that its console holds that case's report alone.
    pc::Machine machine(quietConfig());
    EXPECT_EQ(machine.run([&] { rt::RunError(c.code, c.site); }), c.code);
    EXPECT_EQ(machine.console(), c.report);
  }
}

// Gives each test a folder on disk with a ten-byte file and an empty subfolder, and runs programs
// against it on machines of their own.
class RuntimeFilesTest : public RuntimeTest {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test processes running side by side out of each
    // other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("uvra-runtime-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before a test opens it.
    std::ofstream(folder_ / "ten.bin", std::ios::binary) << "0123456789";
    std::filesystem::create_directories(folder_ / "folder");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  int run(const std::function<void()>& program) {
    pc::Machine machine(quietConfig());
    return machine.run(program);
  }
  std::string path(const char* name) const { return (folder_ / name).string(); }

  std::filesystem::path folder_;
};

TEST_F(RuntimeFilesTest, FailedFileStepsStopWithTheirDosNumbers) {
  constexpr rt::CallSite site{1, 2};
  struct Case {
    const char* what;
    std::function<void()> program;
    int code;
  };
  const Case kCases[] = {
      {"a missing file", [&] { (void)rt::OpenFile(path("missing.bin"), site); }, 2},
      {"a missing folder", [&] { (void)rt::OpenFile(path("nowhere/ten.bin"), site); }, 3},
      {"a folder", [&] { (void)rt::OpenFile(path("folder"), site); }, 5},
      {"a read that comes short",
       [&] {
         // Room for the 11 bytes asked for, so that only the file, with its ten, comes short.
         uint8_t buffer[16];
         rt::ReadFile(rt::OpenFile(path("ten.bin"), site), buffer, 11, site);
       },
       100},
      {"a read behind the end",
       [&] {
         uint8_t buffer[1];
         const auto file = rt::OpenFile(path("ten.bin"), site);
         rt::SeekFile(file, 1'000'000, site);  // no failure in itself
         rt::ReadFile(file, buffer, 1, site);
       },
       100},
      {"a whole read",
       [&] {
         uint8_t buffer[10];
         const auto file = rt::OpenFile(path("ten.bin"), site);
         rt::ReadFile(file, buffer, 10, site);
         rt::CloseFile(file, site);
       },
       0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.program), c.code);
  }
}

// A procedure reading a byte at a time may take the bytes at hand in one go: they are the bytes
// its reads would get, and taking them moves the file and the clock as those reads would.
TEST_F(RuntimeFilesTest, BytesAtHandAreTakenAsReadsOfOneByteEach) {
  constexpr rt::CallSite site{1, 2};
  static constexpr uint8_t kHeld[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  struct Case {
    const char* what;
    const char* name;
  };
  const Case kCases[] = {{"a file read ahead", "ten.bin"}, {"bytes held in memory", "held.bin"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The held bytes are found under the bare name they were registered with, while the file on
    // disk needs its full path.
    const std::string name = c.name == std::string("held.bin") ? c.name : path(c.name);
    // Seven reads of one byte each, then the bytes at hand behind them.
    pc::Machine byByte(quietConfig());
    byByte.files().hold("held.bin", kHeld);
    std::string read;
    std::string left;
    pc::Picoseconds byByteClock = 0;
    EXPECT_EQ(byByte.run([&] {
      const auto file = rt::OpenFile(name, site);
      for (int k = 0; k < 7; ++k) {
        uint8_t b = 0;
        rt::ReadFile(file, &b, 1, site);
        read += static_cast<char>(b);
      }
      // Taken right after the seventh read, the same place in the file at which the second
      // machine's clock is taken below.
      byByteClock = byByte.now();
      const std::span<const uint8_t> atHand = rt::BytesAtHand(file);
      left.assign(atHand.begin(), atHand.end());
    }),
              0);
    EXPECT_EQ(read, "0123456");
    EXPECT_EQ(left, "789");
    // One read, five bytes taken at hand, one read: the same file and the same clock.
    pc::Machine atOnce(quietConfig());
    atOnce.files().hold("held.bin", kHeld);
    std::string atHand;
    uint8_t after = 0;
    bool drained = false;
    pc::Picoseconds atOnceClock = 0;
    EXPECT_EQ(atOnce.run([&] {
      const auto file = rt::OpenFile(name, site);
      rt::ReadFile(file, &after, 1, site);
      const std::span<const uint8_t> bytes = rt::BytesAtHand(file);
      // The span is only a view, so its bytes are copied before the file moves on.
      atHand.assign(bytes.begin(), bytes.end());
      // One byte read and five taken make six, so the next read gets the seventh byte, '6', as the
      // last of the seven single reads did.
      rt::TakeBytesAtHand(file, 5);
      rt::ReadFile(file, &after, 1, site);
      atOnceClock = atOnce.now();
      // Seven of the ten bytes are gone, so these three reach the end exactly and leave nothing at
      // hand.
      rt::TakeBytesAtHand(file, 3);
      drained = rt::BytesAtHand(file).empty();
      rt::SeekFile(file, 1'000'000, site);
      drained = drained && rt::BytesAtHand(file).empty();
    }),
              0);
    EXPECT_EQ(atHand, "123456789");
    EXPECT_EQ(after, '6');
    EXPECT_TRUE(drained);
    EXPECT_EQ(atOnceClock, byByteClock);
    // Rules out clocks that agree only because neither moved.
    EXPECT_GT(atOnceClock, 0u);
  }
}

TEST_F(RuntimeFilesTest, NoFreeHandleStopsWith4) {
  constexpr rt::CallSite site{1, 2};
  EXPECT_EQ(run([&] {
              // Runs kHandles + 1 times and closes nothing, so an open has to find no handle left.
              for (int i = 0; i <= pc::DosFiles::kHandles; ++i)
                (void)rt::OpenFile(path("ten.bin"), site);
            }),
            4);
}

TEST_F(RuntimeTest, TheHeapRecordsItsPeakAndStopsWith203WhenShort) {
  pc::MachineConfig config = quietConfig();
  config.heapBytes = 100'000;
  pc::Machine machine(config);
  const int code = machine.run([] {
    uint8_t* a = rt::GetMem(60'000, {0, 0});
    rt::FreeMem(a, 60'000);
    // With the 60,000 bytes back, this block and the next bring the heap to 94,000 of its 100,000.
    // The last request, for 10,000, would need 104,000 and stops the program.
    uint8_t* b = rt::GetMem(64'000, {0, 0});
    uint8_t* c = rt::GetMem(30'000, {0, 0});
    EXPECT_EQ(a, b) << "a released block is used again";
    EXPECT_NE(b, c);
    (void)rt::GetMem(10'000, {0, 0});
  });
  EXPECT_EQ(code, 203);
  // The released 60,000 do not add to the peak, nor does the request that failed.
  EXPECT_EQ(machine.heap().peak(), 94'000u);
}

TEST_F(RuntimeTest, TheGeneratorIsDeterministicAndDrawsInRange) {
  pc::RandomGenerator a;
  pc::RandomGenerator b;
  a.seed(12345);
  b.seed(12345);
  std::array<int, 11> histogram{};
  for (int i = 0; i < 110'000; ++i) {
    const uint32_t draw = a.below(11);
    ASSERT_EQ(draw, b.below(11));
    // Ends the test before a draw out of range could index past the histogram.
    ASSERT_LT(draw, 11u);
    ++histogram[draw];
  }
  // 110,000 draws over 11 values give 10,000 each on average. The spread of one count is about 95,
  // so 500 is some five times that.
  for (int count : histogram) EXPECT_NEAR(count, 10'000, 500);
  EXPECT_EQ(a.below(0), 0u);  // no value lies below 0; no caller asks, and none divides by it
  // Pinned, so that a seed gives the same show on every host and in every later version.
  pc::RandomGenerator reference;
  reference.seed(42);
  EXPECT_EQ(reference.next(), 3'270'867'926u);
}

TEST_F(RuntimeTest, TheTimeOfDaySeedsTheGeneratorUnlessASeedIsGiven) {
  // The configuration comes by value, so silencing the console leaves the caller's copy as it was.
  auto drawsFor = [](pc::MachineConfig config) {
    config.echoConsole = false;
    pc::Machine machine(config);
    std::pair<uint16_t, uint16_t> draws;
    (void)machine.run([&] {
      rt::Randomize();
      // Braces evaluate from left to right, so the draw below 11 always comes before the one below
      // 5.
      draws = {rt::Random(11), rt::Random(5)};
    });
    return draws;
  };
  pc::MachineConfig nineOClock;
  nineOClock.startTime = {9, 0, 0, 0};
  EXPECT_EQ(drawsFor(nineOClock), drawsFor(nineOClock));
  pc::MachineConfig seeded = nineOClock;
  seeded.seed = 7;
  pc::MachineConfig seededLater = seeded;
  seededLater.startTime = {17, 30, 12, 99};
  // The start times differ, so equal draws show that the given seed is used in place of the clock.
  EXPECT_EQ(drawsFor(seeded), drawsFor(seededLater));
}

TEST_F(RuntimeTest, DelayWaitsExactlyItsMilliseconds) {
  const pc::Picoseconds start = machine_.now();
  rt::Delay(10);
  // An exact match and not a range: the call itself may add nothing to the clock.
  EXPECT_EQ(machine_.now() - start, 10 * pc::kPsPerMillisecond);
}

}  // namespace
