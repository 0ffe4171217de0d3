// LoadPicture of each stored record against the floor of its work: the same reads of the store
// and writing a screen's 64,000 bytes with memcpy.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "pc/dos_files.h"
#include "pc/machine.h"
#include "picture/loader.h"
#include "picture/store_format.h"
#include "sequence/intro.h"
#include "video/screens.h"

namespace {

constexpr const char* kStoreName = "UVRA.EXE";  // the store, opened in the current folder
constexpr std::array<uint32_t, 2> kRecordOffsets = {uvra::kFirstRecordOffset,
                                                    uvra::kSecondRecordOffset};

constexpr const char* kNoStore =
    "no UVRA.EXE in the current folder; run uvra_bench in the build folder";

// How many bytes LoadPicture reads of stored record number (1 or 2) after its title: the palette
// block's size and the block (one byte a grey entry, three a coloured one), the two markers and
// the layout, the packed block's size and the block. Nothing without a store.
std::optional<uint32_t> loadedBytes(int64_t number) {
  const uint32_t offset = kRecordOffsets[static_cast<size_t>(number - 1)] + uvra::kTitleBytes;
  std::ifstream store(kStoreName, std::ios::binary);
  store.seekg(offset);
  const auto byte = [&store] { return static_cast<uint8_t>(store.get()); };
  const auto word = [&byte] { return static_cast<uint32_t>(byte() | byte() << 8); };
  uint32_t bytes = 2;
  if (word() != 0) {
    for (int entry = 0; entry < 256; ++entry) {
      const uint32_t entryBytes = byte() >= uvra::kGreyBase ? 1 : 3;
      store.ignore(entryBytes - 1);
      bytes += entryBytes;
    }
  }
  store.ignore(3);
  const uint32_t packed = word();
  if (!store) return std::nullopt;
  return bytes + 3 + 2 + packed;
}

// The store's file work of LoadPicture without its decoding, and a screen's worth of memcpy for
// its writing: open, status, position after the title, then the reads the DOS file services make
// (a block read ahead, then the rest straight into memory), close.
void BM_ReadRecordMemcpy64000(benchmark::State& state) {
  const std::optional<uint32_t> loaded = loadedBytes(state.range(0));
  if (!loaded || *loaded <= pc::DosFiles::kReadAheadBytes) {
    state.SkipWithError(kNoStore);
    return;
  }
  const off_t offset = kRecordOffsets[static_cast<size_t>(state.range(0) - 1)] + uvra::kTitleBytes;
  std::vector<uint8_t> ahead(pc::DosFiles::kReadAheadBytes);
  std::vector<uint8_t> bytes(*loaded);
  std::vector<uint8_t> decoded(uvra::kScreenBytes, 0x5A);
  std::vector<uint8_t> screen(uvra::kScreenBytes);
  const size_t rest = *loaded - ahead.size();
  for (auto _ : state) {
    const int fd = ::open(kStoreName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    const bool read =
        fd >= 0 && ::fstat(fd, &status) == 0 && ::lseek(fd, offset, SEEK_SET) == offset &&
        ::read(fd, ahead.data(), ahead.size()) == static_cast<ssize_t>(ahead.size()) &&
        ::read(fd, bytes.data(), rest) == static_cast<ssize_t>(rest);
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
  if (!loadedBytes(state.range(0))) {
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
      uvra::LoadPicture(kStoreName, kRecordOffsets[static_cast<size_t>(state.range(0) - 1)],
                        uvra::ScreenTable.handle[2]);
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
