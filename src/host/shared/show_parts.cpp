/*
 * Turns a show's settings into what the machine and the intro start from, adding the local clock's
 * time and, for a headless show without keys, one key press.
 */
#include "host/shared/show_parts.h"

#include <ctime>

namespace host {
namespace {

pc::TimeOfDay localTimeOfDay() {
  timespec now{};
  std::timespec_get(&now, TIME_UTC);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // Whole hundredths, 0 to 99, cut and not rounded: 987654321 ns gives 98.
  return {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
          static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(now.tv_nsec / 10'000'000)};
}

}  // namespace

pc::MachineConfig machineConfigFor(const ShowSettings& settings, bool headless) {
  pc::MachineConfig config;
  config.speed = settings.speed;
  config.heapBytes = settings.heapBytes;
  config.scanout = settings.scanout;
  config.startTime = localTimeOfDay();
  config.seed = settings.seed;
  for (const KeyPress& press : settings.keys) {
    // The settings hold milliseconds, the machine's key script picoseconds.
    config.keys.push_back({press.ms * pc::kPsPerMillisecond, press.key});
  }
  if (headless && settings.keys.empty()) {
    config.keys.push_back(
        {kDefaultHeadlessKeyMs * pc::kPsPerMillisecond, *pc::findNamedKey("space")});
  }
  return config;
}

// Nested products: 01:02:03.04 is 3723 seconds, so 372300 + 4 = 372304.
uint64_t seedOfTimeOfDay(const pc::TimeOfDay& time) {
  return ((uint64_t{time.hours} * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
}

uvra::IntroChoices introChoicesFor(const ShowSettings& settings) {
  return {settings.reveal, settings.closing};
}

}  // namespace host
