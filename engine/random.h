#pragma once
// The one random generator every random choice of the game uses, so a seeded run repeats to the bit.
#include <cstdint>

namespace ks {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);
  /// Next raw 64-bit value (xoshiro256**).
  uint64_t next();
  /// Integer in [lo, hi) (hi exclusive, as the game's data expects); lo when hi <= lo.
  int range(int lo, int hi);
  /// Float in [lo, hi].
  float range(float lo, float hi);
  float value() { return range(0.0f, 1.0f); }

 private:
  uint64_t m_s[4];
};

/// The game's shared generator (seeded from --seed).
Random& rng();

}  // namespace ks
