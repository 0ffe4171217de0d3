// The whole show headless, as virtual seconds played per wall second: bare, traced, and captured.
#include <benchmark/benchmark.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/native/command_line.h"
#include "host/native/show.h"
#include "host/shared/show_parts.h"
#include "host/shared/stop_request.h"
#include "pc/heap.h"
#include "pc/machine.h"
#include "sequence/intro.h"
#include "temporary_folder.h"

namespace {

constexpr uint64_t kSeed = 1;           // fixes the reveal and closing kinds from run to run
constexpr uint64_t kPanMs = 10'000;     // how long the pan runs before the key ends it
constexpr uint64_t kNoKeyMs = 600'000;  // a key far behind anything the show does before the pan

enum class Recording { None, Trace, Png };

host::Options showOptions(uint64_t keyMs) {
  host::Options options;
  options.headless = true;
  options.show.seed = kSeed;
  options.show.heapBytes = pc::kDefaultHeapBytes;
  options.show.keys.push_back({keyMs, *pc::findNamedKey("space")});
  return options;
}

// Ends the show at its first pan frame, and keeps when that was.
class PanStartWatch final : public pc::Observer {
 public:
  explicit PanStartWatch(pc::Machine& machine) : machine_(machine) {}
  void onEvent(uint64_t timeUs, const pc::Event& event) override {
    if (event.op != "PanFrame" || panStartUs_) return;
    panStartUs_ = timeUs;
    machine_.exitProgram(0);
  }
  [[nodiscard]] std::optional<uint64_t> panStartUs() const { return panStartUs_; }

 private:
  pc::Machine& machine_;
  std::optional<uint64_t> panStartUs_;
};

// When the pan starts, in virtual milliseconds: the title card and the reveal come before it, and
// their length follows the kind drawn. Nothing when the show ends before it pans.
std::optional<uint64_t> panStartMs() {
  static const std::optional<uint64_t> start = [] {
    const host::Options options = showOptions(kNoKeyMs);
    pc::MachineConfig config = host::machineConfigFor(options.show, options.headless);
    config.echoConsole = false;
    pc::Machine machine(std::move(config));
    PanStartWatch watch(machine);
    machine.setObserver(&watch);
    (void)machine.run([] { uvra::RunIntro(); });
    return watch.panStartUs() ? std::optional<uint64_t>(*watch.panStartUs() / 1'000) : std::nullopt;
  }();
  return start;
}

// Plays the show once a benchmark iteration, recording into a folder that goes when it returns.
void playShows(benchmark::State& state, Recording recording, uint64_t keyMs) {
  const TemporaryFolder folder;
  host::Options options = showOptions(keyMs);
  if (recording == Recording::Trace) options.tracePath = folder.path() / "show.jsonl";
  if (recording == Recording::Png) options.capturePath = folder.path() / "frames";

  double virtualSeconds = 0;
  double wallSeconds = 0;
  for (auto _ : state) {
    if (recording == Recording::Trace) {
      // Each show writes a new trace: what replacing the last one would add (the file system
      // freeing its blocks, and flushing the new one for its safe rename) is the file system's.
      state.PauseTiming();
      std::filesystem::remove(options.tracePath);
      state.ResumeTiming();
    }
    host::ShowStats stats;
    int code = 0;
    try {
      code = host::runShow(options, &stats);
    } catch (const std::runtime_error& e) {
      state.SkipWithError(e.what());
      return;
    }
    if (code != 0) {
      state.SkipWithError(("the show ended with exit code " + std::to_string(code)).c_str());
      return;
    }
    virtualSeconds += static_cast<double>(stats.virtualTime) / pc::kPsPerSecond;
    wallSeconds += stats.wallSeconds;
  }
  state.counters["virtual_s"] = virtualSeconds / static_cast<double>(state.iterations());
  state.counters["virtual_s_per_wall_s"] = virtualSeconds / wallSeconds;
}

// The show from start-up to exit as the headless host plays it, with a key ten seconds into the
// pan, so that the closing runs too.
void BM_ShowHeadless(benchmark::State& state, Recording recording) {
  const std::optional<uint64_t> panStart = panStartMs();
  if (!panStart) {
    state.SkipWithError("the show ended before it panned; run uvra_bench where UVRA.EXE lies");
    return;
  }
  playShows(state, recording, *panStart + kPanMs);
  // The host's handlers turn Ctrl-C into the end of the show under way; it ends the benchmarks
  // too, once the recordings are cleared away.
  if (host::stopRequested()) {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
  }
}
BENCHMARK_CAPTURE(BM_ShowHeadless, plain, Recording::None)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowHeadless, trace, Recording::Trace)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShowHeadless, png_capture, Recording::Png)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
