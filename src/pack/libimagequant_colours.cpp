// The quantiser's step natively: libimagequant, in its slowest and best search, posterized to the
// DAC's 6 bits.
#include <libimagequant.h>

#include <memory>
#include <string>

#include "pack/error.h"
#include "pack/palette_maker.h"

namespace pack {
namespace {

constexpr int kSpeed = 1;           // libimagequant's slowest and best search
// Counts the low bits given up, not those kept: 8 - 6 = 2.
constexpr int kPosterizedBits = 2;  // the DAC keeps 6 of 8 bits
constexpr unsigned char kOpaque = 255;

// libimagequant hands out C handles, each with its own destroy call; these deleters let unique_ptr
// release them when check throws partway through findColours.
struct AttrFree {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct HistogramFree {
  void operator()(liq_histogram* h) const { liq_histogram_destroy(h); }
};
struct ResultFree {
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

// Turns an error code into a PackError. The text in what completes "failed to ...", so it starts
// with a verb.
void check(liq_error error, const char* what) {
  if (error != LIQ_OK) {
    throw PackError(std::string("cannot make a palette: libimagequant failed to ") + what +
                    " (error " + std::to_string(static_cast<int>(error)) + ")");
  }
}

liq_color opaque(const Rgb8& colour) {
  return {colour[0], colour[1], colour[2], kOpaque};
}

}  // namespace

// Sets up the search, feeds it the weighted colours and the fixed ones, then copies the palette
// out without its alpha, since every colour goes in opaque. page_colours.cpp defines the same
// function, so a program links one of the two.
std::vector<Rgb8> findColours(std::span<const HistogramEntry> histogram, int colours,
                              std::span<const Rgb8> fixed) {
  const std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
  if (!attr) throw PackError("cannot make a palette: out of memory");
  check(liq_set_max_colors(attr.get(), colours), "take the colours");
  check(liq_set_speed(attr.get(), kSpeed), "take the speed");
  check(liq_set_min_posterization(attr.get(), kPosterizedBits), "take the posterization");

  const std::unique_ptr<liq_histogram, HistogramFree> made(liq_histogram_create(attr.get()));
  if (!made) throw PackError("cannot make a palette: out of memory");
  std::vector<liq_histogram_entry> entries;
  entries.reserve(histogram.size());
  for (const HistogramEntry& entry : histogram)
    entries.push_back({opaque(entry.colour), entry.count});
  check(liq_histogram_add_colors(made.get(), attr.get(), entries.data(),
                                 static_cast<int>(entries.size()), 0),
        "read the pictures");
  // Has to come before liq_histogram_quantize, which takes the fixed colours from the histogram.
  for (const Rgb8& colour : fixed)
    check(liq_histogram_add_fixed_color(made.get(), opaque(colour), 0), "keep a fixed colour");

  // Stays a raw pointer until check has passed: there is a result to own only on success.
  liq_result* quantized = nullptr;
  check(liq_histogram_quantize(made.get(), attr.get(), &quantized), "find the colours");
  const std::unique_ptr<liq_result, ResultFree> result(quantized);
  // The palette belongs to result and is freed with it, hence the copy into out.
  const liq_palette* found = liq_get_palette(result.get());
  std::vector<Rgb8> out;
  out.reserve(found->count);
  for (unsigned k = 0; k < found->count; ++k)
    out.push_back({found->entries[k].r, found->entries[k].g, found->entries[k].b});
  return out;
}

}  // namespace pack
