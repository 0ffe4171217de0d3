// The BIOS keyboard buffer: what the keyboard interrupt puts in and the keyboard service takes out.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// One keystroke as the BIOS keeps it: the character code and the keyboard's scan code.
struct BiosKey {
  uint8_t character = 0;
  uint8_t scan = 0;
  friend bool operator==(const BiosKey&, const BiosKey&) = default;
};

class Keyboard {
 public:
  // The buffer has sixteen words with one always left free, so it holds fifteen keys.
  static constexpr int kCapacity = 15;

  // The keyboard interrupt's part: store a key, or drop it when the buffer is full (the PC beeps).
  // Returns whether the key was stored.
  bool press(BiosKey key);
  // Ctrl-Break: remembered for the run time, and the empty key (0, 0) goes into the buffer.
  void pressBreak();

  // The service's read: takes the oldest key; the buffer must not be empty.
  BiosKey take();
  [[nodiscard]] bool empty() const { return count_ == 0; }
  [[nodiscard]] int count() const { return count_; }
  void clear() { head_ = count_ = 0; }

  // Whether a Ctrl-Break came that the run time has not yet dealt with; dealing with it clears it.
  [[nodiscard]] bool breakPending() const { return breakPending_; }
  void clearBreak() { breakPending_ = false; }

 private:
  std::array<BiosKey, kCapacity> keys_{};
  int head_ = 0;
  int count_ = 0;
  bool breakPending_ = false;
};

}  // namespace pc
