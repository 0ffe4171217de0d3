// LoadPicture of each stored record against the floor of its work: reading the record from the
// store and writing a screen's 64,000 bytes with memcpy. Built once the loader is in the tree.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <vector>

#include "pc/machine.h"
#include "picture/loader.h"
#include "sequence/intro.h"
#include "video/screens.h"

namespace {

constexpr const char* kStoreName = "UVRA.EXE";  // the store, opened in the current folder
// Where the two records start in the store; the second runs to the end of the file.
constexpr std::array<uint32_t, 2> kRecordOffsets = {13'056, 76'602};

constexpr const char* kNoStore =
    "no UVRA.EXE in the current folder; run uvra_bench in the build folder";

// The offset and length of stored record number (1 or 2), or a length of 0 without a store.
struct Record {
  uint32_t offset = 0;
  uint32_t length = 0;
};
Record storedRecord(int64_t number) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(kStoreName, ec);
  const uint32_t offset = kRecordOffsets[static_cast<size_t>(number - 1)];
  if (ec || size <= offset) return {offset, 0};
  const uint64_t end = number == 1 ? kRecordOffsets[1] : size;
  return {offset, static_cast<uint32_t>(end - offset)};
}

// Open, position, one read of the whole record, close; then a screen's worth of memcpy.
void BM_ReadRecordMemcpy64000(benchmark::State& state) {
  const Record record = storedRecord(state.range(0));
  if (record.length == 0) {
    state.SkipWithError(kNoStore);
    return;
  }
  std::vector<uint8_t> bytes(record.length);
  std::vector<uint8_t> decoded(uvra::kScreenBytes, 0x5A);
  std::vector<uint8_t> screen(uvra::kScreenBytes);
  for (auto _ : state) {
    const int fd = ::open(kStoreName, O_RDONLY);
    const bool read = fd >= 0 && ::lseek(fd, record.offset, SEEK_SET) == record.offset &&
                      ::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) ::close(fd);
    if (!read) {
      state.SkipWithError("the store could not be read");
      return;
    }
    std::memcpy(screen.data(), decoded.data(), screen.size());
    benchmark::DoNotOptimize(bytes.data());
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReadRecordMemcpy64000)->Arg(1)->Arg(2)->UseRealTime();

// LoadPicture of one stored record into slot 2 of a fresh machine with the show's three screens.
void BM_LoadPicture(benchmark::State& state) {
  const Record record = storedRecord(state.range(0));
  if (record.length == 0) {
    state.SkipWithError(kNoStore);
    return;
  }
  pc::Machine machine;
  const pc::ScopedMachine current(machine);
  uvra::ClearProgramGlobals();
  uvra::InitScreens();
  uvra::AllocateScreens(3);
  for (auto _ : state) {
    try {
      uvra::LoadPicture(kStoreName, record.offset, uvra::ScreenTable.handle[2]);
    } catch (const pc::ProgramExit& exit) {
      state.SkipWithError(
          ("LoadPicture stopped the program with exit code " + std::to_string(exit.code)).c_str());
      return;
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LoadPicture)->Arg(1)->Arg(2)->UseRealTime();

}  // namespace
