// The window as a player: what each of its keys does to the pause and the moment sought, and a
// seek back that plays the show afresh, which must be the very show the first run played.
#include "host/window/player.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "host/native/show.h"
#include "run_program.h"

namespace {

using host::Player;
using host::PlayerKey;
using Move = Player::Move;

constexpr pc::Picoseconds kSecond = pc::kPsPerSecond;

// A player that has shown refresh number.
Player shownAt(uint64_t number, bool paused) {
  Player player(0, paused);
  (void)player.runsUp(1, pc::refreshStart(1));
  player.shown(number, pc::refreshStart(number));
  return player;
}

struct SeekCase {
  const char* what;
  uint64_t shown;  // the refresh shown when the key comes
  bool paused;
  PlayerKey key;
  Move move;
  std::optional<pc::Picoseconds> target;  // the moment then sought
};

const SeekCase kSeeks[] = {
    {"Right, 5 s on from the refresh shown", 700, false, PlayerKey::On, Move::SeekOn,
     pc::refreshStart(700) + 5 * kSecond},
    {"Left, 5 s back", 700, false, PlayerKey::Back, Move::PlayAgain,
     pc::refreshStart(700) - 5 * kSecond},
    {"Left within 5 s of the start: the start, nothing to run up to", 100, false, PlayerKey::Back,
     Move::PlayAgain, std::nullopt},
    {"Home", 700, true, PlayerKey::Restart, Move::PlayAgain, std::nullopt},
    {"the comma while paused: the refresh before, to the picosecond", 700, true,
     PlayerKey::StepBack, Move::PlayAgain, pc::refreshStart(699)},
    {"the comma while playing does nothing", 700, false, PlayerKey::StepBack, Move::None,
     std::nullopt},
    {"the comma at the first refresh does nothing", 1, true, PlayerKey::StepBack, Move::None,
     std::nullopt},
    {"the full stop while playing does nothing", 700, false, PlayerKey::StepOn, Move::None,
     std::nullopt},
};

TEST(PlayerTest, EachKeySeeksWhereItSays) {
  for (const SeekCase& c : kSeeks) {
    SCOPED_TRACE(c.what);
    Player player = shownAt(c.shown, c.paused);
    EXPECT_EQ(player.press(c.key, true), c.move);
    EXPECT_EQ(player.target(), c.target);
  }
}

TEST(PlayerTest, ASeekLandsOnTheFirstRefreshAtOrAfterItsMoment) {
  Player player = shownAt(700, false);
  const pc::Picoseconds target = pc::refreshStart(700) + 5 * kSecond;
  ASSERT_EQ(player.press(PlayerKey::On, true), Move::SeekOn);
  // A second Right while the first is under way goes on from the moment sought.
  ASSERT_EQ(player.press(PlayerKey::On, true), Move::SeekOn);
  EXPECT_EQ(player.target(), target + 5 * kSecond);
  const uint64_t landing = pc::refreshAt(target + 5 * kSecond - 1) + 1;
  EXPECT_TRUE(player.runsUp(landing - 1, pc::refreshStart(landing - 1)));
  EXPECT_FALSE(player.runsUp(landing, pc::refreshStart(landing)));
  EXPECT_EQ(player.target(), std::nullopt);
  EXPECT_FALSE(player.runsUp(landing + 1, pc::refreshStart(landing + 1)));
}

TEST(PlayerTest, APauseHoldsUntilPlayedOnAndAStepShowsOneRefresh) {
  Player player = shownAt(700, false);
  EXPECT_FALSE(player.holding());
  ASSERT_EQ(player.press(PlayerKey::Pause, true), Move::Held);
  EXPECT_TRUE(player.holding());
  ASSERT_EQ(player.press(PlayerKey::StepOn, true), Move::Held);
  EXPECT_FALSE(player.holding());  // the machine runs to the next refresh...
  player.shown(701, pc::refreshStart(701));
  EXPECT_TRUE(player.holding());  // ...and holds there
  // A seek while paused runs, then holds where it lands.
  ASSERT_EQ(player.press(PlayerKey::On, true), Move::SeekOn);
  EXPECT_FALSE(player.holding());
  EXPECT_FALSE(player.runsUp(1'052, pc::refreshStart(701) + 5 * kSecond));
  EXPECT_TRUE(player.holding());
  ASSERT_EQ(player.press(PlayerKey::Pause, true), Move::Held);
  EXPECT_FALSE(player.holding());
}

// Started at a moment (--at), the first refresh shown is not the first the machine handed over:
// the comma steps back from it.
TEST(PlayerTest, StartedAtAMomentItRunsUpToItAndStepsBackFromIt) {
  const pc::Picoseconds from = 8 * kSecond;
  Player player(from, true);
  const uint64_t landing = pc::refreshAt(from - 1) + 1;
  for (uint64_t n = 1; n < landing; ++n) ASSERT_TRUE(player.runsUp(n, pc::refreshStart(n)));
  ASSERT_FALSE(player.runsUp(landing, pc::refreshStart(landing)));
  player.shown(landing, pc::refreshStart(landing));
  EXPECT_TRUE(player.holding());
  EXPECT_EQ(player.press(PlayerKey::StepBack, true), Move::PlayAgain);
  EXPECT_EQ(player.target(), pc::refreshStart(landing - 1));
}

TEST(PlayerTest, WhileRecordedASeekBackIsRefusedAndChangesNothing) {
  for (const PlayerKey key : {PlayerKey::Back, PlayerKey::Restart, PlayerKey::StepBack}) {
    Player player = shownAt(700, true);
    EXPECT_EQ(player.press(key, false), Move::Refused);
    EXPECT_EQ(player.target(), std::nullopt);
    EXPECT_TRUE(player.holding());
  }
  // A seek on stays within the one run.
  Player player = shownAt(700, false);
  EXPECT_EQ(player.press(PlayerKey::On, false), Move::SeekOn);
}

// What the window below was handed: each run's refreshes (number to CRC-32), and its seed.
struct Seen {
  std::vector<std::map<uint64_t, uint32_t>> runs;
  std::vector<std::optional<uint64_t>> seeds;
};

// A window that keeps every refresh it is handed, run by run; in the first run it presses a key
// as a user would, and later seeks back.
class SeekingWindow final : public host::ShowWindow {
 public:
  SeekingWindow(pc::Machine& machine, Seen& seen, uint64_t keyAt, uint64_t seekAt)
      : machine_(&machine), seen_(seen), keyAt_(keyAt), seekAt_(seekAt) {
    playAfresh(machine);
  }
  void refresh(const pc::Frame& frame) override {
    seen_.runs.back()[frame.number] = frame.crc.value_or(0);
    if (seen_.runs.size() > 1) return;
    if (frame.number == keyAt_) {
      machine_->scheduleKey({machine_->now() + 1, *pc::findNamedKey("space")});
    }
    if (frame.number == seekAt_) throw host::PlayAgain{};
  }
  [[nodiscard]] bool wantsCrc(uint64_t) const override { return true; }
  [[nodiscard]] uint64_t presentedLate() const override { return 0; }
  [[nodiscard]] host::WindowFigures figures() const override { return {}; }
  void playAfresh(pc::Machine& machine) override {
    machine_ = &machine;
    seen_.seeds.push_back(machine.config().seed);
    seen_.runs.emplace_back();
  }

 private:
  pc::Machine* machine_;
  Seen& seen_;
  uint64_t keyAt_;
  uint64_t seekAt_;
};

// The show played afresh after a seek back is the show of the first run, refresh by refresh: the
// seed drawn once from the time of day, and the key pressed in the window replayed at its moment.
TEST(PlayerTest, ASeekBackPlaysTheSameShowAgainWithTheKeysPressed) {
  const testing_run::WorkingFolder inBuild(UVRA_BUILD_DIR);  // where the store lies
  constexpr uint64_t kKeyAt = 1'000;                         // in the pan, which it ends
  constexpr uint64_t kSeekAt = 1'010;                        // in the closing
  host::Options options;                                     // a window, no seed
  Seen seen;
  const host::WindowOpener open = [&](pc::Machine& machine, const host::WindowSettings&) {
    return std::make_unique<SeekingWindow>(machine, seen, kKeyAt, kSeekAt);
  };
  host::ShowStats stats;
  ASSERT_EQ(host::runShow(options, &stats, open), 0);
  ASSERT_EQ(seen.runs.size(), 2u) << seen.runs[0].size() << " refreshes, the last "
                                  << (seen.runs[0].empty() ? 0 : seen.runs[0].rbegin()->first);
  ASSERT_TRUE(seen.seeds[0].has_value());
  EXPECT_EQ(seen.seeds[1], seen.seeds[0]);
  const auto& first = seen.runs[0];
  const auto& again = seen.runs[1];
  ASSERT_GE(first.size(), kSeekAt);
  size_t same = 0;
  for (const auto& [number, crc] : first) {
    ASSERT_TRUE(again.contains(number)) << "refresh " << number;
    EXPECT_EQ(again.at(number), crc) << "refresh " << number;
    same += again.at(number) == crc ? 1 : 0;
  }
  EXPECT_EQ(same, first.size());
  // The second run played on to the show's end, which the key brought on.
  EXPECT_GT(again.size(), first.size());
  EXPECT_EQ(stats.refreshesShown, again.rbegin()->first);
}

}  // namespace
