// uvra_bench: the show's costs, each beside the limit it is held to, measured in the same run.
// Every benchmark runs five times, interleaved, unless the command line says otherwise; after
// the medians it prints a table of each figure's median, min and max, and of the ratio to its
// baseline (in Markdown too with --table_markdown=FILE). The exit code is 1 when a benchmark
// could not run, other than one skipped for what the machine lacks (a display).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_skip.h"

namespace {

enum class Goal { None, RatioAtMost, MillisecondsAtMost, RateAtLeast };

// What a figure's rate counts, and how the table shows it.
struct Rate {
  std::string_view counter;  // the benchmark's counter; empty: the figure has none
  double scale;              // the counter is divided by it for the table
  std::string_view unit;
};
constexpr Rate kNoRate{"", 1, ""};
// The show's benchmarks: virtual seconds played per wall second.
constexpr Rate kVirtualRate{"virtual_s_per_wall_s", 1, "virtual s/s"};
constexpr Rate kGigabytes{"bytes_per_second", 1e9, "GB/s"};

// A figure, the baseline it is divided by (none: it is held to a goal of its own), and its goal.
struct Comparison {
  std::string_view figure;
  std::string_view baseline;
  Goal goal;
  double limit;
  Rate rate = kNoRate;
};

constexpr Comparison kComparisons[] = {
    {"BM_PanFrame", "BM_PanFrameCopies", Goal::RatioAtMost, 1.35},
    {"BM_RevealRows", "BM_RevealRowCopies", Goal::None, 0},
    {"BM_DacToRgb32", "BM_WidenToRgb32", Goal::RatioAtMost, 2.0},
    {"BM_Crc32Screen", "BM_XorScreen", Goal::RateAtLeast, 10.0, kGigabytes},
    {"BM_PresentSdl/4", "", Goal::MillisecondsAtMost, 0.5},
    {"BM_PresentSdl/1", "", Goal::MillisecondsAtMost, 0.5},
    // At 960 x 720 a fifth of the rows blend two source rows: more than copies, no goal of its own.
    {"BM_DrawWindow/3", "BM_WindowRowCopies/3", Goal::None, 0},
    {"BM_DrawWindow/5", "BM_WindowRowCopies/5", Goal::RatioAtMost, 1.5},
    // What handing the picture to the X server adds to drawing it.
    {"BM_PresentWindowX11/3", "BM_DrawWindow/3", Goal::None, 0},
    {"BM_PresentWindowX11/5", "BM_DrawWindow/5", Goal::None, 0},
    // The CRT look of a refresh on the processor, for recordings: within a refresh at 1080.
    {"BM_CrtKernel1080", "BM_Memcpy8294400", Goal::None, 0},
    {"BM_CrtKernel1080", "", Goal::MillisecondsAtMost, 14.27},
    {"BM_CrtKernel2160", "BM_Memcpy8294400", Goal::None, 0},
    {"BM_LoadPicture/1", "BM_ReadRecordMemcpy64000/1", Goal::RatioAtMost, 5.0},
    {"BM_LoadPicture/2", "BM_ReadRecordMemcpy64000/2", Goal::None, 0},
    {"BM_ShowHeadless/plain", "", Goal::RateAtLeast, 100, kVirtualRate},
    {"BM_ShowHeadless/trace", "BM_ShowHeadless/plain", Goal::RatioAtMost, 2.0, kVirtualRate},
    {"BM_ShowHeadless/png_capture", "BM_ShowHeadless/plain", Goal::None, 0, kVirtualRate},
    // A seek to the end of a 30-second show, through the window, against the bare machine's run.
    {"BM_SeekWindow30s", "BM_RunMachine30s", Goal::MillisecondsAtMost, 50},
    // The same few look-ups a path at 250 screenshots as at 2000: no cost that grows with pairs.
    {"BM_CheckOutputs/250", "BM_ResolveEachPath/250", Goal::RatioAtMost, 3.0},
    {"BM_CheckOutputs/2000", "BM_ResolveEachPath/2000", Goal::RatioAtMost, 3.0},
};

// Missing figures are NaN, so that a ratio with one is NaN too and prints as "-".
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

[[nodiscard]] double median(std::vector<double> values) {
  if (values.empty()) return kMissing;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The least and the greatest of values, NaN for none.
struct Range {
  double min = kMissing;
  double max = kMissing;
};
[[nodiscard]] Range rangeOf(const std::vector<double>& values) {
  if (values.empty()) return {};
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  return {*lo, *hi};
}

// What the run measured of one benchmark, one entry a repetition, in the order they ran.
struct Measured {
  std::vector<double> nanoseconds;  // real time per iteration
  std::map<std::string, std::vector<double>, std::less<>> counters;
  std::string error;
  std::string skipped;  // why the machine could not run it, when it could not

  [[nodiscard]] double time() const { return median(nanoseconds); }
  [[nodiscard]] std::vector<double> rates(const Rate& rate) const {
    const auto it = counters.find(rate.counter);
    if (it == counters.end()) return {};
    std::vector<double> scaled;
    for (const double v : it->second) scaled.push_back(v / rate.scale);
    return scaled;
  }
};

// The ratio of each repetition of figure to the same repetition of baseline, which ran beside it.
std::vector<double> pairedRatios(const Measured& figure, const Measured& baseline) {
  std::vector<double> ratios;
  const size_t n = std::min(figure.nanoseconds.size(), baseline.nanoseconds.size());
  for (size_t i = 0; i < n; ++i) ratios.push_back(figure.nanoseconds[i] / baseline.nanoseconds[i]);
  return ratios;
}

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

// "min-max", each as format gives it, or "-" when there is none.
std::string formatRange(const Range& range, const char* format) {
  if (std::isnan(range.min)) return "-";
  return formatNumber(range.min, format) + "-" + formatNumber(range.max, format);
}

// How a figure stands against its goal: "met", "missed by N x", or why it can't be told.
std::string verdict(const Comparison& c, double value, const Measured& figure,
                    const Measured* baseline) {
  if (!figure.skipped.empty()) return "skipped: " + figure.skipped;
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
      return ">= " + formatNumber(c.limit, "%g") + " " + std::string(c.rate.unit);
  }
  return "-";
}

// Keeps every repetition's figures, passes the medians (or, without repetitions, the runs) on to
// the reporter the flags chose, and at the end prints each comparison of kComparisons that ran.
class RatioReporter final : public benchmark::BenchmarkReporter {
 public:
  RatioReporter(benchmark::BenchmarkReporter& display, std::FILE* table, std::string markdownPath)
      : display_(display), table_(table), markdownPath_(std::move(markdownPath)) {}

