// The CRT look on the processor, as recordings and screenshots draw it: a refresh into a
// 1920 x 1080 frame (its 4:3 picture, 1440 x 1080, crt-2x), against a memcpy of that frame's
// 8,294,400 bytes (BM_Memcpy8294400, beside the other copies); and a 2880 x 2160 screenshot's
// (crt-4x).
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "host/shared/crt_look.h"

namespace {

constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;

// A picture-like refresh: every index, in runs, through a DAC of every level.
struct Refresh {
  std::array<uint8_t, pc::kVideoBytes> indices{};
  std::array<uint8_t, 768> dac{};
  Refresh() {
    for (size_t i = 0; i < indices.size(); ++i) {
      indices[i] = static_cast<uint8_t>(i / 3 * 7 + i / pc::kVideoWidth);
    }
    for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i * 5 % 64);
  }
};

// The picture drawn into width x height at the left of a frame rowPixels wide.
void drawCrt(benchmark::State& state, int width, int height, size_t rowPixels) {
  const Refresh refresh;
  const host::LookVariant variant = host::chooseLook(width, height, host::Look::Crt);
  host::CrtKernel kernel(variant, width, height);
  std::vector<uint32_t> frame(rowPixels * static_cast<size_t>(height));
  for (auto _ : state) {
    kernel.draw(refresh.indices, refresh.dac, host::kArgb8888, frame.data(), rowPixels);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(host::nameOf(variant)));
}

void BM_CrtKernel1080(benchmark::State& state) {
  drawCrt(state, kFrameHeight * 4 / 3, kFrameHeight, kFrameWidth);
}
BENCHMARK(BM_CrtKernel1080)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CrtKernel2160(benchmark::State& state) {
  drawCrt(state, 2880, 2160, 2880);
}
BENCHMARK(BM_CrtKernel2160)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
