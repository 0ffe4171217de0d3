// Tells a detail-hungry observer (a test) of each drawing call, with its arguments.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "pc/runtime.h"

namespace uvra {

using DrawingArgument = std::pair<std::string_view, int64_t>;

inline void TraceDrawing(std::string_view op, std::initializer_list<DrawingArgument> arguments) {
  if (!rt::TracingDetail()) return;
  pc::Event event{.op = op};
  for (const auto& [key, value] : arguments) event.with(key, value);
  rt::Trace(event);
}

}  // namespace uvra
