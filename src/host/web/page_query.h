// The page's address as the show's settings: the parameters of the show's settings table (seed,
// reveal, closing, speed, scanout, keys, heap), which mean and refuse what the command line's
// options do, and the page's own (trace, headless, at, and store, which the page itself
// fetches); worked out without a browser so that they can be checked beside the options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/shared/show_settings.h"
#include "pc/machine.h"

namespace host {

struct PageSettings {
  ShowSettings show;
  bool headless = false;  // run without pacing, as fast as the page allows
  bool trace = false;     // keep the trace's lines for the page
  // Run without pacing to this refresh, show it and hold there (the page's timeline).
  std::optional<uint64_t> holdAt;
};

// The settings, or nothing with one line saying what is wrong in error.
struct ParsedQuery {
  std::optional<PageSettings> settings;
  std::string error;
};

// Reads a query string ("seed=5&keys=1500:f1,9000", with or without the leading '?', its values
// percent-encoded or not). An unknown parameter, a parameter given twice or a bad value is an
// error, never quietly left out.
[[nodiscard]] ParsedQuery parsePageQuery(std::string_view query);

}  // namespace host
