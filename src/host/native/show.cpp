#include "host/native/show.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/capture/recording.h"
#include "host/capture/screenshot.h"
#include "host/native/stop_signals.h"
#include "host/shared/display_sampler.h"
#include "host/shared/flash_warning.h"
#include "host/shared/show_parts.h"
#include "host/shared/stop_request.h"
#include "host/shared/trace_writer.h"
#include "pc/dos_files.h"
#include "picture/store_format.h"
#include "sequence/intro.h"

namespace host {
namespace {

double cpuSecondsSoFar() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Before a show whose reveal or closing flashes over the general flash threshold: one line
// naming it, so that whoever is to watch it may look away or not play it.
void warnOfFlashes(uint64_t seed, const uvra::IntroChoices& choices) {
  const std::string line = flashWarning(kindsPlayed(seed, choices));
  if (!line.empty()) std::cerr << "uvra: " << line << "\n";
}

// The recording's size: --capture-size, or --capture-scale, if either was given.
std::optional<CaptureScale> sizeFor(const Options& options) {
  if (options.captureSize) {
    return CaptureScale::ofSize(options.captureSize->first, options.captureSize->second);
  }
  if (options.captureScale) return CaptureScale(*options.captureScale);
  return std::nullopt;
}

RecordingSettings recordingSettingsFor(const Options& options) {
  RecordingSettings settings;
  settings.scale = sizeFor(options);
  settings.gifFps = options.captureFps;
  settings.videoRate = options.captureRate;
  settings.sampling = samplingFor(options);
  settings.lossless = options.captureLossless;
  settings.stretch.from = options.captureFromMs.value_or(0) * pc::kPsPerMillisecond;
  if (options.captureToMs) settings.stretch.to = *options.captureToMs * pc::kPsPerMillisecond;
  settings.look = options.captureLook;
  return settings;
}

// Ends the show once the screenshots are all written.
class EndWhenDone final : public pc::DisplayEnd {
 public:
  EndWhenDone(pc::Machine& machine, const Screenshots& screenshots)
      : machine_(machine), screenshots_(screenshots) {}
  void refresh(const pc::Frame&) override {
    if (screenshots_.done()) machine_.exitProgram(0);
  }

 private:
  pc::Machine& machine_;
  const Screenshots& screenshots_;
};

// The one line for a show that ran to its end with no frame recorded, naming what was asked of
// the recording that the show never reached.
std::string nothingRecorded(const Options& options, pc::Picoseconds end) {
  std::vector<std::string> asked;
  if (options.captureFromMs)
    asked.push_back("--capture-from " + std::to_string(*options.captureFromMs));
  if (options.captureToMs) asked.push_back("--capture-to " + std::to_string(*options.captureToMs));
  if (options.captureRate) asked.push_back("--capture-rate " + options.captureRate->fraction());
  std::string given;
  for (const std::string& option : asked) given += (given.empty() ? " (" : ", ") + option;
  if (!given.empty()) given += ")";
  return "the show ended at " + std::to_string(end / pc::kPsPerMillisecond) +
         " ms with no frame recorded to " + options.capturePath + given +
         "; end it later with --key, or record another stretch";
}

// Whether the store is missing from the current folder, as the program's own open of it will find:
// then the show ends at its first picture with the run time's error stop, and nothing of it is
// worth recording.
bool storeMissing() {
  pc::DosFiles files;
  const pc::DosFiles::Opened opened = files.open(uvra::kStoreFileName);
  if (opened.error == pc::DosError::None) (void)files.close(opened.handle);
  return opened.error == pc::DosError::FileNotFound;
}

// The line after the run time's "Runtime error 002": where the store was looked for, and how to
// name another folder.
std::string storeMissingLine() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  return "there is no " + std::string(uvra::kStoreFileName) + " in " +
         (ec ? std::string("the folder uvra runs in") : folder.string()) +
         "; run uvra in the folder that holds it, or name that folder with --data DIR";
}

}  // namespace

void DisplayFanout::refresh(const pc::Frame& frame) {
  for (pc::DisplayEnd* end : ends_) end->refresh(frame);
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
  if (stats.recordingLook) text += ", recorded " + std::string(nameOf(*stats.recordingLook));
  if (stats.screenshotLook) text += ", screenshots " + std::string(nameOf(*stats.screenshotLook));
  if (stats.presentedLate) text += ", " + std::to_string(*stats.presentedLate) + " presented late";
  if (stats.window) {
    const WindowFigures& w = *stats.window;
    std::snprintf(line, sizeof line, ", display %s, %s, %llu skipped, drift %.1f ms",
                  w.displayHz > 0 ? (std::to_string(w.displayHz) + " Hz").c_str() : "rate unknown",
                  w.rule.c_str(), static_cast<unsigned long long>(w.skipped), w.driftMs);
    text += line;
    if (!w.presenter.empty()) text += ", drawn by " + w.presenter;
    if (!w.look.empty()) text += ", look " + w.look;
    if (w.firstPresentMs) {
      std::snprintf(line, sizeof line, ", first present %.1f ms after start", *w.firstPresentMs);
      text += line;
    }
  }
  return text;
}

WindowSettings windowSettingsFor(const Options& options) {
  WindowSettings settings{options.scale,        options.fullscreen, options.vsync,
                          samplingFor(options), options.stats,      options.startFolder,
                          options.show.look};
  settings.from = options.atMs.value_or(0) * pc::kPsPerMillisecond;
  settings.recorded = !options.tracePath.empty() || !options.capturePath.empty() ||
                      !options.screenshots.empty() || options.displayRate.has_value();
  return settings;
}

