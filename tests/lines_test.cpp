// The line, row, column and span primitives: which pixels each one writes, and what it costs.
#include "video/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <string>

#include "screen_fixture.h"

namespace {

using testing_pc::BytesOf;
using testing_pc::OffsetOf;
using testing_pc::Pixels;
using testing_pc::SamePixels;
using uvra::Screen;

// Runs the drawing primitives on a pair of screens and compares the whole destination, byte by
// byte, with what it should hold, so that a stray write shows as surely as a missing one. The line
// tests take their end points from a table or from loops; the row, column and span cases carry
// their own expectation. The cases of a test share one destination, so the pixel loops repaint it,
// restore it or carry the expected picture forward. The last test looks at no pixels, only at how
// far the machine clock moves during a call.
class LinesTest : public testing_pc::ScreenTest {
 protected:
  // The offsets at which the destination no longer holds what it held before.
  [[nodiscard]] std::set<int> Changed(const Pixels& before) const {
    // The screen is copied once and the loop reads the copy. A pixel overwritten with the value it
    // already held counts as unchanged, so the callers depend on source pixels that differ from
    // what lay in the destination.
    const Pixels now = BytesOf(destination_);
    std::set<int> changed;
    for (int o = 0; o < uvra::kScreenBytes; ++o) {
      if (now[o] != before[o]) changed.insert(o);
    }
    return changed;
  }
};

struct Point {
  int16_t x;
  int16_t y;
};

// An entry holds at most eight points. Those past count are zero and must not be read as part of
// the line, since (0, 0) is a real pixel too.
struct LineCase {
  const char* what;
  Point from;
  Point to;
  int count;                  // the pixels the stepping copies
  std::array<Point, 8> line;  // those pixels, from the first end point to the second
};

// Direction matters: from (0, 0) to (5, 2) the line passes through (1, 1) and (4, 2), but drawn
// back it passes through (4, 1) and (1, 0). Swapping the end points inside CopyLine would
// therefore change the pixels.
constexpr LineCase kLines[] = {
    {"shallow, y moving twice",
     {0, 0},
     {5, 2},
     6,
     {{{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}}},
    {"the same line drawn the other way",
     {5, 2},
     {0, 0},
     6,
     {{{5, 2}, {4, 1}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}}},
    {"shallow, y moving once",
     {0, 0},
     {6, 1},
     7,
     {{{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}}},
    {"steep, x moving once",
     {0, 0},
     {1, 6},
     7,
     {{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}}}},
    {"diagonal up and left", {8, 8}, {5, 5}, 4, {{{8, 8}, {7, 7}, {6, 6}, {5, 5}}}},
    {"one step diagonally: y alone, then x alone", {5, 5}, {6, 6}, 3, {{{5, 5}, {5, 6}, {6, 6}}}},
    {"two steps left in the last row",
     {319, 199},
     {317, 199},
     3,
     {{{319, 199}, {318, 199}, {317, 199}}}},
    {"a point to itself", {7, 9}, {7, 9}, 1, {{{7, 9}}}},
    // The one pair the stepping alone never finishes: both pixels are copied and the line ends.
    {"side by side, rightwards", {5, 7}, {6, 7}, 2, {{{5, 7}, {6, 7}}}},
    {"side by side, leftwards", {319, 0}, {318, 0}, 2, {{{319, 0}, {318, 0}}}},
};

TEST_F(LinesTest, CopyLineCopiesThePixelsOfItsStepping) {
  const Pixels source = BytesOf(source_);
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.what);
    // Without a fresh coat the pixels of the case before would still hold source values, and
    // copying them again would not show as a change.
    Paint(destination_, 0xFF);
    const Pixels before = BytesOf(destination_);
    uvra::CopyLine(c.from.x, c.from.y, c.to.x, c.to.y, source_, destination_);

    std::set<int> expected;
    for (int k = 0; k < c.count; ++k) expected.insert(OffsetOf(c.line[k].x, c.line[k].y));
    // The set drops duplicates, so a point listed twice leaves it smaller than count. This checks
    // the table itself before the drawing is judged by it.
    ASSERT_EQ(static_cast<int>(expected.size()), c.count) << "the case lists a pixel twice";
    EXPECT_EQ(Changed(before), expected);
    const Pixels after = BytesOf(destination_);
    // Changed only tells that a byte differs from the paint; this tells that it holds the source
    // pixel of the same offset.
    for (const int o : expected) EXPECT_EQ(after[o], source[o]) << "offset " << o;
    EXPECT_TRUE(SamePixels(BytesOf(source_), source));
  }
}

