// Tells the observer that a phase of the show has returned; the machine adds the display's and
// the DAC's checksums.
#pragma once

#include <string_view>

#include "pc/runtime.h"

namespace uvra {

inline void TracePhase(std::string_view op) {
  if (rt::Tracing()) rt::Trace(pc::Event{.op = op, .phase = true});
}

inline void TracePhase(std::string_view op, std::string_view key, int64_t value) {
  if (!rt::Tracing()) return;
  pc::Event event{.op = op, .phase = true};
  rt::Trace(event.with(key, value));
}

}  // namespace uvra
