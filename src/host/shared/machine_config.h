// What the port's options make of the machine the show runs on.
#pragma once

#include <cstdint>

#include "host/shared/options.h"
#include "pc/machine.h"

namespace host {

// Headless, with no key script, the show is ended by a space at 20 seconds.
inline constexpr uint64_t kDefaultHeadlessKeyMs = 20'000;

// The machine's settings from the options: speed, heap, seed, key script, the two kinds; the
// time of day at power-on is this computer's.
[[nodiscard]] pc::MachineConfig machineConfigFor(const Options& options);

}  // namespace host
