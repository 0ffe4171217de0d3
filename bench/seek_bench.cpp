// A seek in the window as a player makes one: a fresh machine of the show's settings runs the show
// from its start, unpaced and unshown, up to the moment sought, where the window shows the refresh
// (what Home, Left, the comma and --at do). Against the bare machine run to the same moment.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/native/show.h"
#include "host/shared/show_parts.h"
#include "host/window/display.h"
#include "pc/machine.h"
#include "sequence/intro.h"

namespace {

constexpr uint64_t kSeed = 1;
constexpr uint64_t kShowMs = 30'000;  // the key that ends the pan, and the moment sought

pc::MachineConfig showConfig() {
  host::ShowSettings show;
  show.seed = kSeed;
  show.keys.push_back({kShowMs, *pc::findNamedKey("space")});
  pc::MachineConfig config = host::machineConfigFor(show, false);
  config.echoConsole = false;
  return config;
}

// Ends the show with the first refresh at or after the moment sought, once the window has it.
class EndAtMoment final : public pc::DisplayEnd {
 public:
  EndAtMoment(pc::Machine& machine, pc::Picoseconds at) : machine_(machine), at_(at) {}
  void refresh(const pc::Frame& frame) override {
    if (frame.time >= at_) machine_.exitProgram(0);
  }

 private:
  pc::Machine& machine_;
  pc::Picoseconds at_;
};

// Runs the show on machine through the display ends until the moment sought; false when it ended
// otherwise (no store: run uvra_bench where UVRA.EXE lies).
bool runToTheMoment(benchmark::State& state, pc::Machine& machine, pc::DisplayEnd* window) {
  host::DisplayFanout fanout(machine);
  if (window != nullptr) fanout.add(window);
  EndAtMoment end(machine, kShowMs * pc::kPsPerMillisecond);
  fanout.add(&end);
  machine.setDisplayEnd(&fanout);
  (void)machine.run([] { uvra::RunIntro(); });
  if (machine.now() >= kShowMs * pc::kPsPerMillisecond) return true;
  state.SkipWithError("the show ended before 30 s; run uvra_bench where UVRA.EXE lies");
  return false;
}

void BM_SeekWindow30s(benchmark::State& state) {
  // SDL's dummy driver unless SDL_VIDEODRIVER names another, so that it needs no display.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  pc::Machine opening(showConfig());
  host::WindowSettings settings;
  settings.vsync = false;
  settings.from = kShowMs * pc::kPsPerMillisecond;
  std::optional<host::WindowDisplay> window;
  try {
    window.emplace(opening, settings);
  } catch (const std::runtime_error& e) {
    state.SkipWithError(e.what());
    return;
  }
  for (auto _ : state) {
    pc::Machine machine(showConfig());
    window->playAfresh(machine);
    if (!runToTheMoment(state, machine, &*window)) return;
    // The next run seeks to the moment again, as a seek back would.
    state.PauseTiming();
    window.reset();
    window.emplace(opening, settings);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SeekWindow30s)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RunMachine30s(benchmark::State& state) {
  for (auto _ : state) {
    pc::Machine machine(showConfig());
    if (!runToTheMoment(state, machine, nullptr)) return;
  }
}
BENCHMARK(BM_RunMachine30s)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
