#include "pc/random_generator.h"

namespace pc {
namespace {

constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;

}  // namespace

void RandomGenerator::seed(uint64_t value) {
  state_ = 0;
  (void)next();
  state_ += value;
  (void)next();
}

uint32_t RandomGenerator::next() {
  const uint64_t old = state_;
  state_ = old * kMultiplier + kIncrement;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
  const auto rotation = static_cast<uint32_t>(old >> 59);
  return (xorshifted >> rotation) | (xorshifted << ((32 - rotation) & 31));
}

uint32_t RandomGenerator::below(uint32_t bound) {
  if (bound == 0) return 0;
  // 2^32 mod bound values at the bottom would come up once more than the rest: skip them.
  const uint32_t threshold = (0u - bound) % bound;
  for (;;) {
    const uint32_t r = next();
    if (r >= threshold) return r % bound;
  }
}

}  // namespace pc
