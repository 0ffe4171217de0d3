/*
 * Turns pictures into a count of flashes: palette colours become luminance, each pixel looks for
 * turns of its own, and enough pixels turning one way make a turn of the whole picture. The
 * palette form of add fills scratch_ and hands it to the luminance form, which does the counting
 * and calls pictureTurns when the picture turns. Pictures must come in order of time, since the
 * one-second window drops moments from its front only.
 */
#include "host/shared/general_flashes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace host {
namespace {

float linear(uint8_t component) {
  const double c = component / 255.0;
  return static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

}  // namespace

float relativeLuminance(uint8_t red, uint8_t green, uint8_t blue) {
  return 0.2126F * linear(red) + 0.7152F * linear(green) + 0.0722F * linear(blue);
}

FlashMeter::FlashMeter(std::size_t pixels) : pixels_(pixels), scratch_(pixels) {}

void FlashMeter::add(uint64_t timeUs, std::span<const uint8_t> indices,
                     std::span<const uint8_t, 768> rgb) {
  if (indices.size() != pixels_.size()) {
    throw std::invalid_argument("a picture of another size than the flash meter's");
  }
  std::array<float, 256> luminance{};
  for (std::size_t k = 0; k < luminance.size(); ++k) {
    luminance[k] = relativeLuminance(rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]);
  }
  std::transform(indices.begin(), indices.end(), scratch_.begin(),
                 [&luminance](uint8_t index) { return luminance[index]; });
  add(timeUs, scratch_);
}

void FlashMeter::add(uint64_t timeUs, std::span<const float> luminance) {
  if (luminance.size() != pixels_.size()) {
    throw std::invalid_argument("a picture of another size than the flash meter's");
  }
  if (!started_) {
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      pixels_[i].low = pixels_[i].high = luminance[i];
    }
    started_ = true;
    return;
  }
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    Pixel& p = pixels_[i];
    const float now = luminance[i];
    p.low = std::min(p.low, now);
    p.high = std::max(p.high, now);
    Turn turn = Turn::None;
    if (p.last != Turn::Up && now - p.low >= kLeastChange && p.low < kDarkerBelow) {
      turn = Turn::Up;
    } else if (p.last != Turn::Down && p.high - now >= kLeastChange && now < kDarkerBelow) {
      turn = Turn::Down;
    } else {
      continue;
    }
    p.last = turn;
    p.low = p.high = now;
    // A pixel counted already since the picture's last transition was counted the other way.
    if (p.countedAt == pictureTurns_) {
      // countedAt starts at 0 and pictureTurns_ at 1, so a pixel that has not turned yet does not
      // match and lowers no count.
      --(turn == Turn::Up ? downSince_ : upSince_);
    }
    p.countedAt = pictureTurns_;
    ++(turn == Turn::Up ? upSince_ : downSince_);
  }
  // Rounded up, so that a quarter is really reached: 10 pixels give 2.5 and need 3.
  const auto needed =
      static_cast<std::size_t>(std::ceil(kLeastArea * static_cast<double>(pixels_.size())));
  const bool up = pictureLast_ != Turn::Up && upSince_ >= needed;
  const bool down = pictureLast_ != Turn::Down && downSince_ >= needed;
  // When both directions reach the area, the larger count decides and a tie goes to up.
  if (up && (!down || upSince_ >= downSince_)) {
    pictureTurns(timeUs, Turn::Up);
  } else if (down) {
    pictureTurns(timeUs, Turn::Down);
  }
}

void FlashMeter::pictureTurns(uint64_t timeUs, Turn turn) {
  pictureLast_ = turn;
  ++pictureTurns_;
  upSince_ = downSince_ = 0;
  ++transitions_;
  // The new moment goes in first, so the loop below stops at it at the latest and the queue can't
  // run empty. A transition exactly 1,000,000 us older is dropped; one 999,999 us older still
  // counts.
  recent_.push_back(timeUs);
  while (recent_.front() + kWindowUs <= timeUs) recent_.pop_front();
  worstTransitions_ = std::max(worstTransitions_, recent_.size());
}

}  // namespace host
