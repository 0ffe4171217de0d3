// The per-refresh work against the speed of memory: a pan frame against a plain copy of the bytes
// it moves, and the DAC conversion against a plain copy of the bytes it writes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "host/shared/colour.h"
#include "pc/crc32.h"
#include "pc/machine.h"
#include "sequence/intro.h"
#include "video/screens.h"

namespace {

constexpr int16_t kFirstPanOffset = 1;
constexpr int16_t kLastPanOffset = 194;

// memcpy of bytes from one buffer to another: the floor for any work that moves as many bytes.
void copyBytes(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> from(bytes, 0x5A);
  std::vector<uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_Memcpy64000(benchmark::State& state) {
  copyBytes(state, 64'000);
}
BENCHMARK(BM_Memcpy64000)->UseRealTime();

void BM_Memcpy128000(benchmark::State& state) {
  copyBytes(state, 128'000);
}
BENCHMARK(BM_Memcpy128000)->UseRealTime();

void BM_Memcpy256000(benchmark::State& state) {
  copyBytes(state, 256'000);
}
BENCHMARK(BM_Memcpy256000)->UseRealTime();

// The bytes of a 960 x 720 window's 32-bit pixels: what presenting one refresh writes.
void BM_Memcpy2764800(benchmark::State& state) {
  copyBytes(state, 2'764'800);
}
BENCHMARK(BM_Memcpy2764800)->UseRealTime();

// The bytes of a 1920 x 1080 frame's 32-bit pixels: what the CRT look is drawn into at 1080.
void BM_Memcpy8294400(benchmark::State& state) {
  copyBytes(state, 8'294'400);
}
BENCHMARK(BM_Memcpy8294400)->UseRealTime()->Unit(benchmark::kMillisecond);

// Fills a screen with a picture-like pattern, so that no copy meets a page of zeros only.
void fillPattern(uvra::Screen screen, uint8_t salt) {
  uint8_t* bytes = uvra::ScreenBytes(screen);
  for (uint32_t i = 0; i < uvra::kScreenBytes; ++i) {
    bytes[i] = static_cast<uint8_t>(i * 7 + i / uvra::kScreenWidth + salt);
  }
}

// One frame of the pan as the show makes it: two rectangle copies into the composition screen and
// its copy to the display, with the machine clock charged for each, on a fresh machine.
void BM_PanFrame(benchmark::State& state) {
  pc::Machine machine;
  const pc::ScopedMachine current(machine);
  uvra::ClearProgramGlobals();
  uvra::InitScreens();
  uvra::AllocateScreens(3);
  fillPattern(uvra::ScreenTable.handle[2], 1);
  fillPattern(uvra::ScreenTable.handle[3], 2);
  int16_t offset = kFirstPanOffset;
  for (auto _ : state) {
    uvra::ShowPanFrame(offset);
    offset = offset == kLastPanOffset ? kFirstPanOffset : static_cast<int16_t>(offset + 1);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * uvra::kScreenBytes);
}
BENCHMARK(BM_PanFrame)->UseRealTime();

// One refresh through the DAC into 32-bit colours, as the window shows each refresh.
void BM_DacToRgb32(benchmark::State& state) {
  std::vector<uint8_t> pixels(pc::kVideoBytes);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<uint8_t>((i * 2'654'435'761u) >> 24);  // every index, in no order
  }
  std::array<uint8_t, 768> dac{};
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i % 64);
  const std::span<const uint8_t, pc::kVideoBytes> indices(pixels);
  std::vector<uint32_t> out(pc::kVideoBytes);
  for (auto _ : state) {
    host::convertFrame(indices, host::colourTableOf(dac, host::kArgb8888), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pc::kVideoBytes * 4);
}
BENCHMARK(BM_DacToRgb32)->UseRealTime();

// The trace's checksum of one screen, as it is taken at every refresh and every phase.
void BM_Crc32Screen(benchmark::State& state) {
  std::vector<uint8_t> pixels(pc::kVideoBytes);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<uint8_t>((i * 2'654'435'761u) >> 24);
  }
  for (auto _ : state) benchmark::DoNotOptimize(pc::crc32(pixels));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pc::kVideoBytes);
}
BENCHMARK(BM_Crc32Screen)->UseRealTime();

}  // namespace
