// The run time's pseudo-random generator: the same draws for the same seed on every host.
#pragma once

#include <cstdint>

namespace pc {

// A permuted congruential generator: a 64-bit linear congruential state (multiplier
// 6364136223846793005, increment 1442695040888963407) whose output is the state's top bits
// xor-shifted by 18 and 27 and rotated right by its top five bits (the "XSH RR" output).
class RandomGenerator {
 public:
  // Starts the state afresh from seed, as the generator's reference seeding does.
  void seed(uint64_t value);
  // The next 32 bits.
  [[nodiscard]] uint32_t next();
  // An integer from 0 to bound - 1, every value equally likely (draws that would favour the low
  // values are drawn again); 0 for a bound of 0.
  [[nodiscard]] uint32_t below(uint32_t bound);

 private:
  uint64_t state_ = 0;
};

}  // namespace pc
