/*
 * Advances a counter by a fixed odd step and scrambles it for each draw, so a seed fixes the whole
 * sequence; the hash uses the same scrambler without any state.
 */
#include "paint/random.h"

namespace paint {

namespace {

// Mixes a 64-bit value so that nearby inputs give unrelated outputs.
std::uint64_t mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

std::uint32_t Random::next() {
  state_ += 0x9e3779b97f4a7c15ULL;
  return static_cast<std::uint32_t>(mix64(state_) >> 32);
}

int Random::uniform(int lo, int hi) {
  // uniform(0, 99) gives a span of 100 and remainders 0 to 99; hi - lo must fit in an int.
  const std::uint32_t span = static_cast<std::uint32_t>(hi - lo) + 1u;
  return lo + static_cast<int>(next() % span);
}

std::uint32_t hash3(int x, int y, int seed) {
  // Mixing between arguments makes their order matter.
  std::uint64_t h = mix64(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)));
  h = mix64(h + static_cast<std::uint32_t>(x));
  h = mix64(h + static_cast<std::uint32_t>(y));
  return static_cast<std::uint32_t>(h >> 32);
}

}  // namespace paint
