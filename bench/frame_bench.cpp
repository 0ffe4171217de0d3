// The per-refresh work, each beside the same memory traffic done plainly: a pan frame against
// memcpy of its pieces between the same screens, the DAC conversion against the same bytes
// widened without a lookup, the trace's checksum against one read of the screen.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/shared/colour.h"
#include "pc/crc32.h"
#include "pc/machine.h"
#include "sequence/intro.h"
#include "video/lines.h"
#include "video/screens.h"

namespace {

constexpr int16_t kFirstPanOffset = 1;
constexpr int16_t kLastPanOffset = 194;

// Fills a screen with a picture-like pattern, so that no copy meets a page of zeros only.
void fillPattern(uvra::Screen screen, uint8_t salt) {
  uint8_t* bytes = uvra::ScreenBytes(screen);
  for (uint32_t i = 0; i < uvra::kScreenBytes; ++i) {
    bytes[i] = static_cast<uint8_t>(i * 7 + i / uvra::kScreenWidth + salt);
  }
}

// A fresh machine with the show's three screens, slots 2 and 3 holding picture-like patterns, as
// the pan finds them.
class PanScreens {
 public:
  PanScreens() : current_(machine_) {
    uvra::ClearProgramGlobals();
    uvra::InitScreens();
    uvra::AllocateScreens(3);
    fillPattern(uvra::ScreenTable.handle[2], 1);
    fillPattern(uvra::ScreenTable.handle[3], 2);
  }
  // The pan's offsets in turn, from the first to the last and round again.
  int16_t nextOffset() {
    const int16_t offset = offset_;
    offset_ = offset_ == kLastPanOffset ? kFirstPanOffset : static_cast<int16_t>(offset_ + 1);
    return offset;
  }