TEST_F(LinesTest, CopyLineCopiesWholeColumnsAndRows) {
  const Pixels source = BytesOf(source_);
  // The expectation grows with the drawing: each pass adds one column, and the full comparison
  // also proves that the columns copied before are still intact.
  Pixels expected = BytesOf(destination_);
  for (int x = 0; x < uvra::kScreenWidth; ++x) {
    const auto column = static_cast<int16_t>(x);
    uvra::CopyLine(column, 0, column, 199, source_, destination_);
    for (int y = 0; y < uvra::kScreenHeight; ++y) expected[OffsetOf(x, y)] = source[OffsetOf(x, y)];
    ASSERT_TRUE(SamePixels(BytesOf(destination_), expected)) << "after column " << x;
  }
  // By now every column has been copied, so the destination equals the source and the row pass
  // could not fail without new paint.
  Paint(destination_, 0xFF);
  expected = BytesOf(destination_);
  for (int y = 0; y < uvra::kScreenHeight; ++y) {
    const auto row = static_cast<int16_t>(y);
    uvra::CopyLine(0, row, 319, row, source_, destination_);
    for (int x = 0; x < uvra::kScreenWidth; ++x) expected[OffsetOf(x, y)] = source[OffsetOf(x, y)];
    ASSERT_TRUE(SamePixels(BytesOf(destination_), expected)) << "after row " << y;
  }
}

// From a few starting points to every point around them, and from the centre to the far corners:
// the line has max(ax, ay) + 1 pixels (three for one diagonal step, two side by side), both end
// points among them, all within the rectangle the end points span.
TEST_F(LinesTest, CopyLineReachesItsEndPointWithOnePixelPerStep) {
  // The centre has room on all sides, the two corners and the point near the lower left put the
  // screen's edges within reach. With a reach of 12 the centre alone gets 25 x 25 = 625 targets,
  // itself included.
  constexpr Point kStarts[] = {{160, 100}, {0, 0}, {319, 199}, {3, 196}};
  constexpr int kReach = 12;
  // The reference for every line below. It stays valid only because check puts the destination
  // back after each line.
  Pixels clean = BytesOf(destination_);
  const auto check = [&](Point a, Point b) {
    const int ax = std::abs(b.x - a.x);
    const int ay = std::abs(b.y - a.y);
    // Twelve across and five down give 13 pixels, a point to itself gives 1. One step diagonally
    // would give 2 here, but the stepping moves y first and then x, passing through a corner
    // pixel, hence the 3 below.
    int count = std::max(ax, ay) + 1;
    if (ax == 1 && ay == 1) count = 3;
    uvra::CopyLine(a.x, a.y, b.x, b.y, source_, destination_);
    const std::set<int> changed = Changed(clean);
    EXPECT_EQ(static_cast<int>(changed.size()), count)
        << "(" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y << ")";
    EXPECT_TRUE(changed.contains(OffsetOf(a.x, a.y)) && changed.contains(OffsetOf(b.x, b.y)));
    for (const int o : changed) {
      // The offset is split back into its coordinates: 32160 is 100 rows of 320 and 160 more, the
      // pixel (160, 100).
      const int x = o % uvra::kScreenWidth;
      const int y = o / uvra::kScreenWidth;
      EXPECT_TRUE(x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
                  y <= std::max(a.y, b.y))
          << "(" << x << ", " << y << ") off the line's rectangle";
    }
    // Only the bytes that differ are put back, which restores the screen in full without
    // repainting 64,000 bytes for each of more than a thousand lines.
    uint8_t* bytes = uvra::ScreenBytes(destination_);
    for (const int o : changed) bytes[o] = clean[o];
  };
  for (const Point start : kStarts) {
    for (int dy = -kReach; dy <= kReach; ++dy) {
      for (int dx = -kReach; dx <= kReach; ++dx) {
        const int x = start.x + dx;
        const int y = start.y + dy;
        // Targets off the screen are skipped while the coordinates are still plain ints, so the
        // narrowing casts in the next line cannot lose anything.
        if (x < 0 || x >= uvra::kScreenWidth || y < 0 || y >= uvra::kScreenHeight) continue;
        check(start, {static_cast<int16_t>(x), static_cast<int16_t>(y)});
      }
    }
  }
  check({160, 100}, {0, 0});      // 161 pixels
  check({160, 100}, {319, 199});  // 160 pixels
  // From corner to corner, 319 across and 199 up: 320 pixels.
  check({0, 199}, {319, 0});
}