int playAsAsked(std::unique_ptr<pc::Machine>& machine, std::unique_ptr<DisplayFanout>& display,
                ShowWindow* window, const uvra::IntroChoices& choices) {
  for (;;) {
    try {
      return machine->run([&choices] { uvra::RunIntro(choices); });
    } catch (const PlayAgain&) {
      if (window == nullptr) throw;
      // The window refuses a seek back while anything records the show, so it alone shows the
      // fresh run; the keys are those the run had pressed and was still to press.
      auto again = std::make_unique<pc::Machine>(machine->config());
      auto shown = std::make_unique<DisplayFanout>(*again);
      shown->add(window);
      again->setDisplayEnd(shown.get());
      window->playAfresh(*again);
      display = std::move(shown);
      machine = std::move(again);
    }
  }
}

int runShow(const Options& options, ShowStats* stats, const WindowOpener& openWindow) {
  if (!options.headless && !openWindow) {
    throw std::runtime_error("this build has no window; run it with --headless");
  }
  // First, so that a stop while an output is opened (a FIFO nobody reads) ends the show too.
  watchStopSignals();
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = cpuSecondsSoFar();
  pc::MachineConfig config = machineConfigFor(options.show, options.headless);
  // The seed is drawn once, from the time of day as the run time would: the window may play the
  // show afresh (a seek back), and every run is the same show; and the kinds it plays are known
  // before it starts.
  if (!config.seed) config.seed = seedOfTimeOfDay(config.startTime);
  auto played = std::make_unique<pc::Machine>(std::move(config));
  pc::Machine& machine = *played;
  auto fanout = std::make_unique<DisplayFanout>(machine);
  DisplayFanout& display = *fanout;
  machine.setDisplayEnd(&display);
  // A show without its store plays only to the run time's report of it: none of the trace,
  // recording or screenshots is opened, so that nothing is written of it.
  const bool noStore = storeMissing();
  const bool recorded = !noStore;

  // Made first, so that a screenshot that could never be written is told before any output.
  std::unique_ptr<Screenshots> screenshots;
  std::unique_ptr<EndWhenDone> endAfterScreenshots;
  if (recorded && !options.screenshots.empty()) {
    std::vector<ScreenshotAt> shots;
    for (const ScreenshotRequest& request : options.screenshots) {
      shots.push_back({request.ms * pc::kPsPerMillisecond, request.path});
    }
    screenshots = std::make_unique<Screenshots>(
        std::move(shots), sizeFor(options).value_or(defaultScreenshotScale()), options.captureLook);
  }
  std::unique_ptr<TraceWriter> trace;
  if (recorded && !options.tracePath.empty()) {
    trace = std::make_unique<TraceWriter>(options.tracePath);
    machine.setObserver(trace.get());
  }
  // A simulated display tells in the trace what each of its vblanks shows.
  std::unique_ptr<PacedDisplay> simulated;
  if (recorded && options.displayRate) {
    TraceWriter* const presents = trace.get();
    const PacedDisplay::Sink tell = [presents](uint64_t vblank, pc::Picoseconds at,
                                               const Sample& sample, const DisplaySampler&) {
      if (presents != nullptr) presents->onPresent(vblank, at, sample);
    };
    simulated = std::make_unique<PacedDisplay>(*options.displayRate, samplingFor(options), tell);
    display.add(simulated.get());
  }
  std::unique_ptr<Capture> capture;
  if (recorded && !options.capturePath.empty()) {
    capture = makeCapture(options.capturePath, recordingSettingsFor(options));
    display.add(capture.get());
  }
  if (screenshots) {
    display.add(screenshots.get());
    // Pictures alone: the show ends once the last is taken.
    if (options.headless && !capture && !trace && !simulated) {
      endAfterScreenshots = std::make_unique<EndWhenDone>(machine, *screenshots);
      display.add(endAfterScreenshots.get());
    }
  }
  // Once every output is open, so that a refusal is the only line; before the window.
  if (!noStore) warnOfFlashes(*machine.config().seed, introChoicesFor(options.show));
  // Last, so that a trace or capture that can't be written is told before a window flashes up.
  std::unique_ptr<ShowWindow> window;
  if (!options.headless) {
    window = openWindow(machine, windowSettingsFor(options));
    display.add(window.get());
  }

  const uvra::IntroChoices choices = introChoicesFor(options.show);
  const int code = playAsAsked(played, fanout, window.get(), choices);
  if (capture) capture->finish();
  if (trace) trace->finish();
  if (noStore && code == static_cast<int>(pc::DosError::FileNotFound)) {
    std::cout.flush();  // after the run time's own line
    std::cerr << "uvra: " << storeMissingLine() << "\n";
  }
  // Only a show that ran to its end owes what was asked of it; one that a stop or the program's
  // own error ended keeps its exit code, which tells why.
  if (code == 0 && capture && capture->framesRecorded() == 0) {
    throw std::runtime_error(nothingRecorded(options, played->now()));
  }
  if (code == 0 && screenshots) screenshots->finish();

  ShowStats figures;
  figures.virtualTime = played->now();
  figures.refreshesShown = played->refreshesShown();
  figures.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  figures.cpuSeconds = cpuSecondsSoFar() - cpuStart;
  if (capture) figures.recordingLook = capture->lookDrawn();
  if (screenshots) figures.screenshotLook = screenshots->lookDrawn();
  if (window) {
    figures.presentedLate = window->presentedLate();
    figures.window = window->figures();
  }
  if (options.stats) std::cerr << formatStats(figures) << "\n";
  if (stats != nullptr) *stats = figures;
  return code;
}

}  // namespace host
