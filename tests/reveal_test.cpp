// The reveal transitions: what each kind leaves on the display, what it shows on the way, and how
// it is paced.
#include "transitions/reveal.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "screen_fixture.h"

namespace {

using testing_pc::BytesOf;
using testing_pc::OffsetOf;
using testing_pc::Pixels;
using testing_pc::SamePixels;

// The calls a reveal makes, in order: each primitive by name, SpinDelay with its count.
using Shape = std::vector<std::string>;

void Add(Shape& shape, std::string_view op, int times = 1) {
  for (int k = 0; k < times; ++k) shape.emplace_back(op);
}

// Watches a reveal: keeps the calls it makes and what the destination holds when the given call
// of an op is made (a primitive is told of before it draws, so that is the state after the calls
// before it).
class RevealWatch final : public pc::Observer {
 public:
  RevealWatch(uvra::Screen destination, std::string_view snapshotOp, int snapshotAt)
      : destination_(destination), snapshotOp_(snapshotOp), snapshotAt_(snapshotAt) {}

  [[nodiscard]] bool wantsDetail() const override { return true; }
  void onEvent(uint64_t, const pc::Event& event) override {
    if (event.op == "Reveal" || event.op == "Refresh") return;
    std::string call(event.op);
    if (event.op == "SpinDelay") call += "(" + std::to_string(event.field("n")) + ")";
    ++counts[call];
    if (event.op == snapshotOp_ && ++seen_ == snapshotAt_) snapshot = BytesOf(destination_);
    if (event.op != "WaitRetrace" && event.op != "SpinDelay") drawn.push_back(event);
    shape.push_back(std::move(call));
  }

  Shape shape;
  std::map<std::string, int> counts;
  std::vector<pc::Event> drawn;  // the primitives' calls with their arguments
  Pixels snapshot;