// The effect of one call of a primitive, as the pixel each destination pixel must hold.
struct PrimitiveCase {
  const char* what;
  void (*draw)(Screen source, Screen destination);
  // Asked for each pixel of the screen; it returns before wherever the primitive must leave the
  // pixel alone.
  uint8_t (*expected)(int x, int y, const Pixels& source, uint8_t before);
};

// Must differ from the 0xFF the destination is painted with, or a fill that wrote nothing would
// pass.
constexpr uint8_t kColour = 0xA7;

constexpr PrimitiveCase kPrimitives[] = {
    {"FillRow of the last row", [](Screen, Screen d) { uvra::FillRow(199, d, kColour); },
     [](int, int y, const Pixels&, uint8_t before) { return y == 199 ? kColour : before; }},
    {"FillRow of the first row", [](Screen, Screen d) { uvra::FillRow(0, d, kColour); },
     [](int, int y, const Pixels&, uint8_t before) { return y == 0 ? kColour : before; }},
    {"FillColumn of the last column", [](Screen, Screen d) { uvra::FillColumn(319, d, kColour); },
     [](int x, int, const Pixels&, uint8_t before) { return x == 319 ? kColour : before; }},
    {"FillColumn of the first column", [](Screen, Screen d) { uvra::FillColumn(0, d, kColour); },
     [](int x, int, const Pixels&, uint8_t before) { return x == 0 ? kColour : before; }},
    {"CopyRow of the top row to the bottom row",
     [](Screen s, Screen d) { uvra::CopyRow(0, s, 199, d); },
     [](int x, int y, const Pixels& s, uint8_t before) {
       return y == 199 ? s[OffsetOf(x, 0)] : before;
     }},
    {"CopySpan of an odd span",
     [](Screen s, Screen d) { uvra::CopySpan(10, 14, 3, s, 100, 50, d); },
     [](int x, int y, const Pixels& s, uint8_t before) {
       // Both ends of a span belong to it: 10 to 14 is five pixels, landing on 100 to 104. Column
       // x comes from 10 + (x - 100), so 104 takes source column 14.
       return y == 50 && x >= 100 && x <= 104 ? s[OffsetOf(x - 90, 3)] : before;
     }},
    {"CopySpan of an even span",
     [](Screen s, Screen d) { uvra::CopySpan(10, 13, 3, s, 100, 50, d); },
     [](int x, int y, const Pixels& s, uint8_t before) {
       // Four pixels this time, so column 104 must keep its paint; a span rounded up to an odd
       // width would show there.
       return y == 50 && x >= 100 && x <= 103 ? s[OffsetOf(x - 90, 3)] : before;
     }},
    {"CopySpan of one pixel to the screen's last byte",
     [](Screen s, Screen d) { uvra::CopySpan(5, 5, 7, s, 319, 199, d); },
     [](int x, int y, const Pixels& s, uint8_t before) {
       // Offset 199 x 320 + 319 = 63999, so there is no room on the screen for even one byte more.
       return x == 319 && y == 199 ? s[OffsetOf(5, 7)] : before;
     }},
    {"CopySpan of a whole row", [](Screen s, Screen d) { uvra::CopySpan(0, 319, 199, s, 0, 0, d); },
     [](int x, int y, const Pixels& s, uint8_t before) {
       return y == 0 ? s[OffsetOf(x, 199)] : before;
     }},
    {"CopySpan of width 0", [](Screen s, Screen d) { uvra::CopySpan(10, 9, 3, s, 100, 50, d); },
     [](int, int, const Pixels&, uint8_t before) { return before; }},
    // No caller passes these; moved as they come, they would be thousands of bytes.
    {"CopySpan reversed, an even width",
     [](Screen s, Screen d) { uvra::CopySpan(10, 5, 3, s, 100, 50, d); },
     [](int, int, const Pixels&, uint8_t before) { return before; }},
    {"CopySpan reversed, an odd width",
     [](Screen s, Screen d) { uvra::CopySpan(10, 4, 3, s, 100, 50, d); },
     [](int, int, const Pixels&, uint8_t before) { return before; }},
};

