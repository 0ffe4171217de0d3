// A benchmark that can't run here for a reason of the machine's (no display to present to) is
// skipped, not failed: Google Benchmark 1.7 knows only errors, so the reason carries a mark that
// uvra_bench's table reads as a skip.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

namespace bench {

inline constexpr std::string_view kSkipped = "skipped: ";

inline void skip(benchmark::State& state, std::string_view reason) {
  state.SkipWithError((std::string(kSkipped) + std::string(reason)).c_str());
}

}  // namespace bench