 private:
  uvra::Screen destination_;
  std::string_view snapshotOp_;
  int snapshotAt_;
  int seen_ = 0;
};

// Where expected starts as the destination before the call.
using Expect = void (*)(Pixels& expected, const Pixels& source);

void CopyRowInto(Pixels& expected, int to, const Pixels& source, int from) {
  for (int x = 0; x < uvra::kScreenWidth; ++x)
    expected[OffsetOf(x, to)] = source[OffsetOf(x, from)];
}

void CopyPixelInto(Pixels& expected, int x, int y, const Pixels& source, int sx, int sy) {
  expected[OffsetOf(x, y)] = source[OffsetOf(sx, sy)];
}

// The order of each kind's calls, pass by pacing pass; the pixels are checked apart from this.
void PassesOfColumnsOrRows(Shape& s, int passes) {
  for (int i = 0; i < passes; ++i) {
    Add(s, "WaitRetrace");
    Add(s, "CopyLine", 2);
    Add(s, "SpinDelay(10)");
  }
}
void ShapeOfColumns(Shape& s) {
  PassesOfColumnsOrRows(s, 160);
}
void ShapeOfRows(Shape& s) {
  PassesOfColumnsOrRows(s, 100);
}
void ShapeOfStretch(Shape& s) {
  Add(s, "CopyRow", 20'100);
}
void ShapeOfStretchFromMiddle(Shape& s) {
  Add(s, "CopyRow", 10'100);
}
void ShapeOfClockWipe(Shape& s) {
  for (int i = 0; i < 1'040; ++i) {
    Add(s, "SpinDelay(15)");
    Add(s, "CopyLine");
  }
}
void ShapeOfBlinds(Shape& s) {
  for (int i = 0; i < 20; ++i) {
    Add(s, "WaitRetrace");
    Add(s, "CopyRow", 10);
    Add(s, "SpinDelay(150)");
  }
}
void ShapeOfSlide(Shape& s) {
  Add(s, "ChargeScreenMove", 200);
}
void ShapeOfFold(Shape& s) {
  for (int i = 0; i < 30; ++i) {  // the fold grows
    Add(s, "SpinDelay(150)");
    Add(s, "CopyRow", i + 1);
  }
  for (int j = 0; j < 139; ++j) {  // the fold travels
    Add(s, "CopyRow");
    Add(s, "SpinDelay(5)");
    Add(s, "WaitRetrace");
    Add(s, "CopyRow", 30);
  }
  for (int i = 0; i <= 60; ++i) {  // the fold runs out
    Add(s, "CopyRow", 31 - i / 2);
    Add(s, "SpinDelay(50)");
    Add(s, "CopyRow");
  }
}
void ShapeOfBars(Shape& s) {
  for (int i = 0; i < 800; ++i) {
    Add(s, "CopySpan", 2);
    Add(s, "SpinDelay(15)");
  }
}
void ShapeOfQuadrants(Shape& s) {
  Add(s, "CopySpan", 31'924);
}

// What each kind shows early on, made from the destination before the call.
void OuterColumns(Pixels& e, const Pixels& s) {  // kind 1 after pass 0: columns 0 and 319
  for (int y = 0; y < 200; ++y) {
    CopyPixelInto(e, 0, y, s, 0, y);
    CopyPixelInto(e, 319, y, s, 319, y);
  }
}
void OuterRows(Pixels& e, const Pixels& s) {  // kind 2 after pass 0: rows 0 and 199
  CopyRowInto(e, 0, s, 0);
  CopyRowInto(e, 199, s, 199);
}
void AllTopRow(Pixels& e, const Pixels& s) {  // kind 3 after pass 0: source row 0 everywhere
  for (int y = 0; y < 200; ++y) CopyRowInto(e, y, s, 0);
}
void AllBottomRow(Pixels& e, const Pixels& s) {  // kind 4 after its first pass: row 199
  for (int y = 0; y < 200; ++y) CopyRowInto(e, y, s, 199);
}
void MiddleRowsStretched(Pixels& e, const Pixels& s) {  // kind 5: rows 99 and 100 stretched
  for (int y = 0; y < 100; ++y) CopyRowInto(e, y, s, 99);
  for (int y = 100; y < 200; ++y) CopyRowInto(e, y, s, 100);
}
void LineStraightUp(Pixels& e, const Pixels& s) {  // kind 6 after its first line
  for (int y = 0; y <= 100; ++y) CopyPixelInto(e, 160, y, s, 160, y);
}
void TopRowOfEachBand(Pixels& e, const Pixels& s) {  // kind 7 after pass 0: rows 0, 20, ..., 180
  for (int y = 0; y < 200; y += 20) CopyRowInto(e, y, s, y);
}
void TopRowAtTheBottom(Pixels& e, const Pixels& s) {  // kind 8 after pass 1: row 199 is row 0
  CopyRowInto(e, 199, s, 0);
}
void FoldGrown(Pixels& e, const Pixels& s) {  // kind 9 after phase 1: rows 0-29 are 60 down to 31
  for (int y = 0; y < 30; ++y) CopyRowInto(e, y, s, 60 - y);
}
void EndRowsOfTheBars(Pixels& e, const Pixels& s) {  // kind 10 after pass 0
  for (int x = 0; x < 320; ++x) {
    const int y = (x / 40) % 2 == 0 ? 0 : 199;  // row 0 of the even bars, 199 of the odd ones
    CopyPixelInto(e, x, y, s, x, y);
  }
}
void CentreInTheCorners(Pixels& e, const Pixels& s) {  // kind 11 after pass 0: pixel (159, 99)
  CopyPixelInto(e, 0, 0, s, 159, 99);
  CopyPixelInto(e, 318, 0, s, 159, 99);
  CopyPixelInto(e, 0, 198, s, 159, 99);
  CopyPixelInto(e, 318, 198, s, 159, 99);
}

struct Spins {
  int n;
  int times;
};

struct KindCase {
  uint8_t kind;
  // The totals: the one primitive the kind draws with, the retrace waits and the busy waits.
  std::string_view primitive;
  int primitiveCalls;
  int waitRetraces;
  std::array<Spins, 3> spins;
  void (*shape)(Shape& shape);
  // The first three primitive calls, with their arguments.
  std::string_view opening;
  // At the end, columns 0 to lastColumn of rows 0 to lastRow hold their own source pixels and
  // every other pixel what the destination held before.
  int lastColumn;
  int lastRow;
  // What the destination shows when the snapshotAt-th call of snapshotOp is made.
  std::string_view snapshotOp;
  int snapshotAt;
  Expect onTheWay;
};

// clang-format off
constexpr KindCase kKinds[] = {
  {1, "CopyLine", 320, 160, {{{10, 160}}}, ShapeOfColumns,
   "CopyLine(0,0,0,199) CopyLine(319,0,319,199) CopyLine(2,0,2,199)",
   319, 199, "SpinDelay", 1, OuterColumns},
  {2, "CopyLine", 200, 100, {{{10, 100}}}, ShapeOfRows,
   "CopyLine(0,0,319,0) CopyLine(0,199,319,199) CopyLine(0,2,319,2)",
   319, 199, "SpinDelay", 1, OuterRows},
  {3, "CopyRow", 20'100, 0, {}, ShapeOfStretch,
   "CopyRow(0,199) CopyRow(0,198) CopyRow(0,197)",
   319, 199, "CopyRow", 201, AllTopRow},
  {4, "CopyRow", 20'100, 0, {}, ShapeOfStretch,
   "CopyRow(199,0) CopyRow(199,1) CopyRow(199,2)",
   319, 199, "CopyRow", 201, AllBottomRow},
  {5, "CopyRow", 10'100, 0, {}, ShapeOfStretchFromMiddle,
   "CopyRow(100,199) CopyRow(99,0) CopyRow(100,198)",
   319, 199, "CopyRow", 201, MiddleRowsStretched},
  {6, "CopyLine", 1'040, 0, {{{15, 1'040}}}, ShapeOfClockWipe,
   "CopyLine(160,100,160,0) CopyLine(160,100,161,0) CopyLine(160,100,162,0)",
   319, 199, "SpinDelay", 2, LineStraightUp},
  {7, "CopyRow", 200, 20, {{{150, 20}}}, ShapeOfBlinds,
   "CopyRow(0,0) CopyRow(20,20) CopyRow(40,40)",
   319, 199, "SpinDelay", 1, TopRowOfEachBand},
  {8, "ChargeScreenMove", 200, 0, {}, ShapeOfSlide,
   "ChargeScreenMove(320) ChargeScreenMove(640) ChargeScreenMove(960)",
   319, 199, "ChargeScreenMove", 1, TopRowAtTheBottom},
  {9, "CopyRow", 5'826, 139, {{{150, 30}, {5, 139}, {50, 61}}}, ShapeOfFold,
   "CopyRow(2,0) CopyRow(4,0) CopyRow(3,1)",
   319, 198, "CopyRow", 466, FoldGrown},
  {10, "CopySpan", 1'600, 0, {{{15, 800}}}, ShapeOfBars,
   "CopySpan(0,39,0,0,0) CopySpan(40,79,199,40,199) CopySpan(80,119,0,80,0)",
   319, 199, "CopySpan", 9, EndRowsOfTheBars},
  {11, "CopySpan", 31'924, 0, {}, ShapeOfQuadrants,
   "CopySpan(159,159,99,0,0) CopySpan(159,159,99,318,0) CopySpan(159,159,99,0,198)",
   318, 198, "CopySpan", 5, CentreInTheCorners},
};
// clang-format on

// The reveals draw onto the display, as the show has them do.
class RevealTest : public testing_pc::ScreenTest {
 protected:
  RevealWatch& Watch(const KindCase& c) {
    watch_ = std::make_unique<RevealWatch>(uvra::DisplayScreen, c.snapshotOp, c.snapshotAt);
    machine_.setObserver(watch_.get());
    return *watch_;
  }

