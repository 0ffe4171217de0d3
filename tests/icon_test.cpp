// The icons' box filter: each icon pixel is the covered source pixels' average, weighted by how
// much of each it covers, over the square cut from the picture; and the icons' files.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "icon/box_scale.h"
#include "icon/png_file.h"
#include "scratch.h"

namespace {

using icon::cropAndScale;
using icon::RgbImage;
using icon::Square;

// A grey picture: every pixel's red, green and blue are its value.
RgbImage grey(uint32_t width, uint32_t height, const std::vector<uint8_t>& values) {
  RgbImage image{width, height, {}};
  for (const uint8_t v : values) image.rgb.insert(image.rgb.end(), {v, v, v});
  return image;
}

TEST(IconTest, EachIconPixelAveragesWhatItCoversOfTheSquare) {
  struct Case {
    const char* name;
    uint32_t side;  // the picture is side x side
    std::vector<uint8_t> picture;
    Square square;
    uint32_t size;
    std::vector<uint8_t> icon;
  };
  const Case kCases[] = {
      {"halving rounds to nearest", 2, {10, 20, 31, 102}, {0, 0, 2}, 1, {41}},
      // Each icon pixel takes its corner pixel whole (weight 4 of 9), half of the two edge pixels
      // beside it (2 each) and a quarter of the middle one (1).
      {"3 to 2 weighs by cover", 3, {90, 0, 9, 0, 9, 0, 18, 0, 27}, {0, 0, 3}, 2, {41, 5, 9, 13}},
      {"2 to 3 blends", 2, {0, 40, 80, 120}, {0, 0, 2}, 3, {0, 20, 40, 40, 60, 80, 80, 100, 120}},
      {"cut where it lies", 3, {0, 0, 0, 0, 7, 8, 0, 9, 10}, {1, 1, 2}, 2, {7, 8, 9, 10}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const RgbImage out = cropAndScale(grey(c.side, c.side, c.picture), c.square, c.size);
    ASSERT_EQ(out.width, c.size);
    ASSERT_EQ(out.height, c.size);
    EXPECT_EQ(out.rgb, grey(c.size, c.size, c.icon).rgb);
  }
}

TEST(IconTest, ColoursKeepTheirChannels) {
  const RgbImage picture{2, 1, {10, 20, 30, 50, 60, 70}};
  EXPECT_EQ(cropAndScale(picture, {1, 0, 1}, 1).rgb, (std::vector<uint8_t>{50, 60, 70}));
  EXPECT_EQ(cropAndScale(picture, {0, 0, 1}, 2).rgb,
            (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30}));
}

TEST(IconTest, ASquareOutsideThePictureOrAnEmptyIconIsRefused) {
  const RgbImage picture = grey(4, 3, std::vector<uint8_t>(12, 0));
  for (const Square square : {Square{2, 0, 3}, Square{0, 1, 3}, Square{5, 0, 1}, Square{0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << square.x << "," << square.y << " side " << square.side);
    EXPECT_THROW((void)cropAndScale(picture, square, 2), std::invalid_argument);
  }
  EXPECT_THROW((void)cropAndScale(picture, {0, 0, 3}, 0), std::invalid_argument);
}

// An icon reads back as written and is tagged sRGB, as the desktop takes it; one that cannot be
// written names its file and leaves nothing.
TEST(IconTest, AnIconFileReadsBackTaggedSrgbOrIsNotThere) {
  const scratch::Folder folder;
  const RgbImage icon{2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}};
  const std::string path = folder / "uvra-2.png";
  icon::writeRgbPng(path, icon);
  const RgbImage read = icon::readRgbPng(path);
  EXPECT_EQ(read.width, 2u);
  EXPECT_EQ(read.height, 2u);
  EXPECT_EQ(read.rgb, icon.rgb);
  const std::vector<uint8_t> bytes = scratch::readBytes(path);
  const std::string chunk = "sRGB";
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), chunk.begin(), chunk.end()), bytes.end());

  const std::string missing = folder / "missing" / "uvra-2.png";
  try {
    icon::writeRgbPng(missing, icon);
    ADD_FAILURE() << "an icon in a missing folder was written";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), missing + ": No such file or directory");
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

}  // namespace
