#include "pack/record_encoder.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "pack/error.h"
#include "picture/store_format.h"
#include "video/screens.h"

namespace pack {
namespace {

constexpr uint32_t kByteRunLongest = 255;     // a byte run's count
constexpr uint32_t kWordRunLongest = 65'535;  // a word run's count
constexpr uint32_t kRunPays = 4;      // a byte run of 3 bytes beats literals from 4 pixels on
constexpr uint8_t kGreyLargest = 63;  // the largest 6-bit component

// Calls visit(colour, length) for each stretch of equal pixels, first to last.
template <typename Visit>
void forEachStretch(std::span<const uint8_t> ordered, Visit visit) {
  for (size_t i = 0; i < ordered.size();) {
    size_t end = i + 1;
    while (end < ordered.size() && ordered[end] == ordered[i]) ++end;
    visit(ordered[i], static_cast<uint32_t>(end - i));
    i = end;
  }
}

// The bytes that code one stretch of equal pixels. Items only ever cover pixels of one colour,
// so the cheapest coding of the whole is the cheapest coding of each stretch.
uint32_t stretchCost(uint32_t length, bool isMarker, bool wordRuns) {
  if (wordRuns) {
    if (length > kByteRunLongest) return 4;  // one word run (no stretch exceeds 64,000)
    if (isMarker || length >= kRunPays) return 3;
    return length;
  }
  const uint32_t fullRuns = length / kByteRunLongest;
  const uint32_t rest = length % kByteRunLongest;
  const uint32_t restCost = rest == 0 ? 0 : (isMarker || rest >= kRunPays) ? 3 : rest;
  return 3 * fullRuns + restCost;
}

void appendRun(std::vector<uint8_t>& out, uint8_t marker, uint8_t colour, uint32_t count,
               bool word) {
  out.push_back(marker);
  out.push_back(colour);
  out.push_back(static_cast<uint8_t>(count));
  if (word) out.push_back(static_cast<uint8_t>(count >> 8));
}

void appendWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// Orders marker candidates: the cheapest first and, between equally cheap colours, one that the
// pixels never use, then the lower.
struct CheaperMarker {
  const std::array<int64_t, 256>& extra;
  const std::array<bool, 256>& used;
  bool operator()(uint8_t a, uint8_t b) const {
    if (extra[a] != extra[b]) return extra[a] < extra[b];
    return !used[a] && used[b];
  }
};

}  // namespace

std::vector<uint8_t> inLayoutOrder(std::span<const uint8_t> pixels, Layout layout) {
  if (layout == Layout::Rows) return {pixels.begin(), pixels.end()};
  std::vector<uint8_t> ordered;
  ordered.reserve(pixels.size());
  for (int x = 0; x < uvra::kScreenWidth; ++x) {
    for (int y = 0; y < uvra::kScreenHeight; ++y)
      ordered.push_back(pixels[y * uvra::kScreenWidth + x]);
  }
  return ordered;
}

Markers chooseMarkers(std::span<const uint8_t> ordered) {
  // What making each colour a marker adds, with two markers (word runs) and with one.
  std::array<int64_t, 256> extraTwo{};
  std::array<int64_t, 256> extraOne{};
  int64_t plainTwo = 0;  // the whole coded with no marker colour, word runs at hand
  int64_t plainOne = 0;  // the same, byte runs only
  forEachStretch(ordered, [&](uint8_t colour, uint32_t length) {
    const uint32_t two = stretchCost(length, false, true);
    const uint32_t one = stretchCost(length, false, false);
    plainTwo += two;
    plainOne += one;
    extraTwo[colour] += int64_t{stretchCost(length, true, true)} - two;
    extraOne[colour] += int64_t{stretchCost(length, true, false)} - one;
  });
  std::array<bool, 256> used{};
  for (const uint8_t colour : ordered) used[colour] = true;
  std::array<uint8_t, 256> colours{};
  std::iota(colours.begin(), colours.end(), uint8_t{0});
  const uint8_t cheapestOne =
      *std::min_element(colours.begin(), colours.end(), CheaperMarker{extraOne, used});
  std::stable_sort(colours.begin(), colours.end(), CheaperMarker{extraTwo, used});
  const Markers two{colours[0], colours[1]};
  const int64_t costTwo = plainTwo + extraTwo[two.byteRun] + extraTwo[two.wordRun];
  const int64_t costOne = plainOne + extraOne[cheapestOne];
  if (costOne < costTwo) return {cheapestOne, cheapestOne};
  return two;
}

std::vector<uint8_t> packPixels(std::span<const uint8_t> ordered, Markers markers) {
  const bool wordRuns = markers.byteRun != markers.wordRun;
  std::vector<uint8_t> out;
  out.reserve(ordered.size());
  forEachStretch(ordered, [&](uint8_t colour, uint32_t length) {
    const bool isMarker = colour == markers.byteRun || colour == markers.wordRun;
    if (wordRuns && length > kByteRunLongest) {
      for (; length > 0; length -= std::min(length, kWordRunLongest)) {
        appendRun(out, markers.wordRun, colour, std::min(length, kWordRunLongest), true);
      }
      return;
    }
    for (; length >= kByteRunLongest; length -= kByteRunLongest) {
      appendRun(out, markers.byteRun, colour, kByteRunLongest, false);
    }
    if (length == 0) return;
    if (isMarker || length >= kRunPays) {
      appendRun(out, markers.byteRun, colour, length, false);
    } else {
      out.insert(out.end(), length, colour);
    }
  });
  return out;
}

std::vector<uint8_t> paletteBlock(const Palette6& palette) {
  std::vector<uint8_t> block;
  for (size_t k = 0; k < palette.size(); k += 3) {
    const uint8_t r = palette[k];
    const uint8_t g = palette[k + 1];
    const uint8_t b = palette[k + 2];
    if (r == g && g == b && r <= kGreyLargest) {
      block.push_back(static_cast<uint8_t>(uvra::kGreyBase + r));
    } else {
      block.insert(block.end(), {r, g, b});
    }
  }
  return block;
}

std::vector<uint8_t> encodeRecord(std::string_view title, const Palette6* palette, Layout layout,
                                  std::span<const uint8_t> pixels) {
  std::vector<uint8_t> record(uvra::kTitleBytes, 0);
  std::copy_n(title.begin(), std::min<size_t>(title.size(), uvra::kTitleBytes - 1), record.begin());
  const std::vector<uint8_t> block = palette ? paletteBlock(*palette) : std::vector<uint8_t>{};
  appendWord(record, static_cast<uint16_t>(block.size()));
  record.insert(record.end(), block.begin(), block.end());

  const std::vector<uint8_t> ordered = inLayoutOrder(pixels, layout);
  const Markers markers = chooseMarkers(ordered);
  const std::vector<uint8_t> packed = packPixels(ordered, markers);
  if (packed.size() > kWordRunLongest) {
    throw PackError(std::string(title) + ": the coded pixels take " +
                    std::to_string(packed.size()) + " bytes, more than a record holds (65535)");
  }
  record.insert(record.end(), {markers.byteRun, markers.wordRun, static_cast<uint8_t>(layout)});
  appendWord(record, static_cast<uint16_t>(packed.size()));
  record.insert(record.end(), packed.begin(), packed.end());
  return record;
}

}  // namespace pack
