// The quantiser's step on the page: image-q, through the function the page's packer script
// (web/packer.js) hands the module as findColours, called while the packer runs.
#include <emscripten/emscripten.h>

#include <string>

#include "pack/error.h"
#include "pack/palette_maker.h"

namespace {

// Calls findColours(colours, counts, most, fixed) of the module's script, with views of the
// histogram's colours (3 bytes each), their counts and the fixed colours, and copies the colours
// it gives (a Uint8Array of 3 bytes each, most at most) to out. Gives their number, or -1 with
// the script's one line in failure (at most failureRoom bytes, NUL-ended) when it fails.
EM_JS(int, uvra_find_colours,
      (const uint8_t* colours, const uint32_t* counts, int entries, int most, const uint8_t* fixed,
       int fixedCount, uint8_t* out, char* failure, int failureRoom),
      {
        try {
          const found = Module.findColours(HEAPU8.subarray(colours, colours + 3 * entries),
                                           HEAPU32.subarray(counts >> 2, (counts >> 2) + entries),
                                           most, HEAPU8.subarray(fixed, fixed + 3 * fixedCount));
          const count = Math.min(Math.floor(found.length / 3), most);
          HEAPU8.set(found.subarray(0, 3 * count), out);
          return count;
        } catch (error) {
          stringToUTF8(String(error && error.message ? error.message : error), failure,
                       failureRoom);
          return -1;
        }
      });

}  // namespace

namespace pack {

std::vector<Rgb8> findColours(std::span<const HistogramEntry> histogram, int colours,
                              std::span<const Rgb8> fixed) {
  std::vector<uint8_t> rgb;
  std::vector<uint32_t> counts;
  rgb.reserve(3 * histogram.size());
  counts.reserve(histogram.size());
  for (const HistogramEntry& entry : histogram) {
    rgb.insert(rgb.end(), entry.colour.begin(), entry.colour.end());
    counts.push_back(entry.count);
  }
  std::vector<uint8_t> fixedRgb;
  for (const Rgb8& colour : fixed) fixedRgb.insert(fixedRgb.end(), colour.begin(), colour.end());
  std::vector<uint8_t> found(3 * static_cast<size_t>(colours));
  char failure[200] = {};
  const int count = uvra_find_colours(rgb.data(), counts.data(), static_cast<int>(counts.size()),
                                      colours, fixedRgb.data(), static_cast<int>(fixed.size()),
                                      found.data(), failure, sizeof failure);
  if (count < 0) throw PackError(std::string("cannot make a palette: image-q failed: ") + failure);
  std::vector<Rgb8> out(static_cast<size_t>(count));
  for (size_t k = 0; k < out.size(); ++k)
    out[k] = {found[3 * k], found[3 * k + 1], found[3 * k + 2]};
  return out;
}

}  // namespace pack
