/*
 * Repeatable xoshiro256** generator: one seed is expanded into the state words, and both ranges
 * draw from next().
 */
#include "engine/random.h"

namespace ks {
namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::reseed(uint64_t seed) {
  // splitmix advances seed by reference, so each word differs.
  for (auto& s : m_s) s = splitmix(seed);
}

uint64_t Random::next() {
  const uint64_t result = rotl(m_s[1] * 5, 7) * 9;
  const uint64_t t = m_s[1] << 17;
  m_s[2] ^= m_s[0];
  m_s[3] ^= m_s[1];
  m_s[1] ^= m_s[2];
  m_s[0] ^= m_s[3];
  m_s[2] ^= t;
  m_s[3] = rotl(m_s[3], 45);
  return result;
}

int Random::range(int lo, int hi) {
  if (hi <= lo) return lo;
  // Subtracting in 64 bits avoids overflow; hi is excluded, so (3, 7) gives 3 to 6.
  return lo + int(next() % uint64_t(int64_t(hi) - lo));
}

float Random::range(float lo, float hi) {
  // 24 bits fit a float exactly, keeping u below 1.
  const float u = float(next() >> 40) / float(1ull << 24);
  return lo + (hi - lo) * u;
}

Random& rng() {
  // Fixed seed, so runs repeat until reseeded.
  static Random r(1);
  return r;
}

}  // namespace ks
