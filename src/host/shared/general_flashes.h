// How often a sequence of pictures flashes, by the general flash threshold of WCAG 2.3.1: a flash
// is a pair of opposing changes of relative luminance of 0.1 or more where the darker picture is
// below 0.8, over at least a quarter of the picture; more than three in any one second is over
// the threshold. Pure computation on the colours a screen shows, for every host and test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace host {

// The relative luminance (0 to 1) of an 8-bit sRGB colour: each component linearised by the
// sRGB curve, weighted 0.2126, 0.7152 and 0.0722.
[[nodiscard]] float relativeLuminance(uint8_t red, uint8_t green, uint8_t blue);

// Measures the flashes of pictures given one after another, each with the moment it appears.
//
// Each pixel keeps the extreme of its luminance since its last transition (at first its lowest
// and highest): a move of 0.1 or more back from that extreme, with the darker end below 0.8, is
// a transition, up or down, and its end is the new extreme; so a pixel's transitions alternate.
// The picture makes a transition when a quarter of its pixels or more have turned the other way
// since its own last one (the first may go either way), each pixel counted once, the way it last
// turned: the pixels of a fade add up though they cross their thresholds in different refreshes,
// while those of a picture that moves or stretches turn both ways and back, and are split
// between the two directions rather than counted in both. So the
// picture's transitions alternate too, and two make a flash. The worst second is the largest
// number of the picture's transitions within any one second (a span shorter than a second from
// the first to the last), halved: more than three flashes, seven transitions, is over the
// threshold.
class FlashMeter {
 public:
  static constexpr float kLeastChange = 0.1F;       // of relative luminance, for a transition
  static constexpr float kDarkerBelow = 0.8F;       // the darker end of a transition, below this
  static constexpr double kLeastArea = 0.25;        // of the picture's pixels, for a flash
  static constexpr uint64_t kWindowUs = 1'000'000;  // the flashes are counted within any second
  static constexpr double kMostFlashes = 3.0;       // in a second, within the threshold

  explicit FlashMeter(std::size_t pixels);

  // Adds the picture that appears at timeUs microseconds (not before the last one's), as each
  // pixel's relative luminance, as many as the meter was made for.
  void add(uint64_t timeUs, std::span<const float> luminance);
  // The same for a picture of colour indices into a palette of 8-bit red, green, blue (entry k at
  // byte 3k).
  void add(uint64_t timeUs, std::span<const uint8_t> indices, std::span<const uint8_t, 768> rgb);

  // The most flashes within any one second so far: the picture's transitions in it, halved.
  [[nodiscard]] double worstFlashesPerSecond() const {
    return static_cast<double>(worstTransitions_) / 2.0;
  }
  // Whether that is over the general flash threshold: more than three.
  [[nodiscard]] bool overThreshold() const { return worstFlashesPerSecond() > kMostFlashes; }
  // The picture's transitions so far.
  [[nodiscard]] std::size_t transitions() const { return transitions_; }

 private:
  enum class Turn : int8_t { Down = -1, None = 0, Up = 1 };
  struct Pixel {
    float low = 0;   // the lowest luminance since the last transition (or the start)
    float high = 0;  // and the highest
    Turn last = Turn::None;
    // The picture's transitions there had been when this pixel last turned: it counts towards
    // the picture's next transition once, the way it last turned.
    uint32_t countedAt = 0;
  };

  void pictureTurns(uint64_t timeUs, Turn turn);

  std::vector<Pixel> pixels_;
  std::vector<float> scratch_;  // one picture's luminance, from its indices
  bool started_ = false;
  Turn pictureLast_ = Turn::None;
  uint32_t pictureTurns_ = 1;    // the picture's transitions so far, plus one
  std::size_t upSince_ = 0;      // pixels that turned up since the picture's last transition
  std::size_t downSince_ = 0;    // and down
  std::deque<uint64_t> recent_;  // when the picture's transitions of the last second came
  std::size_t transitions_ = 0;
  std::size_t worstTransitions_ = 0;
};

}  // namespace host
