/*
 * Builds the emulated machine's settings from the parsed options, with key moments turned from
 * milliseconds into picoseconds and the start time read from the local clock.
 */
#include "host/shared/machine_config.h"

#include <ctime>

namespace host {
namespace {

pc::TimeOfDay localTimeOfDay() {
  timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // Nanoseconds become hundredths of a second, 0 to 99: 987,654,321 gives 98.
  return {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
          static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.tv_nsec / 10'000'000)};
}

}  // namespace

pc::MachineConfig machineConfigFor(const Options& options) {
  pc::MachineConfig config;
  config.speed = options.speed;
  config.heapBytes = options.heapBytes;
  config.scanout = options.scanout;
  config.startTime = localTimeOfDay();
  config.seed = options.seed;
  for (const KeyPress& press : options.keys) {
    config.keys.push_back({press.ms * pc::kPsPerMillisecond, press.key});
  }
  // Any key in the script, whichever it is, turns this default space off.
  if (options.headless && options.keys.empty()) {
    config.keys.push_back(
        {kDefaultHeadlessKeyMs * pc::kPsPerMillisecond, *pc::findNamedKey("space")});
  }
  config.revealKind = options.reveal;
  config.closingKind = options.closing;
  return config;
}

}  // namespace host
