// uvra_bench: the show's costs, each beside the limit it is held to, measured in the same run.
// After the usual report it prints a table of ratios of medians; the exit code is 1 when a
// benchmark could not run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Goal { None, RatioAtMost, MillisecondsAtMost, RateAtLeast };

// A figure, the baseline it is divided by (none: it is held to a goal of its own), and its goal.
struct Comparison {
  std::string_view figure;
  std::string_view baseline;
  Goal goal;
  double limit;
};

// The counter of the show's benchmarks: virtual seconds played per wall second.
constexpr std::string_view kRateCounter = "virtual_s_per_wall_s";

constexpr Comparison kComparisons[] = {
    {"BM_PanFrame", "BM_Memcpy128000", Goal::RatioAtMost, 1.5},
    {"BM_DacToRgb32", "BM_Memcpy256000", Goal::RatioAtMost, 2.0},
    {"BM_PresentSdl/4", "", Goal::MillisecondsAtMost, 0.5},
    {"BM_PresentSdl/1", "", Goal::MillisecondsAtMost, 0.5},
    {"BM_LoadPicture/1", "BM_ReadRecordMemcpy64000/1", Goal::None, 0},
    {"BM_LoadPicture/2", "BM_ReadRecordMemcpy64000/2", Goal::None, 0},
    {"BM_ShowHeadless/plain", "", Goal::RateAtLeast, 100},
    {"BM_ShowHeadless/trace", "BM_ShowHeadless/plain", Goal::None, 0},
    {"BM_ShowHeadless/png_capture", "BM_ShowHeadless/plain", Goal::None, 0},
};

// Missing figures are NaN, so that a ratio with one is NaN too and prints as "-".
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

