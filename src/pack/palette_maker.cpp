#include "pack/palette_maker.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pack/error.h"

namespace pack {
namespace {

constexpr int kSpeed = 1;           // libimagequant's slowest and best search
constexpr int kPosterizedBits = 2;  // the DAC keeps 6 of 8 bits
constexpr unsigned char kOpaque = 255;
constexpr double kWeightSteps = 4;  // a count for the lightest pixel, so weights survive rounding

struct AttrFree {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct HistogramFree {
  void operator()(liq_histogram* h) const { liq_histogram_destroy(h); }
};
struct ImageFree {
  void operator()(liq_image* i) const { liq_image_destroy(i); }
};
struct ResultFree {
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

void check(liq_error error, const char* what) {
  if (error != LIQ_OK) {
    throw PackError(std::string("cannot make a palette: libimagequant failed to ") + what +
                    " (error " + std::to_string(static_cast<int>(error)) + ")");
  }
}

liq_color grey(uint8_t six) {
  return {dacTo8Bit(six), dacTo8Bit(six), dacTo8Bit(six), kOpaque};
}

bool same(const liq_color& a, const liq_color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

}  // namespace

MadePalette makePalette(std::span<const WeighedPicture> pictures, int colours) {
  const std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
  if (!attr) throw PackError("cannot make a palette: out of memory");
  check(liq_set_max_colors(attr.get(), std::clamp(colours, 2, kMostColours)), "take the colours");
  check(liq_set_speed(attr.get(), kSpeed), "take the speed");
  check(liq_set_min_posterization(attr.get(), kPosterizedBits), "take the posterization");

  const std::unique_ptr<liq_histogram, HistogramFree> histogram(liq_histogram_create(attr.get()));
  if (!histogram) throw PackError("cannot make a palette: out of memory");
  // Counts are whole numbers: the lightest picture's pixels count kWeightSteps each.
  double lightest = pictures.empty() ? 1 : pictures[0].weight;
  for (const WeighedPicture& weighed : pictures) lightest = std::min(lightest, weighed.weight);
  std::unordered_map<uint32_t, double> counts;
  for (const WeighedPicture& weighed : pictures) {
    const double count = kWeightSteps * weighed.weight / lightest;
    const std::vector<uint8_t>& rgb = weighed.picture->rgb;
    for (size_t i = 0; i < rgb.size(); i += 3)
      counts[uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]] += count;
  }
  std::vector<liq_histogram_entry> entries;
  entries.reserve(counts.size());
  for (const auto& [rgb, count] : counts) {
    entries.push_back({{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                        static_cast<uint8_t>(rgb), kOpaque},
                       static_cast<unsigned>(std::lround(count))});
  }
  check(liq_histogram_add_colors(histogram.get(), attr.get(), entries.data(),
                                 static_cast<int>(entries.size()), 0),
        "read the pictures");
  const liq_color black = grey(kBlack6);
  const liq_color dark = grey(kDark6);
  check(liq_histogram_add_fixed_color(histogram.get(), black, 0), "keep black");
  check(liq_histogram_add_fixed_color(histogram.get(), dark, 0), "keep the title's colour");

  liq_result* made = nullptr;
  check(liq_histogram_quantize(histogram.get(), attr.get(), &made), "find the colours");
  const std::unique_ptr<liq_result, ResultFree> result(made);
  const liq_palette* found = liq_get_palette(result.get());

  // Black first, the title's colour second, the others in libimagequant's order.
  std::vector<liq_color> ordered{black, dark};
  for (unsigned k = 0; k < found->count; ++k) {
    const liq_color& c = found->entries[k];
    if (!same(c, black) && !same(c, dark) &&
        std::none_of(ordered.begin(), ordered.end(),
                     [&](const liq_color& o) { return same(o, c); }))
      ordered.push_back(c);
  }
  MadePalette out;
  out.entries = static_cast<int>(std::min<size_t>(ordered.size(), kMostColours));
  for (int k = 0; k < out.entries; ++k) {
    const liq_color& c = ordered[static_cast<size_t>(k)];
    out.palette[3 * static_cast<size_t>(k)] = static_cast<uint8_t>(c.r >> 2);
    out.palette[3 * static_cast<size_t>(k) + 1] = static_cast<uint8_t>(c.g >> 2);
    out.palette[3 * static_cast<size_t>(k) + 2] = static_cast<uint8_t>(c.b >> 2);
  }
  return out;
}

}  // namespace pack
