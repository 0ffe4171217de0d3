/*
 * Builds one palette for several pictures in two stages. makePalette counts their colours by
 * weight into a single histogram and has findColours reduce it; paletteFrom then rounds the
 * colours found to the DAC's 6 bits and puts them in their final order. Colours are 8-bit up to
 * that rounding and 6-bit after it.
 */
#include "pack/palette_maker.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace pack {
namespace {

constexpr double kWeightSteps = 4;  // a count for the lightest pixel, so weights survive rounding

Rgb8 grey(uint8_t six) {
  return {dacTo8Bit(six), dacTo8Bit(six), dacTo8Bit(six)};
}

}  // namespace

MadePalette makePalette(std::span<const WeighedPicture> pictures, int colours) {
  // Counts are whole numbers: the lightest picture's pixels count kWeightSteps each.
  double lightest = pictures.empty() ? 1 : pictures[0].weight;
  for (const WeighedPicture& weighed : pictures) lightest = std::min(lightest, weighed.weight);
  std::unordered_map<uint32_t, double> counts;
  for (const WeighedPicture& weighed : pictures) {
    // With weights 1 and 1.3 a pixel counts 4 or 5.2. The sums stay fractional until the histogram
    // is made, so ten such pixels of one colour give 52; the weights must be above zero, as the
    // lightest divides.
    const double count = kWeightSteps * weighed.weight / lightest;
    const std::vector<uint8_t>& rgb = weighed.picture->rgb;
    for (size_t i = 0; i < rgb.size(); i += 3)
      counts[uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]] += count;
  }
  std::vector<HistogramEntry> histogram;
  histogram.reserve(counts.size());
  for (const auto& [rgb, count] : counts) {
    histogram.push_back({{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                          static_cast<uint8_t>(rgb)},
                         static_cast<unsigned>(std::lround(count))});
  }
  const std::array<Rgb8, 2> fixed{grey(kBlack6), grey(kDark6)};
  // At least 2, because black and the title's colour are in the palette whatever is asked.
  const int most = std::clamp(colours, 2, kMostColours);
  return paletteFrom(findColours(histogram, most, fixed), most);
}

MadePalette paletteFrom(std::span<const Rgb8> found, int colours) {
  const auto most = static_cast<size_t>(std::clamp(colours, 2, kMostColours));
  // Black first, the title's colour second, the others in the quantiser's order.
  std::vector<Rgb8> ordered{{kBlack6, kBlack6, kBlack6}, {kDark6, kDark6, kDark6}};
  for (const Rgb8& colour : found) {
    if (ordered.size() == most) break;
    const Rgb8 six{nearestDacLevel(colour[0]), nearestDacLevel(colour[1]),
                   nearestDacLevel(colour[2])};
    // Different 8-bit colours can round to the same 6-bit one, and the quantiser may return the
    // two fixed colours as well. Repeats are dropped, so entries can end up below the number asked
    // for.
    if (std::find(ordered.begin(), ordered.end(), six) == ordered.end()) ordered.push_back(six);
  }
  MadePalette out;
  out.entries = static_cast<int>(ordered.size());
  for (size_t k = 0; k < ordered.size(); ++k)
    std::copy(ordered[k].begin(), ordered[k].end(), &out.palette[3 * k]);
  return out;
}

}  // namespace pack
