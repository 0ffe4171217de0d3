// The BIOS video service's mode set, and the adapter's default palette that it loads.
#include <algorithm>
#include <cstring>

#include "pc/vga.h"

namespace pc {
namespace {

using Rgb = std::array<uint8_t, 3>;

// The sixteen colours of the text attributes, then sixteen greys.
constexpr std::array<Rgb, 16> kBaseColours{{{0, 0, 0},
                                            {0, 0, 42},
                                            {0, 42, 0},
                                            {0, 42, 42},
                                            {42, 0, 0},
                                            {42, 0, 42},
                                            {42, 21, 0},
                                            {42, 42, 42},
                                            {21, 21, 21},
                                            {21, 21, 63},
                                            {21, 63, 21},
                                            {21, 63, 63},
                                            {63, 21, 21},
                                            {63, 21, 63},
                                            {63, 63, 21},
                                            {63, 63, 63}}};
constexpr std::array<uint8_t, 16> kGreys{0,  5,  8,  11, 14, 17, 20, 24,
                                         28, 32, 36, 40, 45, 50, 56, 63};

// Nine wheels of 24 hues: three intensities, each at three saturations, as five levels low to high.
constexpr std::array<std::array<uint8_t, 5>, 9> kWheelLevels{{{0, 16, 31, 47, 63},
                                                              {31, 39, 47, 55, 63},
                                                              {45, 49, 54, 58, 63},
                                                              {0, 7, 14, 21, 28},
                                                              {14, 17, 21, 24, 28},
                                                              {20, 22, 24, 26, 28},
                                                              {0, 4, 8, 12, 16},
                                                              {8, 10, 12, 14, 16},
                                                              {11, 12, 13, 15, 16}}};

// One wheel: from blue through magenta, red, yellow, green and cyan back towards blue.
std::array<Rgb, 24> hueWheel(const std::array<uint8_t, 5>& v) {
  std::array<Rgb, 24> wheel{};
  for (int s = 0; s < 4; ++s) {
    wheel[s] = {v[s], v[0], v[4]};           // blue to magenta: red rises
    wheel[4 + s] = {v[4], v[0], v[4 - s]};   // magenta to red: blue falls
    wheel[8 + s] = {v[4], v[s], v[0]};       // red to yellow: green rises
    wheel[12 + s] = {v[4 - s], v[4], v[0]};  // yellow to green: red falls
    wheel[16 + s] = {v[0], v[4], v[s]};      // green to cyan: blue rises
    wheel[20 + s] = {v[0], v[4 - s], v[4]};  // cyan to blue: green falls
  }
  return wheel;
}

DacRegisters makeDefaultPalette() {
  DacRegisters dac{};
  auto put = [&dac](int entry, const Rgb& rgb) {
    std::copy(rgb.begin(), rgb.end(), dac.begin() + entry * 3);
  };
  for (int k = 0; k < 16; ++k) put(k, kBaseColours[k]);
  for (int k = 0; k < 16; ++k) put(16 + k, {kGreys[k], kGreys[k], kGreys[k]});
  for (int w = 0; w < 9; ++w) {
    const auto wheel = hueWheel(kWheelLevels[w]);
    for (int h = 0; h < 24; ++h) put(32 + w * 24 + h, wheel[h]);
  }
  // Entries 248 to 255 stay black.
  return dac;
}

}  // namespace

const DacRegisters& defaultVgaPalette() {
  static const DacRegisters palette = makeDefaultPalette();
  return palette;
}

Vga::Vga() : dac_(defaultVgaPalette()) {}

void Vga::setMode(VideoMode mode, Memory& memory) {
  mode_ = mode;
  // Each mode clears what it shows: mode 13h its 64,000 pixels to colour 0, mode 03h its text
  // page at B800h to blanks in light grey on black.
  if (mode == VideoMode::Graphics320) {
    std::memset(memory.video(), 0, kVideoBytes);
  } else {
    uint8_t* text = memory.at(0xB800, 0);
    for (int cell = 0; cell < 80 * 25; ++cell) {
      text[cell * 2] = ' ';
      text[cell * 2 + 1] = 0x07;
    }
  }
  dac_ = defaultVgaPalette();
  ++dacStores_;
  write_.index = write_.component = 0;
  readIndex_ = readComponent_ = 0;
}

}  // namespace pc