  std::unique_ptr<RevealWatch> watch_;
};

// The first place where two shapes part, for a readable failure.
std::string WhereShapesPart(const Shape& actual, const Shape& expected) {
  size_t k = 0;
  while (k < actual.size() && k < expected.size() && actual[k] == expected[k]) ++k;
  if (k == actual.size() && k == expected.size()) return "";
  return "call " + std::to_string(k) + ": " + (k < actual.size() ? actual[k] : "(end)") +
         " where " + (k < expected.size() ? expected[k] : "(end)") + " was expected";
}

// The first three primitive calls, each as Op(argument,...).
std::string Opening(const std::vector<pc::Event>& drawn) {
  std::string out;
  for (size_t k = 0; k < 3 && k < drawn.size(); ++k) {
    if (k > 0) out += ' ';
    out += drawn[k].op;
    for (uint8_t f = 0; f < drawn[k].fieldCount; ++f) {
      out += f == 0 ? '(' : ',';
      out += std::to_string(drawn[k].fields[f].value);
    }
    out += ')';
  }
  return out;
}

TEST_F(RevealTest, EveryKindDrawsPacesAndLeavesTheDisplayAsItsStepsSay) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    Paint(uvra::DisplayScreen, 0xFF);
    const Pixels source = BytesOf(source_);
    const Pixels before = BytesOf(uvra::DisplayScreen);
    RevealWatch& watch = Watch(c);

    uvra::Reveal(source_, uvra::DisplayScreen, c.kind);

    EXPECT_EQ(watch.counts[std::string(c.primitive)], c.primitiveCalls);
    EXPECT_EQ(static_cast<int>(watch.drawn.size()), c.primitiveCalls) << "other primitives drawn";
    EXPECT_EQ(watch.counts["WaitRetrace"], c.waitRetraces);
    int spins = 0;
    for (const auto& [n, times] : c.spins) {
      if (times == 0) continue;
      EXPECT_EQ(watch.counts["SpinDelay(" + std::to_string(n) + ")"], times) << "SpinDelay " << n;
      spins += times;
    }
    EXPECT_EQ(static_cast<int>(watch.shape.size()), c.primitiveCalls + c.waitRetraces + spins)
        << "other calls made";
    Shape expectedShape;
    c.shape(expectedShape);
    EXPECT_EQ(WhereShapesPart(watch.shape, expectedShape), "");
    EXPECT_EQ(Opening(watch.drawn), c.opening);

