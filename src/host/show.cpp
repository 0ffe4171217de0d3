/*
 * Runs the intro on a simulated PC and returns its exit code. runShow turns the options into a
 * machine configuration, attaches an optional trace as observer, and puts an optional capture and
 * the window behind one DisplayFanout, set as the machine's display end. During the run each
 * refresh goes through that fan-out, which also polls the stop flag. Capture and trace are
 * finished once the run returns, and the time figures are taken after that.
 */
#include "host/show.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "host/capture.h"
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
  // The last field is hundredths of a second, 0 to 99: 987,654,321 ns gives 98.
  return {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
          static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.tv_nsec / 10'000'000)};
}

// The sequence makes kind = 1 + draw in eight bits, so answering K - 1 (in 16 bits) gives K.
std::optional<uint16_t> drawFor(std::optional<uint8_t> kind) {
  if (!kind) return std::nullopt;
  // Kind 0 works too: 0 - 1 becomes 65535, and 1 + 65535 in eight bits is 0 again.
  return static_cast<uint16_t>(*kind - 1);
}

// User plus system time of this process; RUSAGE_SELF leaves out child processes, such as an ffmpeg
// recording the video.
double cpuSecondsSoFar() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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
  // Checked after the ends have had the frame, so the refresh at which a stop is noticed still
  // reaches the capture and window.
  if (stopRequested()) machine_.exitProgram(kStoppedExitCode);
}

std::string formatStats(const ShowStats& stats) {
  char line[160];
  std::snprintf(line, sizeof line,
                "uvra: stats: virtual %.3f s, %llu refreshes shown, wall %.3f s, cpu %.3f s",
                static_cast<double>(stats.virtualTime) / static_cast<double>(pc::kPsPerSecond),
                static_cast<unsigned long long>(stats.refreshesShown), stats.wallSeconds,
                stats.cpuSeconds);
  std::string text = line;
  if (stats.presentedLate) text += ", " + std::to_string(*stats.presentedLate) + " presented late";
  return text;
}

int runShow(const Options& options, ShowStats* stats, const WindowOpener& openWindow) {
  if (!options.headless && !openWindow) {
    throw std::runtime_error("this build has no window; run it with --headless");
  }
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = cpuSecondsSoFar();
  // Locals are destroyed in reverse order, so the machine outlives the fan-out, which keeps a
  // reference to it.
  pc::Machine machine(machineConfigFor(options));
  DisplayFanout display(machine);
  machine.setDisplayEnd(&display);

  std::unique_ptr<TraceWriter> trace;
  if (!options.tracePath.empty()) {
    trace = std::make_unique<TraceWriter>(options.tracePath);
    machine.setObserver(trace.get());
  }
  std::unique_ptr<Capture> capture;
  if (!options.capturePath.empty()) {
    capture = makeCapture(options.capturePath, options.captureScale, options.captureFps);
    display.add(capture.get());
  }
  // Last, so that a trace or capture that can't be written is told before a window flashes up.
  std::unique_ptr<ShowWindow> window;
  if (!options.headless) {
    window = openWindow(machine, options);
    display.add(window.get());
  }

  // From here SIGINT and SIGTERM only raise the flag; during the set-up above they keep their
  // earlier action, as no refresh is there yet to look at it.
  watchStopSignals();
  const int code = machine.run([] { uvra::RunIntro(); });
  if (capture) capture->finish();
  if (trace) trace->finish();

  ShowStats figures;
  figures.virtualTime = machine.now();
  figures.refreshesShown = machine.refreshesShown();
  // Covers the set-up and the finishing of capture and trace as well as the run, as the CPU figure
  // does.
  figures.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  figures.cpuSeconds = cpuSecondsSoFar() - cpuStart;
  if (window) figures.presentedLate = window->presentedLate();
  if (options.stats) std::cerr << formatStats(figures) << "\n";
  if (stats != nullptr) *stats = figures;
  return code;
}

}  // namespace host
