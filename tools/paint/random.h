// Seeded pseudo-random numbers that are the same on every platform.
#pragma once

#include <cstdint>

namespace paint {

// A small seeded generator (SplitMix64) whose sequence is identical on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // Returns the next 32 pseudo-random bits.
  std::uint32_t next();

  // Returns a value in [lo, hi] inclusive; hi must not be below lo.
  int uniform(int lo, int hi);

  // Returns true with probability percent / 100.
  bool chance(int percent) { return uniform(0, 99) < percent; }

 private:
  std::uint64_t state_;
};

// Returns 32 well-mixed bits that depend only on the three arguments.
std::uint32_t hash3(int x, int y, int seed);

}  // namespace paint
