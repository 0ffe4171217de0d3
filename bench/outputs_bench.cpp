// Telling the files a show writes apart, from each other and from the store, before the show:
// with hundreds of screenshots, a look-up a path rather than one for every pair of them.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "host/native/command_line.h"
#include "host/native/output_paths.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// A show with a trace, a folder recording and count screenshots, every other one over a file that
// is there already, all in folder.
host::Options manyOutputs(const fs::path& folder, int64_t count) {
  host::Options options;
  options.headless = true;
  options.tracePath = folder / "show.jsonl";
  options.capturePath = folder / "frames";
  for (int64_t i = 0; i < count; ++i) {
    const fs::path shot = folder / ("shot-" + std::to_string(i) + ".png");
    if (i % 2 == 0) std::ofstream(shot).put('x');
    options.screenshots.push_back({static_cast<uint64_t>(i) * 100, shot.string()});
  }
  return options;
}

// Every path the show names, as the check takes them: the store, the trace, the recording, then
// the screenshots.
std::vector<fs::path> namedPaths(const host::Options& options) {
  std::vector<fs::path> paths{"UVRA.EXE", options.tracePath, options.capturePath};
  for (const host::ScreenshotRequest& shot : options.screenshots) paths.emplace_back(shot.path);
  return paths;
}

void BM_CheckOutputs(benchmark::State& state) {
  const TemporaryFolder folder("uvra_bench_outputs");
  const host::Options options = manyOutputs(folder.path(), state.range(0));
  for (auto _ : state) {
    if (const auto problem = host::checkOutputs(options)) {
      state.SkipWithError(problem->c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CheckOutputs)->Arg(250)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The least that any check of the same paths does: each looked up once, its inode and where
// writing to it would write.
void BM_ResolveEachPath(benchmark::State& state) {
  const TemporaryFolder folder("uvra_bench_outputs");
  const std::vector<fs::path> paths = namedPaths(manyOutputs(folder.path(), state.range(0)));
  for (auto _ : state) {
    for (const fs::path& path : paths) {
      struct stat info {};
      benchmark::DoNotOptimize(::stat(path.c_str(), &info));
      std::error_code ec;
      benchmark::DoNotOptimize(fs::weakly_canonical(fs::absolute(path, ec), ec));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ResolveEachPath)->Arg(250)->Arg(2000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