TEST_F(LinesTest, RowColumnAndSpanPrimitivesWriteOnlyTheirPixels) {
  const Pixels source = BytesOf(source_);
  for (const PrimitiveCase& c : kPrimitives) {
    SCOPED_TRACE(c.what);
    Paint(destination_, 0xFF);
    const Pixels before = BytesOf(destination_);
    c.draw(source_, destination_);
    Pixels expected(uvra::kScreenBytes);
    for (int y = 0; y < uvra::kScreenHeight; ++y) {
      for (int x = 0; x < uvra::kScreenWidth; ++x) {
        // The whole expected screen is built from the source and the painted snapshot, never from
        // the drawn destination, which would make the comparison agree with itself.
        expected[OffsetOf(x, y)] = c.expected(x, y, source, before[OffsetOf(x, y)]);
      }
    }
    EXPECT_TRUE(SamePixels(BytesOf(destination_), expected));
    EXPECT_TRUE(SamePixels(BytesOf(source_), source));
  }
}

TEST_F(LinesTest, CopyRowOfEveryRowToItsOwnPlaceCopiesTheScreen) {
  for (int r = 0; r < uvra::kScreenHeight; ++r) {
    uvra::CopyRow(static_cast<int16_t>(r), source_, static_cast<int16_t>(r), destination_);
  }
  EXPECT_TRUE(SamePixels(BytesOf(destination_), BytesOf(source_)));
}

// Each primitive charges the machine clock once per call for all the bytes it moved, at the
// speed of the slower memory it touched: charged per byte or per pair, the fractions of a
// picosecond would be lost on every piece and the sum would come out short.
struct ChargeCase {
  const char* what;
  void (*draw)(Screen screen, Screen other, Screen display);
  uint32_t bytes;
  // True when either end is the display, whether it is read or written.
  bool touchesVideo;
};

constexpr ChargeCase kCharges[] = {
    {"CopyRow to the display", [](Screen s, Screen, Screen v) { uvra::CopyRow(3, s, 7, v); }, 320,
     true},
    {"CopyRow from the display", [](Screen s, Screen, Screen v) { uvra::CopyRow(3, v, 7, s); }, 320,
     true},
    {"CopyRow between screens", [](Screen s, Screen o, Screen) { uvra::CopyRow(3, s, 7, o); }, 320,
     false},
    {"CopyLine to the display",
     [](Screen s, Screen, Screen v) { uvra::CopyLine(160, 100, 0, 0, s, v); }, 161, true},
    {"CopyLine side by side to the display",
     [](Screen s, Screen, Screen v) { uvra::CopyLine(5, 7, 6, 7, s, v); }, 2, true},
    {"CopyLine between screens",
     [](Screen s, Screen o, Screen) { uvra::CopyLine(160, 100, 0, 0, s, o); }, 161, false},
    {"CopySpan of an odd span to the display",
     [](Screen s, Screen, Screen v) { uvra::CopySpan(10, 14, 3, s, 100, 50, v); }, 5, true},
    {"FillRow on the display", [](Screen, Screen, Screen v) { uvra::FillRow(9, v, kColour); }, 320,
     true},
    {"FillColumn on the display", [](Screen, Screen, Screen v) { uvra::FillColumn(9, v, kColour); },
     200, true},
    {"FillColumn on a screen", [](Screen s, Screen, Screen) { uvra::FillColumn(9, s, kColour); },
     200, false},
};

TEST_F(LinesTest, EachCallChargesItsBytesOnceAtTheSpeedOfTheMemoryItTouches) {
  const pc::SpeedProfile& speed = machine_.config().speed;
  for (const ChargeCase& c : kCharges) {
    SCOPED_TRACE(c.what);
    // A copy with the display at one end is charged wholly at the video rate, with no share at the
    // system rate.
    const uint64_t rate = c.touchesVideo ? speed.videoBytesPerSecond : speed.systemBytesPerSecond;
    const pc::Picoseconds start = machine_.now();
    c.draw(source_, destination_, uvra::DisplayScreen);
    // The product is taken before the division, which rounds down once. At 4,480,000 bytes a
    // second 320 bytes cost 71,428,571 ps; 320 separate charges of 223,214 ps would come to
    // 71,428,480, which is 91 short.
    EXPECT_EQ(machine_.now() - start, uint64_t{c.bytes} * pc::kPsPerSecond / rate);
  }
}

}  // namespace
