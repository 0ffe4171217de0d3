// What the window carries and saves: its icon, decodable wherever uvra runs, and Print Screen's
// PNG, the picture in 5 x 6 blocks, written beside earlier ones and never over them.
#include "host/window/print_screen.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/window/icon.h"

namespace {

TEST(WindowPictureTest, TheIconTheBuildPutInIsASquarePictureOfManyColours) {
  const auto icon = host::decodePng(host::windowIconPng());
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 64);
  EXPECT_EQ(icon->height, 64);
  std::vector<uint32_t> colours;
  // Four bytes a pixel, red, green, blue, then alpha: each step checks the alpha and packs the
  // other three into one number, so that colours can be compared whole.
  for (size_t i = 0; i + 3 < icon->rgba.size(); i += 4) {
    EXPECT_EQ(icon->rgba[i + 3], 255) << "pixel " << i / 4 << " is not opaque";
    colours.push_back(icon->rgba[i] << 16 | icon->rgba[i + 1] << 8 | icon->rgba[i + 2]);
  }
  // std::unique drops only equal neighbours, so the colours must be sorted before the distinct
  // ones can be counted.
  std::sort(colours.begin(), colours.end());
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 64);
}

TEST(WindowPictureTest, PrintScreenSavesEachPixelAsA5By6BlockInANewFile) {
  // The process number in the name keeps test runs that go on at the same time out of each other's
  // folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("uvra-picture-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Names 1 and 3 are taken, with a gap between: the first save must fill 2, the second must skip
  // 3 and take 4.
  std::ofstream(folder / "uvra-1.png") << "someone's own";
  std::ofstream(folder / "uvra-3.png") << "and another";

  std::array<uint8_t, pc::kVideoBytes> pixels{};
  // Neighbours across and down differ by one, modulo 256, so a block drawn one pixel off shows a
  // wrong colour.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 320 + i / 320);
  std::array<uint8_t, 768> dac{};
  // Palette components stay within 0 to 63, six bits each.
  for (size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<uint8_t>(i * 7 % 64);

  const std::string first = host::savePicture(folder.string(), pixels, dac);
  const std::string second = host::savePicture(folder.string(), pixels, dac);
  EXPECT_EQ(first, (folder / "uvra-2.png").string());
  EXPECT_EQ(second, (folder / "uvra-4.png").string());
  std::ifstream kept(folder / "uvra-1.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone's own");

  std::ifstream file(first, std::ios::binary);
  const std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(file), {});
  const auto saved = host::decodePng(bytes);
  ASSERT_TRUE(saved.has_value());
  // The pixel offsets below rest on this size, so a wrong one ends the test here.
  ASSERT_EQ(saved->width, 1600);
  ASSERT_EQ(saved->height, 1200);
  struct Case {
    int x, y;  // a pixel of the saved picture
  };
  // Both ends of the first block, the blocks right of and below it, the last pixel, and two
  // inside. For 803,617 the source is column 160, row 102, index 262 - 256 = 6; its red is 18 * 7
  // % 64 = 62, saved as 248 | 3 = 251.
  constexpr Case kCases[] = {{0, 0}, {4, 5}, {5, 0}, {0, 6}, {1599, 1199}, {803, 617}, {1234, 5}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const uint8_t index = pixels[static_cast<size_t>(c.y / 6 * 320 + c.x / 5)];
    const size_t at = static_cast<size_t>(c.y * 1600 + c.x) * 4;
    for (int component = 0; component < 3; ++component) {
      const uint8_t six = dac[index * 3u + static_cast<unsigned>(component)];
      // Repeating the top two bits at the bottom stretches six bits to the full eight: 0 stays 0
      // and 63 becomes 255.
      EXPECT_EQ(saved->rgba[at + static_cast<size_t>(component)], (six << 2) | (six >> 4));
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
