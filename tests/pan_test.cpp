// The panning loop: its offsets, sweeps and turns, and how a waiting key ends it.
#include <cstring>

#include "pc_fixture.h"
#include "sequence/intro.h"
#include "video/screens.h"

namespace {

using uvra::ScreenBytes;
using uvra::ScreenTable;

// Presses a key after the pan frame at a chosen offset, the nth time that offset is shown.
class KeyAtFrame final : public pc::Observer {
 public:
  // key must be a name that findNamedKey knows, because the result is dereferenced at once.
  KeyAtFrame(pc::Machine& machine, int offset, int occurrence, const char* key)
      : machine_(machine), offset_(offset), occurrence_(occurrence), key_(*pc::findNamedKey(key)) {}
  void onEvent(uint64_t, const pc::Event& event) override {
    if (event.op != "PanFrame") return;
    offsets.push_back(static_cast<int>(event.field("offset")));
    // The count drops only on frames at offset_, and it reaches zero once, so the key is pressed
    // once. Each sweep shows an offset once: offset 3 with occurrence 5 passes right, left, right,
    // left and fires in the third rightward sweep.
    if (offsets.back() == offset_ && --occurrence_ == 0) machine_.pressKey(key_);
    // A pan that ran away would never end: stop it with a key after a long while.
    if (offsets.size() == 5'000) machine_.pressKey(*pc::findNamedKey("space"));
  }
  std::vector<int> offsets;

 private:
  pc::Machine& machine_;
  int offset_;
  int occurrence_;
  pc::NamedKey key_;
};

class PanTest : public testing_pc::PcTest {
 protected:
  // The screens must be allocated before paintPictures, which writes through their handles.
  void SetUp() override {
    uvra::ClearProgramGlobals();
    uvra::InitScreens();
    uvra::AllocateScreens(3);
    paintPictures();
  }

  void paintPictures() {
    // The pan tests for a key without taking it, so a key left by an earlier pan would end the
    // next one after a single frame.
    machine_.keyboard().clear();
    // Every pixel of both pictures tells its column: picture 1 even values, picture 2 odd ones.
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        // Values repeat every 128 columns, so columns 2 and 130 both hold 4; the lowest bit tells
        // the two pictures apart.
        ScreenBytes(ScreenTable.handle[2])[y * 320 + x] = static_cast<uint8_t>(2 * (x % 128));
        ScreenBytes(ScreenTable.handle[3])[y * 320 + x] = static_cast<uint8_t>(2 * (x % 128) + 1);
      }
    }
  }

  std::vector<int> panWithKeyAfter(int offset, int occurrence, const char* key = "space") {
    KeyAtFrame keys(machine_, offset, occurrence, key);
    machine_.setObserver(&keys);
    uvra::PanUntilKey();
    // keys dies when this function returns, so the machine must be given back the fixture's
    // observer first.
    machine_.setObserver(&observer_);
    return keys.offsets;
  }

  // Whether the display shows the strip from column offset on.
  static bool displayShowsOffset(int offset) {
    const uint8_t* display = ScreenBytes(uvra::DisplayScreen);
    for (int x = 0; x < 320; ++x) {
      // The pictures lie side by side as one strip, the second starting at column 320. At offset
      // 194, x 125 shows column 319, value 126, and x 126 shows column 320, value 1.
      const int column = offset + x;
      const uint8_t expected = column < 320 ? static_cast<uint8_t>(2 * (column % 128))
                                            : static_cast<uint8_t>(2 * ((column - 320) % 128) + 1);
      // Three rows are enough to sample, as each picture has all its rows alike.
      for (int y : {0, 99, 199}) {
        if (display[y * 320 + x] != expected) return false;
      }
    }
    return true;
  }
};

// Both ends are included, and the order counts down when from is above to.
std::vector<int> sweep(int from, int to) {
  std::vector<int> out;
  for (int i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i) out.push_back(i);
  return out;
}

TEST_F(PanTest, WithoutAKeyTheSweepsRunOneToOneNinetyFourAndBackShowingEachEndTwice) {
  const auto offsets = panWithKeyAfter(3, 5);  // the key comes in the third rightward sweep
  auto expected = sweep(1, 194);
  const auto back = sweep(194, 1);
  expected.insert(expected.end(), back.begin(), back.end());
  expected.insert(expected.end(), expected.begin(), expected.end());
  expected.push_back(1);
  expected.push_back(2);
  expected.push_back(3);
  EXPECT_EQ(offsets, expected);
  EXPECT_TRUE(displayShowsOffset(3));
}

TEST_F(PanTest, AKeyWaitingBeforeTheLoopShowsOneFrameAtOffsetOne) {
  machine_.pressKey(*pc::findNamedKey("a"));
  // The sweeps never show offset 0, so the observer presses nothing and only the waiting key can
  // end the pan.
  const auto offsets = panWithKeyAfter(0, 1);
  EXPECT_EQ(offsets, std::vector<int>{1});
  EXPECT_TRUE(displayShowsOffset(1));
  EXPECT_EQ(machine_.keyboard().count(), 1) << "the loop only tests for the key";
}

TEST_F(PanTest, AKeyEndsTheSweepAtTheFrameItWasNoticedAfter) {
  struct Case {
    const char* when;
    int offset;
    int occurrence;
    size_t frames;
  };
  // A full round is 388 frames, 194 each way. Offset 50 comes up second on the way back, after 194
  // frames to the right and 194 - 50 + 1 = 145 to the left.
  constexpr Case kCases[] = {
      {"in a rightward sweep", 100, 1, 100},
      {"at the end of a rightward sweep", 194, 1, 194},
      {"in a leftward sweep", 50, 2, 194 + 145},
      {"at the end of a leftward sweep", 1, 2, 388},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.when);
    paintPictures();
    const auto offsets = panWithKeyAfter(c.offset, c.occurrence);
    EXPECT_EQ(offsets.size(), c.frames);
    EXPECT_EQ(offsets.back(), c.offset);
    EXPECT_TRUE(displayShowsOffset(c.offset));
    EXPECT_EQ(0, std::memcmp(ScreenBytes(uvra::DisplayScreen), ScreenBytes(ScreenTable.handle[1]),
                             uvra::kScreenBytes))
        << "the display and the composition screen hold the same frame";
  }
}

TEST_F(PanTest, ShiftAloneDoesNotEndThePan) {
  const auto offsets = panWithKeyAfter(20, 1, "shift");
  EXPECT_EQ(offsets.size(), 5'000u);  // only the observer's safety key ended it
}

TEST_F(PanTest, TheEndFramesShowTheRightColumnsOfBothPictures) {
  // At offset 1 only the last display column comes from picture 2; at 194 the last 194 columns do.
  for (int16_t offset : {int16_t{1}, int16_t{194}}) {
    SCOPED_TRACE(offset);
    uvra::ShowPanFrame(offset);
    EXPECT_TRUE(displayShowsOffset(offset));
  }
}

TEST_F(PanTest, AFrameTakesAboutOneRefreshAtTheDefaultSpeed) {
  const pc::Picoseconds start = machine_.now();
  uvra::ShowPanFrame(1);
  // The start time of refresh 1 serves as the length of one refresh.
  const double refreshes =
      static_cast<double>(machine_.now() - start) / static_cast<double>(pc::refreshStart(1));
  EXPECT_GT(refreshes, 1.0);
  EXPECT_LT(refreshes, 1.2);
}

}  // namespace
