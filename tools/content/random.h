// A reproducible stream of pseudo-random numbers: the stars and stones of the pictures, the
// noise of the sounds. The same seed gives the same numbers on every machine.
#pragma once

#include <cstdint>

class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  // xorshift32: small, fast and exact.
  std::uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  float uniform() { return (next() >> 8) * (1.0f / 16777216.0f); }   // 0 <= value < 1
  float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }

 private:
  std::uint32_t state_;
};