  bool ReportContext(const Context& context) override { return display_.ReportContext(context); }

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      keep(run);
      const bool repeated = run.repetitions > 1;
      if (!repeated || (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")) {
        shown.push_back(run);
      }
    }
    if (!shown.empty()) display_.ReportRuns(shown);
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
      if (run.error_message.starts_with(bench::kSkipped)) {
        m.skipped = run.error_message.substr(bench::kSkipped.size());
      } else {
        m.error = run.error_message;
      }
      return;
    }
    if (run.run_type == Run::RT_Aggregate) return;  // the table makes its own from the runs
    m.nanoseconds.push_back(run.GetAdjustedRealTime() * 1e9 /
                            benchmark::GetTimeUnitMultiplier(run.time_unit));
    for (const auto& [counter, value] : run.counters) m.counters[counter].push_back(value.value);
  }

  [[nodiscard]] const Measured* find(std::string_view name) const {
    const auto it = measured_.find(std::string(name));
    return it == measured_.end() ? nullptr : &it->second;
  }

  using Row = std::array<std::string, 10>;

  void printTable() const {
    std::vector<Row> rows{{"figure", "median", "min-max", "against", "its median", "ratio",
                           "min-max", "rate (median, min-max)", "goal", "result"}};
    for (const Comparison& c : kComparisons) {
      const Measured* figure = find(c.figure);
      if (figure == nullptr) continue;  // not built, or left out by the filter
      rows.push_back(rowFor(c, *figure, c.baseline.empty() ? nullptr : find(c.baseline)));
    }
    std::fprintf(table_, "\n");
    for (const Row& r : rows) {
      std::fprintf(table_, "%-28s %11s %-21s %-27s %11s %6s %-11s %-22s %-24s %s\n", r[0].c_str(),
                   r[1].c_str(), r[2].c_str(), r[3].c_str(), r[4].c_str(), r[5].c_str(),
                   r[6].c_str(), r[7].c_str(), r[8].c_str(), r[9].c_str());
    }
    std::fflush(table_);
    if (!markdownPath_.empty()) writeMarkdown(rows);
  }

  [[nodiscard]] static Row rowFor(const Comparison& c, const Measured& figure,
                                  const Measured* baseline) {
    const double ns = figure.time();
    const Range times = rangeOf(figure.nanoseconds);
    const double baseNs = baseline != nullptr ? baseline->time() : kMissing;
    const double ratio = ns / baseNs;
    const Range ratios = baseline != nullptr ? rangeOf(pairedRatios(figure, *baseline)) : Range{};
    const std::vector<double> rates = figure.rates(c.rate);
    const double rate = median(rates);
    const double value = c.goal == Goal::RatioAtMost          ? ratio
                         : c.goal == Goal::MillisecondsAtMost ? ns / 1e6
                                                              : rate;
    return {std::string(c.figure),
            formatTime(ns),
            std::isnan(times.min) ? "-" : formatTime(times.min) + "-" + formatTime(times.max),
            c.baseline.empty() ? "-" : std::string(c.baseline),
            formatTime(baseNs),
            formatNumber(ratio, "%.2f"),
            formatRange(ratios, "%.2f"),
            c.rate.counter.empty()
                ? "-"
                : formatNumber(rate, "%.4g") + " (" + formatRange(rangeOf(rates), "%.4g") + ") " +
                      std::string(c.rate.unit),
            goalText(c),
            verdict(c, value, figure, baseline)};
  }

  // The same table in Markdown, for bench/README.md.
  void writeMarkdown(const std::vector<Row>& rows) const {
    std::FILE* out = std::fopen(markdownPath_.c_str(), "w");
    if (out == nullptr) {
      std::fprintf(stderr, "uvra_bench: can't write %s\n", markdownPath_.c_str());
      return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
      for (size_t k = 0; k < rows[i].size(); ++k) {
        const std::string& cell = rows[i][k];
        const bool name = i > 0 && (k == 0 || k == 3) && cell != "-";
        std::fprintf(out, name ? "| `%s` " : "| %s ", cell.c_str());
      }
      std::fprintf(out, "|\n");
      if (i == 0) {
        for (size_t k = 0; k < rows[i].size(); ++k) std::fprintf(out, "|---");
        std::fprintf(out, "|\n");
      }
    }
    std::fclose(out);
  }

  benchmark::BenchmarkReporter& display_;
  std::FILE* table_;
  std::string markdownPath_;  // where to write the table in Markdown too; empty: nowhere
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

