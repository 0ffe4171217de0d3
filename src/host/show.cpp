#include "host/show.h"

#include <ctime>
#include <memory>
#include <stdexcept>

#include "host/png_frames.h"
#include "host/stop_signals.h"
#include "host/trace_writer.h"
#include "sequence/intro.h"

namespace host {
namespace {

// Headless, with no key script, the show is ended by a space at 20 seconds.
constexpr uint64_t kDefaultHeadlessKeyMs = 20'000;

pc::TimeOfDay localTimeOfDay() {
  timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
          static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.tv_nsec / 10'000'000)};
}

// The sequence makes kind = 1 + draw in eight bits, so answering K - 1 (in 16 bits) gives K.
std::optional<uint16_t> drawFor(std::optional<uint8_t> kind) {
  if (!kind) return std::nullopt;
  return static_cast<uint16_t>(*kind - 1);
}

}  // namespace

pc::MachineConfig machineConfigFor(const Options& options) {
  pc::MachineConfig config;
  config.speed = options.speed;
  config.heapBytes = options.heapBytes;
  config.startTime = localTimeOfDay();
  config.seed = options.seed;
  for (const KeyPress& press : options.keys) {
    config.keys.push_back({press.ms * pc::kPsPerMillisecond, press.key});
  }
  if (options.headless && options.keys.empty()) {
    config.keys.push_back(
        {kDefaultHeadlessKeyMs * pc::kPsPerMillisecond, *pc::findNamedKey("space")});
  }
  config.drawAnswers = {drawFor(options.reveal), drawFor(options.closing)};
  return config;
}

void DisplayFanout::refresh(const pc::Frame& frame) {
  for (pc::DisplayEnd* end : ends_) end->refresh(frame);
  if (stopRequested()) machine_.exitProgram(kStoppedExitCode);
}

int runShow(const Options& options, const WindowOpener& openWindow) {
  if (!options.headless && !openWindow) {
    throw std::runtime_error("this build has no window; run it with --headless");
  }
  pc::Machine machine(machineConfigFor(options));
  DisplayFanout display(machine);
  machine.setDisplayEnd(&display);

  std::unique_ptr<TraceWriter> trace;
  if (!options.tracePath.empty()) {
    trace = std::make_unique<TraceWriter>(options.tracePath);
    machine.setObserver(trace.get());
  }
  std::unique_ptr<PngFrames> frames;
  if (!options.capturePath.empty()) {
    frames = std::make_unique<PngFrames>(options.capturePath);
    display.add(frames.get());
  }
  // Last, so that a trace or capture that can't be written is told before a window flashes up.
  std::unique_ptr<ShowWindow> window;
  if (!options.headless) {
    window = openWindow(machine, options);
    display.add(window.get());
  }

  watchStopSignals();
  const int code = machine.run([] { uvra::RunIntro(); });
  if (trace) trace->finish();
  return code;
}

}  // namespace host