    Pixels onTheWay = before;
    c.onTheWay(onTheWay, source);
    ASSERT_FALSE(watch.snapshot.empty());
    EXPECT_TRUE(SamePixels(watch.snapshot, onTheWay)) << "on the way";

    Pixels atTheEnd = before;
    for (int y = 0; y <= c.lastRow; ++y) {
      for (int x = 0; x <= c.lastColumn; ++x) atTheEnd[OffsetOf(x, y)] = source[OffsetOf(x, y)];
    }
    EXPECT_TRUE(SamePixels(BytesOf(uvra::DisplayScreen), atTheEnd)) << "at the end";
    EXPECT_TRUE(SamePixels(BytesOf(source_), source)) << "the source";
  }
}

TEST_F(RevealTest, KindsOutsideOneToElevenDoNothingAndTakeNoTime) {
  const Pixels source = BytesOf(source_);
  const Pixels before = BytesOf(uvra::DisplayScreen);
  for (int kind = 0; kind <= 255; ++kind) {
    if (kind >= 1 && kind <= 11) continue;
    SCOPED_TRACE("kind " + std::to_string(kind));
    observer_.events.clear();
    const pc::Picoseconds start = machine_.now();
    uvra::Reveal(source_, uvra::DisplayScreen, static_cast<uint8_t>(kind));
    EXPECT_EQ(machine_.now(), start);
    EXPECT_EQ(observer_.ops({"Reveal"}), std::vector<std::string>{});
    EXPECT_TRUE(SamePixels(BytesOf(uvra::DisplayScreen), before));
    EXPECT_TRUE(SamePixels(BytesOf(source_), source));
  }
}

// The clock wipe's lines all start at the centre and end on the border, turning clockwise once
// from the top centre; each corner ends two lines in a row.
TEST_F(RevealTest, ClockWipeTurnsOnceRoundTheBorderFromTheTopCentre) {
  std::vector<std::pair<int, int>> ends;
  for (int x = 160; x <= 319; ++x) ends.emplace_back(x, 0);
  for (int y = 0; y <= 199; ++y) ends.emplace_back(319, y);
  for (int x = 319; x >= 0; --x) ends.emplace_back(x, 199);
  for (int y = 199; y >= 0; --y) ends.emplace_back(0, y);
  for (int x = 0; x <= 159; ++x) ends.emplace_back(x, 0);

  RevealWatch& watch = Watch(kKinds[5]);
  uvra::Reveal(source_, uvra::DisplayScreen, 6);
  ASSERT_EQ(watch.drawn.size(), ends.size());
  for (size_t k = 0; k < ends.size(); ++k) {
    const pc::Event& line = watch.drawn[k];
    ASSERT_EQ(std::make_pair(line.field("x1"), line.field("y1")),
              std::make_pair(int64_t{160}, int64_t{100}));
    ASSERT_EQ(std::make_pair(line.field("x2"), line.field("y2")),
              std::make_pair(int64_t{ends[k].first}, int64_t{ends[k].second}))
        << "line " << k;
  }
}

// Pass i of the corner quadrants copies regions i + 1 columns wide and c + 1 rows high, where c
// is worked out at the end of the pass before: (100 (i - 1)) div 159.
TEST_F(RevealTest, CornerQuadrantsGrowTheirRowCountOnePassBehind) {
  RevealWatch& watch = Watch(kKinds[10]);
  uvra::Reveal(source_, uvra::DisplayScreen, 11);
  std::map<int64_t, int> spansOfWidth;  // every span of pass i is i + 1 pixels wide
  for (const pc::Event& span : watch.drawn) ++spansOfWidth[span.field("x2") - span.field("x1")];
  ASSERT_EQ(spansOfWidth.size(), 160u);
  const auto count = [&](int pass) { return spansOfWidth[pass] / 4 - 1; };
  constexpr std::pair<int, int> kNamedPairs[] = {{0, 0}, {1, 0}, {2, 0},    {3, 1},   {4, 1},
                                                 {5, 2}, {6, 3}, {158, 98}, {159, 99}};
  for (const auto& [pass, c] : kNamedPairs) EXPECT_EQ(count(pass), c) << "pass " << pass;
  for (int pass = 1; pass < 160; ++pass) {
    EXPECT_EQ(count(pass), 100 * (pass - 1) / 159) << "pass " << pass;
  }
}

}  // namespace
