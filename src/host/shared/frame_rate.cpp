/*
 * Keeps a frame rate as a reduced fraction and converts between frame numbers and picoseconds in
 * integers, so that no error builds up over a long show. A rate comes from parseFrameRate or
 * refreshRate, both of which reduce it. The conversions divide by the numerator or the
 * denominator, so neither may be zero.
 */
#include "host/shared/frame_rate.h"

#include <charconv>
#include <numeric>

namespace host {
namespace {

// An hour is 3.6e15 ps; times a numerator of 60000 that is 2.16e20, past 64 bits.
__extension__ using Wide = unsigned __int128;

// a x b / c rounded up, the product in 128 bits.
uint64_t mulDivUp(uint64_t a, uint64_t b, uint64_t c) {
  // Rounding up makes wholeFramesIn(frameTime(k)) give k back. At 30/1, frame 1 is at 33333333334
  // ps, which counts as one whole frame; 33333333333 would count as none.
  return static_cast<uint64_t>((Wide{a} * b + c - 1) / c);
}

FrameRate reduced(uint64_t numerator, uint64_t denominator) {
  const uint64_t common = std::gcd(numerator, denominator);
  return {numerator / common, denominator / common};
}

// A run of decimal digits as a number, or nothing when it is empty, has anything else in it, or
// is too large for the rates taken here.
std::optional<uint64_t> digitsValue(std::string_view digits) {
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
      value > 1'000'000'000'000ull) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

pc::Picoseconds FrameRate::frameTime(uint64_t k) const {
  return mulDivUp(k, pc::kPsPerSecond * denominator, numerator);
}

uint64_t FrameRate::framesIn(pc::Picoseconds span) const {
  const Wide perFrame = Wide{pc::kPsPerSecond} * denominator;
  // Adding half a frame before dividing rounds to the nearest, halves up: 50 ms at 30/1 is 1.5
  // frames and gives 2, where wholeFramesIn gives 1.
  return static_cast<uint64_t>((Wide{span} * numerator * 2 + perFrame) / (perFrame * 2));
}

uint64_t FrameRate::wholeFramesIn(pc::Picoseconds span) const {
  return static_cast<uint64_t>(Wide{span} * numerator / (Wide{pc::kPsPerSecond} * denominator));
}

bool FrameRate::atLeastRefreshRate() const {
  const FrameRate refresh = refreshRate();
  return Wide{numerator} * refresh.denominator >= Wide{refresh.numerator} * denominator;
}

std::string FrameRate::fraction() const {
  return std::to_string(numerator) + "/" + std::to_string(denominator);
}

FrameRate refreshRate() {
  return reduced(pc::kRefreshDenominator * pc::kPsPerSecond, pc::kRefreshNumeratorPs);
}

std::optional<FrameRate> parseFrameRate(std::string_view text) {
  FrameRate rate;
  if (const auto slash = text.find('/'); slash != std::string_view::npos) {
    const auto numerator = digitsValue(text.substr(0, slash));
    const auto denominator = digitsValue(text.substr(slash + 1));
    if (!numerator || !denominator || *numerator == 0 || *denominator == 0) return std::nullopt;
    rate = reduced(*numerator, *denominator);
  } else {
    const auto point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view decimals =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    constexpr size_t kMaxDecimals = 6;
    const auto wholeValue = digitsValue(whole);
    // Digits are needed on both sides of a point, so "25." and ".5" are turned away.
    if (!wholeValue || (point != std::string_view::npos && decimals.empty()) ||
        decimals.size() > kMaxDecimals) {
      return std::nullopt;
    }
    uint64_t scale = 1;
    uint64_t fractionValue = 0;
    if (!decimals.empty()) {
      const auto value = digitsValue(decimals);
      if (!value) return std::nullopt;
      fractionValue = *value;
      for (size_t i = 0; i < decimals.size(); ++i) scale *= 10;
    }
    if (*wholeValue == 0 && fractionValue == 0) return std::nullopt;
    // With the whole part at most 1e12 and scale at most 1e6, the sum stays near 1e18 and fits 64
    // bits.
    rate = reduced(*wholeValue * scale + fractionValue, scale);
    // The broadcast rates: a whole rate slowed by 1000/1001, written to the hundredth or so.
    struct Broadcast {
      FrameRate written;
      uint64_t whole;
    };
    constexpr Broadcast kBroadcastRates[] = {
        {{2'997, 125}, 24}, {{2'997, 100}, 30}, {{2'997, 50}, 60}, {{2'997, 25}, 120}};
    for (const Broadcast& broadcast : kBroadcastRates) {
      // The match relies on both sides being reduced: "23.976" is 23976/1000, or 2997/125, and
      // becomes 24000/1001. "23.98" is 1199/50 and stays as written, as does any rate given with a
      // slash.
      if (rate == broadcast.written) rate = reduced(broadcast.whole * 1'000, 1'001);
    }
  }
  // Multiplying instead of dividing also turns away a rate only a fraction above the limit.
  if (rate.numerator > kMaxFrameRateHz * rate.denominator) return std::nullopt;
  return rate;
}

}  // namespace host
