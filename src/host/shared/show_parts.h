// What each part of a show gets of its settings: the PC its machine, the intro its choices.
#pragma once

#include "host/shared/show_settings.h"
#include "pc/machine.h"
#include "sequence/intro.h"

namespace host {

// The machine's settings: speed, heap, seed, scanout and key script (headless with no keys, a
// space at kDefaultHeadlessKeyMs); the time of day at power-on is this computer's.
[[nodiscard]] pc::MachineConfig machineConfigFor(const ShowSettings& settings, bool headless);

// The seed the generator draws from the time of day (hundredths of a second since midnight), as
// the run time seeds it when no seed is given: drawn once by a host that plays the show again (a
// seek back, the page's link), so that each run is the same show.
[[nodiscard]] uint64_t seedOfTimeOfDay(const pc::TimeOfDay& time);

// The reveal and closing asked for in place of the drawn ones.
[[nodiscard]] uvra::IntroChoices introChoicesFor(const ShowSettings& settings);

}  // namespace host
