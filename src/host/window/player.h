// The window as a player: a pause that stops the machine clock, a step of one refresh either way,
// and a seek to any moment. A seek on runs the machine on without pacing or presenting up to the
// moment; a seek back plays the show afresh from its start the same way (the same seed and the
// keys pressed so far, so the same show). Worked out without a display, so that it can be checked
// on its own.
#pragma once

#include <cstdint>
#include <optional>

#include "host/window/keymap.h"
#include "pc/display_timing.h"

namespace host {

// How far Left and Right jump.
inline constexpr pc::Picoseconds kSeekJump = 5 * pc::kPsPerSecond;

class Player {
 public:
  // What a player's key asks of the window.
  enum class Move : uint8_t {
    None,       // nothing: a step while playing, a step back from the first refresh
    Held,       // the pause taken or let go, or a step on: the window holds or goes on
    SeekOn,     // the machine runs on without pacing to the moment sought
    PlayAgain,  // the show is to be played afresh from its start up to the moment sought
    Refused,    // a seek back where the show may not be played afresh (it is being recorded)
  };

  // Plays from the refresh at or after from on (runs up to it without pacing), paused or not.
  explicit Player(pc::Picoseconds from = 0, bool paused = false);

  // What key does now; with mayPlayAgain false a seek back is refused and changes nothing.
  Move press(PlayerKey key, bool mayPlayAgain);
  // Lets a pause go, so that the machine runs (for a stop the PC itself serves).
  void playOn() { paused_ = false; }

  // The machine hands over refresh number, which starts at time: whether it is on the way to the
  // moment sought, played without pacing and never shown; the first at or after it ends the seek.
  [[nodiscard]] bool runsUp(uint64_t number, pc::Picoseconds time);
  // The refresh numbered number, which started at time, was shown.
  void shown(uint64_t number, pc::Picoseconds time);

  // Whether the window holds the refresh it shows, the machine clock standing still: paused, and
  // neither stepping on nor seeking.
  [[nodiscard]] bool holding() const { return paused_ && !stepping_ && !target_; }
  [[nodiscard]] bool paused() const { return paused_; }
  // The moment sought, while a seek is under way.
  [[nodiscard]] std::optional<pc::Picoseconds> target() const { return target_; }
  // The refresh shown last, and when it started.
  [[nodiscard]] uint64_t shownNumber() const { return shownNumber_; }
  [[nodiscard]] pc::Picoseconds shownTime() const { return shownTime_; }

 private:
  // Where a seek starts from: the moment sought while one is under way, else the refresh shown.
  [[nodiscard]] pc::Picoseconds position() const { return target_.value_or(shownTime_); }
  Move seekBack(pc::Picoseconds to, bool mayPlayAgain);

  bool paused_;
  bool stepping_ = false;  // paused, and one refresh to show before holding again
  std::optional<pc::Picoseconds> target_;
  uint64_t shownNumber_ = 0;
  pc::Picoseconds shownTime_ = 0;
  std::optional<uint64_t> firstHanded_;  // the first refresh the machine hands over
};

}  // namespace host