[[nodiscard]] double median(std::vector<double> values) {
  if (values.empty()) return kMissing;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What the run measured of one benchmark.
struct Measured {
  std::vector<double> nanoseconds;      // real time per iteration, one per repetition
  std::vector<double> rates;            // the rate counter, one per repetition
  double medianNanoseconds = kMissing;  // from the median aggregate, when there is one
  double medianRate = kMissing;
  std::string error;

  [[nodiscard]] double time() const {
    return std::isnan(medianNanoseconds) ? median(nanoseconds) : medianNanoseconds;
  }
  [[nodiscard]] double rate() const { return std::isnan(medianRate) ? median(rates) : medianRate; }
};

std::string formatTime(double ns) {
  char text[32];
  if (std::isnan(ns)) return "-";
  if (ns >= 1e6) {
    std::snprintf(text, sizeof text, "%.3f ms", ns / 1e6);
  } else if (ns >= 1e3) {
    std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f ns", ns);
  }
  return text;
}

std::string formatNumber(double value, const char* format) {
  if (std::isnan(value)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// How a figure stands against its goal: "met", "missed by N x", or why it can't be told.
std::string verdict(const Comparison& c, double value, const Measured& figure,
                    const Measured* baseline) {
  if (!figure.error.empty()) return "did not run: " + figure.error;
  if (baseline != nullptr && !baseline->error.empty()) {
    return "baseline did not run: " + baseline->error;
  }
  if (c.goal == Goal::None) return "";
  if (std::isnan(value)) return "not measured";
  const bool atLeast = c.goal == Goal::RateAtLeast;
  if (atLeast ? value >= c.limit : value <= c.limit) return "met";
  return "missed by " + formatNumber(atLeast ? c.limit / value : value / c.limit, "%.2f") + "x";
}

std::string goalText(const Comparison& c) {
  switch (c.goal) {
    case Goal::None:
      return "-";
    case Goal::RatioAtMost:
      return "ratio <= " + formatNumber(c.limit, "%g");
    case Goal::MillisecondsAtMost:
      return "<= " + formatNumber(c.limit, "%g") + " ms";
    case Goal::RateAtLeast:
      return ">= " + formatNumber(c.limit, "%g") + " virtual s/s";
  }
  return "-";
}

// Passes every report on to the reporter the flags chose, keeps the figures, and at the end
// prints each comparison of kComparisons that ran.
class RatioReporter final : public benchmark::BenchmarkReporter {
 public:
  RatioReporter(benchmark::BenchmarkReporter& display, std::FILE* table)
      : display_(display), table_(table) {}

  bool ReportContext(const Context& context) override { return display_.ReportContext(context); }

  void ReportRuns(const std::vector<Run>& runs) override {
    display_.ReportRuns(runs);
    for (const Run& run : runs) keep(run);
  }

  void Finalize() override {
    display_.Finalize();
    std::cout.flush();
    printTable();
  }

  [[nodiscard]] bool anyFailed() const {
    return std::any_of(measured_.begin(), measured_.end(),
                       [](const auto& entry) { return !entry.second.error.empty(); });
  }

 private:
  void keep(const Run& run) {
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
    Measured& m = measured_[name];
    if (run.error_occurred) {
      m.error = run.error_message;
      return;
    }
    const double ns =
        run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    const auto counter = run.counters.find(std::string(kRateCounter));
    const double rate = counter == run.counters.end() ? kMissing : counter->second.value;
    if (run.run_type == Run::RT_Aggregate) {
      if (run.aggregate_name != "median") return;
      m.medianNanoseconds = ns;
      m.medianRate = rate;
      return;
    }
    m.nanoseconds.push_back(ns);
    if (!std::isnan(rate)) m.rates.push_back(rate);
  }

  [[nodiscard]] const Measured* find(std::string_view name) const {
    const auto it = measured_.find(std::string(name));
    return it == measured_.end() ? nullptr : &it->second;
  }

  void printRow(const char* figure, const char* time, const char* against, const char* baseTime,
                const char* ratio, const char* rate, const char* goal, const char* result) const {
    std::fprintf(table_, "%-28s %11s  %-27s %11s %6s %12s  %-20s %s\n", figure, time, against,
                 baseTime, ratio, rate, goal, result);
  }

  void printTable() const {
    std::fprintf(table_, "\n");
    printRow("figure (median)", "time", "against", "its time", "ratio", "virtual s/s", "goal",
             "result");
    for (const Comparison& c : kComparisons) {
      const Measured* figure = find(c.figure);
      if (figure == nullptr) continue;  // not built, or left out by the filter
      const Measured* baseline = c.baseline.empty() ? nullptr : find(c.baseline);
      const double ns = figure->time();
      const double baseNs = baseline != nullptr ? baseline->time() : kMissing;
      const double ratio = ns / baseNs;
      const double rate = figure->rate();
      const double value = c.goal == Goal::RatioAtMost          ? ratio
                           : c.goal == Goal::MillisecondsAtMost ? ns / 1e6
                                                                : rate;
      printRow(std::string(c.figure).c_str(), formatTime(ns).c_str(),
               c.baseline.empty() ? "-" : std::string(c.baseline).c_str(),
               formatTime(baseNs).c_str(), formatNumber(ratio, "%.2f").c_str(),
               formatNumber(rate, "%.0f").c_str(), goalText(c).c_str(),
               verdict(c, value, *figure, baseline).c_str());
    }
    std::fflush(table_);
  }

  benchmark::BenchmarkReporter& display_;
  std::FILE* table_;
  std::map<std::string, Measured> measured_;
};

// The table goes with the console report, and to standard error when the report is JSON or CSV.
std::FILE* tableStream(int argc, char** argv) {
  constexpr std::string_view kFormatFlag = "--benchmark_format=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with(kFormatFlag) && argument.substr(kFormatFlag.size()) != "console") {
      return stderr;
    }
  }
  return stdout;
}

}  // namespace

int main(int argc, char** argv) {
  std::FILE* table = tableStream(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(*benchmark::CreateDefaultDisplayReporter(), table);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.anyFailed() ? 1 : 0;
}
