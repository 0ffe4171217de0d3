// The trace's lines: one JSON object each, with the time, the op and its fields; and a file's
// trace, checksummed and written on a thread of its own, the same bytes as one written as it goes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/native/command_line.h"
#include "host/shared/show_parts.h"
#include "host/shared/trace_writer.h"
#include "pc/machine.h"
#include "run_program.h"
#include "sequence/intro.h"

namespace {

TEST(TraceWriterTest, FormatsEachKindOfField) {
  struct Case {
    pc::Event event;
    const char* line;
  };
  pc::Event setColor{.op = "SetColor"};
  setColor.with("index", 1);
  setColor.rgb = {63, 0, 12};
  setColor.hasRgb = true;
  pc::Event refresh{.op = "Refresh"};
  refresh.with("n", 7).withHex("crc32", 0x00ab12cd);
  pc::Event exit{.op = "Exit"};
  exit.with("code", 255);
  const Case kCases[] = {
      {pc::Event{.op = "WaitRetrace"}, R"({"t":12,"op":"WaitRetrace"})"},
      {setColor, R"({"t":12,"op":"SetColor","index":1,"rgb":[63,0,12]})"},
      {refresh, R"({"t":12,"op":"Refresh","n":7,"crc32":"00ab12cd"})"},
      {exit, R"({"t":12,"op":"Exit","code":255})"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(host::TraceWriter::format(12, c.event), c.line);
  }
}

TEST(TraceWriterTest, APaletteIsWrittenAs1536LowercaseHexDigits) {
  std::array<uint8_t, 768> palette{};
  palette[0] = 0x3f;
  palette[767] = 0x0a;
  pc::Event event{.op = "SetPalette"};
  event.palette = palette.data();
  const std::string line = host::TraceWriter::format(0, event);
  const std::string prefix = R"({"t":0,"op":"SetPalette","rgb":")";
  ASSERT_EQ(line.size(), prefix.size() + 1'536 + 2);
  EXPECT_EQ(line.substr(0, prefix.size() + 4), prefix + "3f00");
  EXPECT_EQ(line.substr(line.size() - 4), "0a\"}");
}

TEST(TraceWriterTest, AnEventHoldsSixFieldsAndRefusesASeventh) {
  pc::Event event{.op = "Six"};
  event.with("a", 1).with("b", 2).with("c", 3).with("d", 4).with("e", 5).withHex("f", 6);
  EXPECT_EQ(host::TraceWriter::format(0, event),
            R"({"t":0,"op":"Six","a":1,"b":2,"c":3,"d":4,"e":5,"f":"00000006"})");
  EXPECT_THROW(event.with("g", 7), std::length_error);
  EXPECT_THROW(event.withHex("g", 7), std::length_error);
}

// A show of the command line's arguments, headless, traced by trace; display, when given, is its
// display end. Returns the program's exit code.
int traceShow(const std::vector<const char*>& arguments, host::TraceWriter& trace,
              pc::DisplayEnd* display = nullptr) {
  std::vector<const char*> argv{"uvra", "--headless"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const host::ParsedCommandLine parsed =
      host::parseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (!parsed.options) throw std::invalid_argument("a test's command line was refused");
  pc::MachineConfig config = host::machineConfigFor(parsed.options->show, true);
  config.echoConsole = false;
  pc::Machine machine(std::move(config));
  machine.setObserver(&trace);
  machine.setDisplayEnd(display);
  const uvra::IntroChoices choices = host::introChoicesFor(parsed.options->show);
  return machine.run([&choices] { uvra::RunIntro(choices); });
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The threads this process runs now.
size_t threadCount() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

// The trace's thread holds one screen at a time, so the show waits for it again and again; the
// checksums it takes and the lines it writes are the bytes of the trace written as it goes. In
// both scanouts (the beam's hands over pictures of its own and, while a fade runs, a DAC a row),
// with a display that wants some refreshes' CRC at once.
TEST(ThreadedTraceTest, IsTheSameTraceByteForByte) {
  class WantsSomeCrcs final : public pc::DisplayEnd {
   public:
    void refresh(const pc::Frame& frame) override {
      if (wantsCrc(frame.number) && !frame.crc) ++missing;
    }
    [[nodiscard]] bool wantsCrc(uint64_t number) const override { return number % 7 == 0; }
    int missing = 0;
  };
  const testing_run::WorkingFolder store(UVRA_BUILD_DIR);
  const testing_run::ScratchFolder folder;
  const std::vector<std::vector<const char*>> runs{
      {"--seed", "3"},
      {"--seed", "5", "--scanout", "beam", "--key", "9000"},
  };
  for (const std::vector<const char*>& run : runs) {
    SCOPED_TRACE(run[1]);
    std::string traces[2];
    for (const size_t screens : {size_t{0}, size_t{1}}) {
      const std::string path = (folder / ("held" + std::to_string(screens) + ".jsonl")).string();
      host::TraceWriter trace(path, screens);
      EXPECT_EQ(trace.checksumsLater(), screens > 0);
      WantsSomeCrcs display;
      EXPECT_EQ(traceShow(run, trace, &display), 0);
      trace.finish();
      EXPECT_EQ(display.missing, 0);
      if (screens > 0) {
        EXPECT_GT(trace.waits(), 0u);
      }
      traces[screens] = readAll(path);
    }
    ASSERT_GT(traces[0].size(), 100'000u);
    EXPECT_TRUE(traces[0] == traces[1]) << "the threaded trace differs";
  }
}

// A write that fails on the trace's thread (the file grown past what the process may write) is
// told by finish with its cause, once the show is over; nothing is left where the trace was to be.
TEST(ThreadedTraceTest, AWriteThatFailsIsToldByFinish) {
  const testing_run::WorkingFolder store(UVRA_BUILD_DIR);
  const testing_run::ScratchFolder folder;
  const std::string path = (folder / "t.jsonl").string();
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 100'000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string told;
  {
    host::TraceWriter trace(path);
    EXPECT_EQ(traceShow({"--seed", "3"}, trace), 0);
    try {
      trace.finish();
    } catch (const std::runtime_error& error) {
      told = error.what();
    }
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(told, "could not write all of the trace " + path + ": File too large");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// A show that ends in an error half way leaves no trace and no thread behind.
TEST(ThreadedTraceTest, AShowEndedHalfWayLeavesNoTraceAndNoThread) {
  class FailsAt final : public pc::DisplayEnd {
   public:
    void refresh(const pc::Frame& frame) override {
      if (frame.number == 700) throw std::runtime_error("the display went away");
    }
  };
  const testing_run::WorkingFolder store(UVRA_BUILD_DIR);
  const testing_run::ScratchFolder folder;
  const size_t threads = threadCount();
  {
    host::TraceWriter trace((folder / "t.jsonl").string(), 1);
    ASSERT_TRUE(trace.checksumsLater());
    EXPECT_EQ(threadCount(), threads + 1);
    FailsAt display;
    EXPECT_THROW(traceShow({"--seed", "3"}, trace, &display), std::runtime_error);
  }
  EXPECT_EQ(threadCount(), threads);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
