/*
 * Keeps the state of pause, step and seek. press changes it and tells the window what to do; for a
 * refresh handed over, runsUp says whether to skip it, and shown records the one displayed, which
 * ends a step.
 */
#include "host/window/player.h"

namespace host {

Player::Player(pc::Picoseconds from, bool paused) : paused_(paused) {
  if (from > 0) target_ = from;
}

Player::Move Player::press(PlayerKey key, bool mayPlayAgain) {
  switch (key) {
    case PlayerKey::None:
      return Move::None;
    case PlayerKey::Pause:
      paused_ = !paused_;
      stepping_ = false;
      return Move::Held;
    case PlayerKey::StepOn:
      if (!holding()) return Move::None;
      stepping_ = true;
      return Move::Held;
    case PlayerKey::StepBack:
      // Only from a held refresh, and never before the first the machine hands over.
      if (!holding() || !firstHanded_ || shownNumber_ <= *firstHanded_) return Move::None;
      // The refresh before is reached by replaying the show up to its start.
      return seekBack(pc::refreshStart(shownNumber_ - 1), mayPlayAgain);
    case PlayerKey::Restart:
      return seekBack(0, mayPlayAgain);
    case PlayerKey::Back: {
      const pc::Picoseconds from = position();
      // Stops at the start: from 12 s it goes to 7 s, from 3 s to 0.
      return seekBack(from > kSeekJump ? from - kSeekJump : 0, mayPlayAgain);
    }
    case PlayerKey::On:
      // Counts from a pending target, so two presses at 10 s seek to 20 s.
      target_ = position() + kSeekJump;
      stepping_ = false;
      return Move::SeekOn;
  }
  return Move::None;
}

Player::Move Player::seekBack(pc::Picoseconds to, bool mayPlayAgain) {
  if (!mayPlayAgain) return Move::Refused;
  // Moment 0 is the first refresh the machine hands over, which a fresh run reaches unsought.
  target_ = to > 0 ? std::optional(to) : std::nullopt;
  stepping_ = false;
  return Move::PlayAgain;
}

bool Player::runsUp(uint64_t number, pc::Picoseconds time) {
  if (!firstHanded_) firstHanded_ = number;
  if (!target_) return false;
  // The target stays set until a refresh reaches it, which keeps holding() false even when paused.
  if (time < *target_) return true;
  target_.reset();
  return false;
}

void Player::shown(uint64_t number, pc::Picoseconds time) {
  shownNumber_ = number;
  shownTime_ = time;
  stepping_ = false;
}

}  // namespace host