constexpr std::string_view kMarkdownFlag = "--table_markdown=";

// The command line with the house's defaults: five repetitions, interleaved so that each figure
// and its baseline meet the same state of the machine, unless it asks for a number of its own.
// The table needs every repetition, so a request to show the aggregates alone is left to it;
// --table_markdown=FILE, this program's own, is taken out into markdownPath.
std::vector<char*> withDefaults(int argc, char** argv, std::string& markdownPath) {
  static char kRepetitions[] = "--benchmark_repetitions=5";
  static char kInterleaving[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> arguments{argv[0]};
  bool repetitions = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--benchmark_display_aggregates_only")) continue;
    if (argument.starts_with(kMarkdownFlag)) {
      markdownPath = argument.substr(kMarkdownFlag.size());
      continue;
    }
    repetitions = repetitions || argument.starts_with("--benchmark_repetitions");
    arguments.push_back(argv[i]);
  }
  if (!repetitions) arguments.insert(arguments.begin() + 1, {kRepetitions, kInterleaving});
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  std::FILE* table = tableStream(argc, argv);
  std::string markdownPath;
  std::vector<char*> arguments = withDefaults(argc, argv, markdownPath);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  RatioReporter reporter(*benchmark::CreateDefaultDisplayReporter(), table, markdownPath);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.anyFailed() ? 1 : 0;
}
