// Where the window puts the picture: 4:3, centred between black bars, enlarged by whole factors
// that leave the smoothing only a small shrink.
#include "host/window/layout.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "pc/memory.h"

namespace {

using host::PixelRect;
using host::Prescale;

constexpr int kRoomy = 16'384;
constexpr int kPictureWidth = pc::kVideoWidth;
constexpr int kPictureHeight = pc::kVideoHeight;

struct Case {
  int width;
  int height;
  int maxTextureSide;
  PixelRect rect;
  Prescale prescale;
};

constexpr Case kCases[] = {
    {960, 720, kRoomy, {0, 0, 960, 720}, {3, 4}},         // the default window: no bars
    {1280, 720, kRoomy, {160, 0, 960, 720}, {3, 4}},      // wider: bars left and right
    {960, 900, kRoomy, {0, 90, 960, 720}, {3, 4}},        // taller: bars above and below
    {320, 240, kRoomy, {0, 0, 320, 240}, {1, 2}},         // --scale 1
    {1920, 1080, kRoomy, {240, 0, 1440, 1080}, {5, 6}},   // a full-HD screen
    {3840, 2160, kRoomy, {480, 0, 2880, 2160}, {9, 11}},  // a 4K screen
    {2560, 1600, kRoomy, {213, 0, 2133, 1600}, {7, 8}},   // 1280x800 at twice the density
    {101, 100, kRoomy, {0, 12, 101, 75}, {1, 1}},         // smaller than the picture
    {7680, 4320, 4096, {960, 0, 5760, 4320}, {12, 20}},   // beyond what the renderer holds
};

TEST(WindowLayoutTest, ThePictureIsTheLargestCentred4By3RectangleThatFits) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const PixelRect rect = host::pictureRect(c.width, c.height);
    EXPECT_EQ(rect, c.rect);
    // 4:3 to within the pixel that whole numbers can't give, and touching two opposite sides.
    EXPECT_LE(std::abs(rect.w * 3 - rect.h * 4), 4);
    EXPECT_TRUE(rect.w == c.width || rect.h == c.height);
    EXPECT_LE(std::abs((c.width - rect.w) - 2 * rect.x), 1);
    EXPECT_LE(std::abs((c.height - rect.h) - 2 * rect.y), 1);
    EXPECT_EQ(host::prescaleFor(rect, c.maxTextureSide), c.prescale);
  }
}

TEST(WindowLayoutTest, TheEnlargedPictureIsNeverSmallerThanItsRectangleNorAFactorLarger) {
  for (int height = 120; height <= 2400; height += 7) {
    const PixelRect rect = host::pictureRect(height * 2, height);
    const Prescale p = host::prescaleFor(rect, kRoomy);
    SCOPED_TRACE(testing::Message() << rect.w << "x" << rect.h);
    EXPECT_GE(p.x * kPictureWidth, rect.w);
    EXPECT_LT((p.x - 1) * kPictureWidth, rect.w);
    EXPECT_GE(p.y * kPictureHeight, rect.h);
    EXPECT_LT((p.y - 1) * kPictureHeight, rect.h);
  }
}

TEST(WindowLayoutTest, AnEmptyWindowHasNoPicture) {
  EXPECT_EQ(host::pictureRect(0, 0), PixelRect{});
  EXPECT_EQ(host::pictureRect(640, 0), PixelRect{});
}

}  // namespace
