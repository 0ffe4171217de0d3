/*
 * A ring of keystrokes: head_ marks the oldest, count_ the length.
 */
#include "pc/keyboard.h"

namespace pc {

bool Keyboard::press(BiosKey key) {
  if (count_ == kCapacity) return false;
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

void Keyboard::pressBreak() {
  breakPending_ = true;
  // A full buffer drops this; the break stays pending.
  press(BiosKey{0, 0});
}

BiosKey Keyboard::take() {
  const BiosKey key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace pc
