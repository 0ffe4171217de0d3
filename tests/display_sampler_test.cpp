// The display sampler: what a display of any rate shows of the machine's 70.086 Hz refreshes,
// held against the rules a display follows, over the rates that screens and videos have.
#include "host/shared/display_sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "host/capture/screenshot.h"
#include "host/shared/colour.h"
#include "host/shared/frame_rate.h"
#include "host/window/icon.h"
#include "pc/dac_level.h"
#include "pc/display_timing.h"
#include "scratch.h"

namespace {

using host::FrameRate;
using host::Sample;
using host::Sampling;

// The machine's refresh rate in hertz, from the dot clock and the dots of a frame.
constexpr double kRefreshHz = 25'175'000.0 / (800.0 * 449.0);

// The refreshes handed to each display: 30 seconds of them, from refresh 1 on.
constexpr uint64_t kFirstRefresh = 1;
constexpr uint64_t kRefreshes = 2'103;

struct Rate {
  const char* text;
  double hz;
};
// The rates of screens and videos: below, at and above the machine's.
constexpr Rate kRates[] = {{"50", 50.0},   {"59.94", 60'000.0 / 1'001.0},
                           {"60", 60.0},   {"70.086", 70.086},
                           {"75", 75.0},   {"120", 120.0},
                           {"144", 144.0}, {"240", 240.0}};

// One vblank as the display told it.
struct Told {
  pc::Picoseconds at = 0;
  Sample sample;
  uint8_t firstPixel = 0;  // the first pixel of the picture it shows
};

// Plays kRefreshes refreshes, each one's first pixel its number, to a display of rate.
std::vector<Told> play(const FrameRate& rate, Sampling rule) {
  std::vector<Told> told;
  host::PacedDisplay display(
      rate, rule,
      [&told](uint64_t vblank, pc::Picoseconds at, const Sample& sample,
              const host::DisplaySampler& sampler) {
        EXPECT_EQ(vblank, told.size());
        told.push_back({at, sample, sampler.refresh(sample.refresh).pixels[0]});
      });
  std::array<uint8_t, pc::kVideoBytes> pixels{};
  const std::array<uint8_t, 768> dac{};
  for (uint64_t n = kFirstRefresh; n < kFirstRefresh + kRefreshes; ++n) {
    pixels[0] = static_cast<uint8_t>(n);
    display.refresh({n, pc::refreshStart(n), pc::VideoMode::Graphics320, pixels, dac});
  }
  return told;
}

// How many vblanks showed each refresh, every refresh handed over counted.
std::map<uint64_t, uint64_t> vblanksPerRefresh(const std::vector<Told>& told) {
  std::map<uint64_t, uint64_t> counts;
  for (uint64_t n = kFirstRefresh; n < kFirstRefresh + kRefreshes; ++n) counts[n] = 0;
  for (const Told& t : told) ++counts[t.sample.refresh];
  return counts;
}

TEST(FrameRateTest, ReadsDecimalsAndFractionsExactly) {
  struct Case {
    const char* text;
    bool valid;
    uint64_t numerator;
    uint64_t denominator;
  };
  constexpr Case kCases[] = {
      {"60", true, 60, 1},
      {"59.94", true, 60'000, 1'001},
      {"23.976", true, 24'000, 1'001},
      {"144", true, 144, 1},
      {"70.086", true, 35'043, 500},
      {"60000/1001", true, 60'000, 1'001},
      {"50.0", true, 50, 1},
      {"12.5", true, 25, 2},
      {"120/2", true, 60, 1},
      {"0", false, 0, 0},
      {"", false, 0, 0},
      {"-60", false, 0, 0},
      {"60.", false, 0, 0},
      {".5", false, 0, 0},
      {"1/0", false, 0, 0},
      {"60hz", false, 0, 0},
      {"1001", false, 0, 0},
      {"60/1/2", false, 0, 0},
      {"0.0000001", false, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto rate = host::parseFrameRate(c.text);
    ASSERT_EQ(rate.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(rate->numerator, c.numerator);
    EXPECT_EQ(rate->denominator, c.denominator);
  }
  EXPECT_EQ(host::refreshRate(), (FrameRate{125'875, 1'796}));
}

TEST(FrameRateTest, ARecordingOfTSecondsHasRoundTTimesRFrames) {
  struct Case {
    const char* rate;
    pc::Picoseconds span;
    uint64_t frames;
  };
  constexpr Case kCases[] = {
      {"60", 20 * pc::kPsPerSecond, 1'200},
      {"60", 20 * pc::kPsPerSecond + 8 * pc::kPsPerMillisecond, 1'200},  // 1200.48
      {"60", 20 * pc::kPsPerSecond + 9 * pc::kPsPerMillisecond, 1'201},  // 1200.54
      {"60000/1001", 1'001 * pc::kPsPerSecond, 60'000},
      {"125875/1796", pc::refreshStart(593), 593},
      {"50", pc::kPsPerSecond / 100, 1},  // half a frame counts
      {"50", pc::kPsPerSecond / 100 - 1, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.rate) + " for " + std::to_string(c.span) + " ps");
    EXPECT_EQ(host::parseFrameRate(c.rate)->framesIn(c.span), c.frames);
  }
}

// At or above the machine's rate every refresh stays on floor or ceil of R / 70.086 vblanks and
// none is skipped; below it each is shown once or left out, and the left-out ones come at gaps
// that differ by one refresh at most.
TEST(DisplaySamplerTest, LatestRefreshHoldsOrPicksEvenly) {
  for (const Rate& r : kRates) {
    SCOPED_TRACE(r.text);
    const FrameRate rate = *host::parseFrameRate(r.text);
    const std::vector<Told> told = play(rate, Sampling::Latest);
    EXPECT_EQ(told.size(), static_cast<size_t>(std::llround(kRefreshes / kRefreshHz * r.hz)));
    for (const Told& t : told) {
      ASSERT_EQ(t.firstPixel, static_cast<uint8_t>(t.sample.refresh));
      ASSERT_LE(pc::refreshStart(t.sample.refresh), t.at);
      ASSERT_GT(pc::refreshStart(t.sample.refresh + 1), t.at);
    }
    std::map<uint64_t, uint64_t> counts = vblanksPerRefresh(told);
    counts.erase(kFirstRefresh + kRefreshes - 1);  // the last may be cut short by the end
    const auto [fewest, most] =
        std::minmax_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; });
    const double perRefresh = r.hz / kRefreshHz;
    if (r.hz >= kRefreshHz) {
      EXPECT_EQ(fewest->second, static_cast<uint64_t>(std::floor(perRefresh)));
      EXPECT_EQ(most->second, static_cast<uint64_t>(std::ceil(perRefresh)));
      continue;
    }
    EXPECT_LE(most->second, 1u);
    std::vector<uint64_t> leftOut;
    for (const auto& [n, count] : counts) {
      if (count == 0) leftOut.push_back(n);
    }
    const double expectedLeftOut = (kRefreshes - 1) * (1 - perRefresh);
    EXPECT_LE(std::abs(static_cast<double>(leftOut.size()) - expectedLeftOut), 1.0);
    const double gap = 1 / (1 - perRefresh);
    for (size_t i = 1; i < leftOut.size(); ++i) {
      const uint64_t between = leftOut[i] - leftOut[i - 1];
      ASSERT_TRUE(between == static_cast<uint64_t>(std::floor(gap)) ||
                  between == static_cast<uint64_t>(std::ceil(gap)))
          << "refreshes " << leftOut[i - 1] << " and " << leftOut[i] << " left out";
    }
  }
}

// A blend's weights are the overlaps of each refresh with the interval since the previous
// vblank, and add up to 1; the refresh it names is the one with the largest weight.
TEST(DisplaySamplerTest, BlendWeighsTheRefreshesOfTheIntervalByTime) {
  for (const Rate& r : kRates) {
    SCOPED_TRACE(r.text);
    const std::vector<Told> told = play(*host::parseFrameRate(r.text), Sampling::Blend);
    ASSERT_GT(told.size(), 2u);
    EXPECT_EQ(told[0].sample.shares.size(), 1u);  // the first vblank has no interval before it
    for (size_t k = 1; k < told.size(); ++k) {
      SCOPED_TRACE("vblank " + std::to_string(k));
      const Sample& sample = told[k].sample;
      const double from = static_cast<double>(k - 1) / r.hz;
      const double to = static_cast<double>(k) / r.hz;
      const double origin = static_cast<double>(kFirstRefresh) / kRefreshHz;
      double sum = 0;
      double largest = 0;
      for (const host::Share& share : sample.shares) {
        const double start = static_cast<double>(share.refresh) / kRefreshHz - origin;
        const double end = static_cast<double>(share.refresh + 1) / kRefreshHz - origin;
        const double overlap = (std::min(end, to) - std::max(start, from)) * r.hz;
        ASSERT_NEAR(sample.weight(share), overlap, 1e-6) << "refresh " << share.refresh;
        sum += sample.weight(share);
        largest = std::max(largest, sample.weight(share));
      }
      ASSERT_NEAR(sum, 1.0, 1e-12);
      // In whole numbers, as a blend of pixels takes them: each rounded, adding up exactly.
      const std::vector<uint32_t> whole = sample.weightsIn(1 << 16);
      ASSERT_EQ(whole.size(), sample.shares.size());
      uint32_t wholeSum = 0;
      for (size_t i = 0; i < whole.size(); ++i) {
        ASSERT_NEAR(whole[i], sample.weight(sample.shares[i]) * (1 << 16),
                    static_cast<double>(whole.size()));
        wholeSum += whole[i];
      }
      ASSERT_EQ(wholeSum, 1u << 16);
      const auto shown =
          std::find_if(sample.shares.begin(), sample.shares.end(),
                       [&](const host::Share& s) { return s.refresh == sample.refresh; });
      ASSERT_NE(shown, sample.shares.end());
      ASSERT_EQ(sample.weight(*shown), largest);
    }
  }
}

// A blend mixes the light of its refreshes, as a screen's light adds up over the vblank: a white
// refresh and a black one, each standing half the interval, give the linear-light mean, the
// level whose light is half white's (188 of 255), not the mean of the levels (128).
TEST(DisplaySamplerTest, ABlendOfWhiteAndBlackAtEqualWeightsHasTheLinearLightMean) {
  host::DisplaySampler sampler(Sampling::Blend);
  std::array<uint8_t, pc::kVideoBytes> pixels{};
  pixels[1] = 1;  // one pixel in entry 1, the rest in entry 0
  std::array<uint8_t, 768> white{};
  white[3] = white[4] = white[5] = 63;
  const std::array<uint8_t, 768> black{};
  sampler.add({7, pc::refreshStart(7), pc::VideoMode::Graphics320, pixels, white});
  sampler.add({8, pc::refreshStart(8), pc::VideoMode::Graphics320, pixels, black});
  // An interval from the middle of refresh 7 to the middle of refresh 8.
  const pc::Picoseconds previous = (pc::refreshStart(7) + pc::refreshStart(8)) / 2;
  const pc::Picoseconds at = previous + (pc::refreshStart(9) - pc::refreshStart(7)) / 2;
  const Sample sample = sampler.sample(previous, at);
  ASSERT_EQ(sample.shares.size(), 2u);
  const std::vector<uint32_t> weights = sample.weightsIn(host::PixelMix::kWhole);
  EXPECT_NEAR(weights[0], host::PixelMix::kWhole / 2, 1);

  host::PixelMix mix;
  mix.start(pc::kVideoBytes);
  std::vector<uint32_t> colours(pc::kVideoBytes);
  for (size_t i = 0; i < sample.shares.size(); ++i) {
    const host::HeldRefresh& refresh = sampler.refresh(sample.shares[i].refresh);
    host::convertFrame(refresh.pixels, host::colourTableOf(refresh.dac, host::kArgb8888),
                       colours.data());
    mix.add(colours, weights[i]);
  }
  mix.finish(colours);
  EXPECT_EQ(colours[1], 0xFFBC'BCBCu) << std::hex << colours[1];  // 188 in each channel
  EXPECT_EQ(colours[0], 0xFF00'0000u) << std::hex << colours[0];  // black stays black
}

// However slow the display, the sampler holds no more pictures than one vblank shows: a pick
// the latest refresh, a blend its largest share so far and the refreshes not yet ended, the rest
// folded into the display's running sum as they end, with the weights the vblank's own would be.
TEST(DisplaySamplerTest, ASlowDisplayHoldsOnlyWhatOneVblankNeeds) {
  constexpr const char* kSlowRates[] = {"0.01", "0.1", "1", "50", "240"};
  constexpr uint64_t kPlayed = 10'000;
  for (const char* text : kSlowRates) {
    for (const Sampling rule : {Sampling::Latest, Sampling::Blend}) {
      SCOPED_TRACE(std::string(text) + (rule == Sampling::Blend ? " blend" : " latest"));
      // Each vblank's folds: the refresh and its weight.
      std::map<uint64_t, std::vector<std::pair<uint64_t, uint32_t>>> folds;
      size_t vblanks = 0;
      host::PacedDisplay display(
          *host::parseFrameRate(text), rule,
          [&](uint64_t vblank, pc::Picoseconds, const Sample& sample,
              const host::DisplaySampler& held) {
            ++vblanks;
            const std::vector<std::pair<uint64_t, uint32_t>> folded = folds[vblank];
            folds.erase(vblank);
            EXPECT_EQ(held.refresh(sample.refresh).pixels[0], static_cast<uint8_t>(sample.refresh));
            ASSERT_EQ(sample.folded, folded.size());
            const std::vector<uint32_t> weights = sample.weightsIn(host::PixelMix::kWhole);
            for (size_t i = 0; i < folded.size(); ++i) {
              EXPECT_EQ(folded[i].first, sample.shares[i].refresh);
              EXPECT_EQ(folded[i].second, weights[i]);
            }
            for (size_t i = sample.folded; i < sample.shares.size(); ++i) {
              EXPECT_NO_THROW(static_cast<void>(held.refresh(sample.shares[i].refresh)));
            }
          });
      display.setFold([&](uint64_t vblank, const host::HeldRefresh& refresh, pc::Picoseconds time,
                          pc::Picoseconds interval) {
        EXPECT_EQ(refresh.pixels[0], static_cast<uint8_t>(refresh.number));
        folds[vblank].emplace_back(refresh.number,
                                   Sample::weightIn(time, interval, host::PixelMix::kWhole));
      });
      std::array<uint8_t, pc::kVideoBytes> pixels{};
      const std::array<uint8_t, 768> dac{};
      size_t most = 0;
      for (uint64_t n = 1; n <= kPlayed; ++n) {
        pixels[0] = static_cast<uint8_t>(n);
        display.refresh({n, pc::refreshStart(n), pc::VideoMode::Graphics320, pixels, dac});
        most = std::max(most, display.sampler().heldPictures());
      }
      EXPECT_GT(vblanks, 0u);
      // A pick: the refresh standing at the coming vblank and the latest; a blend: besides, the
      // coming vblank's largest share so far.
      EXPECT_LE(most, rule == Sampling::Latest ? 2u : 5u);
    }
  }
}

// A display that starts later holds only what its vblanks need, and its first vblank mixes the
// period before it.
TEST(DisplaySamplerTest, ADisplayStartedLaterBeginsThere) {
  const pc::Picoseconds from = 10 * pc::kPsPerSecond;
  std::vector<Told> told;
  host::PacedDisplay display(
      *host::parseFrameRate("50"), Sampling::Blend,
      [&told](uint64_t, pc::Picoseconds at, const Sample& sample, const host::DisplaySampler&) {
        told.push_back({at, sample, 0});
      },
      from, from + pc::kPsPerSecond);
  const std::array<uint8_t, pc::kVideoBytes> pixels{};
  const std::array<uint8_t, 768> dac{};
  for (uint64_t n = 1; n < 1'000; ++n) {
    display.refresh({n, pc::refreshStart(n), pc::VideoMode::Graphics320, pixels, dac});
  }
  ASSERT_EQ(told.size(), 50u);
  EXPECT_EQ(told[0].at, from);
  EXPECT_EQ(told[0].sample.interval, pc::kPsPerSecond / 50);
  EXPECT_EQ(told.back().at, from + 49 * pc::kPsPerSecond / 50);
}

// The beam drew the top half of a refresh with one DAC and the bottom with another (a palette
// step while the rows were drawn): what the sampler holds, and so every display and recording fed
// by it, and a screenshot, show each row in its own colours.
TEST(DisplaySamplerTest, ARefreshDrawnWithTwoDacsKeepsEachRowsColours) {
  std::array<uint8_t, pc::kVideoBytes> pixels{};
  pixels.fill(5);
  pc::DacRegisters red{};
  red[3 * 5] = 63;
  pc::DacRegisters green{};
  green[3 * 5 + 1] = 63;
  std::vector<pc::DacRegisters> rowDacs(pc::kVideoHeight, red);
  std::fill(rowDacs.begin() + 100, rowDacs.end(), green);
  pc::Frame frame{1, pc::refreshStart(1), pc::VideoMode::Graphics320, pixels, red};
  frame.rowDacs = rowDacs;

  struct Row {
    uint32_t y;
    std::array<uint8_t, 3> rgb;
  };
  constexpr Row kRows[] = {
      {0, {255, 0, 0}}, {99, {255, 0, 0}}, {100, {0, 255, 0}}, {199, {0, 255, 0}}};

  host::DisplaySampler sampler(Sampling::Latest);
  sampler.add(frame);
  const host::HeldRefresh& held = sampler.refresh(1);
  const scratch::Folder folder;
  const std::string shot = (folder / "shot.png").string();
  ASSERT_EQ(host::writeScreenshot(frame, host::defaultScreenshotScale(), shot), "");
  const std::string png = scratch::readText(shot);
  const auto decoded =
      host::decodePng(std::span(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
  ASSERT_TRUE(decoded.has_value());

  for (const Row& row : kRows) {
    SCOPED_TRACE("row " + std::to_string(row.y));
    const uint8_t index = held.pixels[row.y * pc::kVideoWidth + 17];
    for (size_t c = 0; c < 3; ++c) {
      EXPECT_EQ(pc::dacTo8Bit(held.dac[3 * index + c]), row.rgb[c]) << "held, channel " << c;
      // The screenshot's pixels are 5 x 6 blocks of the refresh's.
      const size_t at = (size_t{row.y} * 6 * decoded->width + 17 * 5) * 4;
      EXPECT_EQ(decoded->rgba[at + c], row.rgb[c]) << "screenshot, channel " << c;
    }
  }
}

}  // namespace