 private:
  pc::Machine machine_;
  pc::ScopedMachine current_;
  int16_t offset_ = kFirstPanOffset;
};

// One frame of the pan as the show makes it: two rectangle copies into the composition screen and
// its copy to the display, with the machine clock charged for each, on a fresh machine.
void BM_PanFrame(benchmark::State& state) {
  PanScreens screens;
  for (auto _ : state) {
    uvra::ShowPanFrame(screens.nextOffset());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * uvra::kScreenBytes);
}
BENCHMARK(BM_PanFrame)->UseRealTime();

// The pan frame's bytes moved by plain memcpy between the same screens in the same pieces: the
// 200 rows of each picture's part into the composition screen, then the whole of it to the
// display. What the pan frame costs beyond it is the machine's own.
void BM_PanFrameCopies(benchmark::State& state) {
  PanScreens screens;
  uint8_t* composition = uvra::ScreenBytes(uvra::ScreenTable.handle[1]);
  const uint8_t* left = uvra::ScreenBytes(uvra::ScreenTable.handle[2]);
  const uint8_t* right = uvra::ScreenBytes(uvra::ScreenTable.handle[3]);
  uint8_t* display = uvra::ScreenBytes(uvra::DisplayScreen);
  for (auto _ : state) {
    const auto offset = static_cast<size_t>(screens.nextOffset());
    for (size_t row = 0; row < pc::kVideoHeight; ++row) {
      const size_t at = row * pc::kVideoWidth;
      std::memcpy(composition + at, left + at + offset, pc::kVideoWidth - offset);
    }
    for (size_t row = 0; row < pc::kVideoHeight; ++row) {
      const size_t at = row * pc::kVideoWidth;
      std::memcpy(composition + at + pc::kVideoWidth - offset, right + at, offset);
    }
    std::memcpy(display, composition, uvra::kScreenBytes);
    benchmark::DoNotOptimize(display);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * uvra::kScreenBytes);
}
BENCHMARK(BM_PanFrameCopies)->UseRealTime();

// One pass of a reveal: each of the 200 rows of a picture copied to the display by CopyRow, with
// the machine clock charged for each, as the reveals' passes do twenty thousand times a show.
void BM_RevealRows(benchmark::State& state) {
  PanScreens screens;
  const uvra::Screen picture = uvra::ScreenTable.handle[2];
  int16_t shift = 0;
  for (auto _ : state) {
    for (int16_t row = 0; row < 200; ++row) {
      uvra::CopyRow(static_cast<int16_t>((row + shift) % 200), picture, row, uvra::DisplayScreen);
    }
    shift = static_cast<int16_t>((shift + 1) % 200);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * uvra::kScreenBytes);
}
BENCHMARK(BM_RevealRows)->UseRealTime();

// The reveal pass's rows moved by plain memcpy between the same screens: what it costs beyond
// them is the machine's own and the way each row is moved.
void BM_RevealRowCopies(benchmark::State& state) {
  PanScreens screens;
  const uint8_t* picture = uvra::ScreenBytes(uvra::ScreenTable.handle[2]);
  uint8_t* display = uvra::ScreenBytes(uvra::DisplayScreen);
  size_t shift = 0;
  size_t width = pc::kVideoWidth;
  for (auto _ : state) {
    benchmark::DoNotOptimize(width);  // a length the compiler cannot see, as a library call
    for (size_t row = 0; row < pc::kVideoHeight; ++row) {
      std::memcpy(display + row * pc::kVideoWidth,
                  picture + (row + shift) % pc::kVideoHeight * pc::kVideoWidth, width);
    }
    shift = (shift + 1) % pc::kVideoHeight;
    benchmark::DoNotOptimize(display);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * uvra::kScreenBytes);
}
BENCHMARK(BM_RevealRowCopies)->UseRealTime();

// A refresh's indices in no order, every one of them.
std::vector<uint8_t> scatteredIndices() {
  std::vector<uint8_t> pixels(pc::kVideoBytes);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<uint8_t>((i * 2'654'435'761u) >> 24);
  }
  return pixels;
}

// One refresh through the DAC into 32-bit colours, as the window shows each refresh.
void BM_DacToRgb32(benchmark::State& state) {
  const std::vector<uint8_t> pixels = scatteredIndices();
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

// The same 64,000 indices made 32-bit pixels row by row without a lookup, each the grey of its
// own value: the same bytes read and written in the same order, sixteen indices a load and four
// pixels a store as the conversion does them (SSE2). What the conversion costs beyond it is the
// palette's lookup.
void widenRow(const uint8_t* from, uint32_t* to) {
  size_t x = 0;
#if defined(__SSE2__)
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF00'0000u));
  for (; x + 16 <= pc::kVideoWidth; x += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
    const __m128i low = _mm_unpacklo_epi8(sixteen, sixteen);
    const __m128i high = _mm_unpackhi_epi8(sixteen, sixteen);
    const __m128i quarters[] = {_mm_unpacklo_epi16(low, low), _mm_unpackhi_epi16(low, low),
                                _mm_unpacklo_epi16(high, high), _mm_unpackhi_epi16(high, high)};
    for (int k = 0; k < 4; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x + 4 * k),
                       _mm_or_si128(quarters[k], opaque));
    }
  }
#endif
  for (; x < pc::kVideoWidth; ++x) to[x] = 0xFF00'0000u | from[x] * 0x01'0101u;
}

void BM_WidenToRgb32(benchmark::State& state) {
  const std::vector<uint8_t> pixels = scatteredIndices();
  std::vector<uint32_t> out(pc::kVideoBytes);
  for (auto _ : state) {
    for (size_t row = 0; row < pc::kVideoBytes; row += pc::kVideoWidth) {
      widenRow(pixels.data() + row, out.data() + row);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pc::kVideoBytes * 4);
}
BENCHMARK(BM_WidenToRgb32)->UseRealTime();

// The trace's checksum of one screen, as it is taken at every refresh and every phase.
void BM_Crc32Screen(benchmark::State& state) {
  const std::vector<uint8_t> pixels = scatteredIndices();
  for (auto _ : state) benchmark::DoNotOptimize(pc::crc32(pixels));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pc::kVideoBytes);
}
BENCHMARK(BM_Crc32Screen)->UseRealTime();

// The same 64,000 bytes read once and folded by exclusive or, sixty-four a step into four
// accumulators (SSE2): the least any checksum of them reads.
void BM_XorScreen(benchmark::State& state) {
  const std::vector<uint8_t> pixels = scatteredIndices();
  static_assert(pc::kVideoBytes % 64 == 0);
  for (auto _ : state) {
#if defined(__SSE2__)
    __m128i a = _mm_setzero_si128();
    __m128i b = a;
    __m128i c = a;
    __m128i d = a;
    for (size_t i = 0; i < pixels.size(); i += 64) {
      const auto* at = reinterpret_cast<const __m128i*>(pixels.data() + i);
      a = _mm_xor_si128(a, _mm_loadu_si128(at));
      b = _mm_xor_si128(b, _mm_loadu_si128(at + 1));
      c = _mm_xor_si128(c, _mm_loadu_si128(at + 2));
      d = _mm_xor_si128(d, _mm_loadu_si128(at + 3));
    }
    benchmark::DoNotOptimize(_mm_xor_si128(_mm_xor_si128(a, b), _mm_xor_si128(c, d)));
#else
    uint64_t folded = 0;
    for (size_t i = 0; i < pixels.size(); i += sizeof folded) {
      uint64_t eight = 0;
      std::memcpy(&eight, pixels.data() + i, sizeof eight);
      folded ^= eight;
    }
    benchmark::DoNotOptimize(folded);
#endif
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pc::kVideoBytes);
}
BENCHMARK(BM_XorScreen)->UseRealTime();

}  // namespace
