#pragma once
// Small helpers the scene builders share.
#include <cstdint>

namespace ks {

/// A small repeatable random source for scenery, apart from the game's generator, so a level's
/// surroundings look the same on every run whatever else draws numbers.
class Scatter {
 public:
  explicit Scatter(uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
  float next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return float(m_state & 0xFFFFFF) / float(0x1000000);
  }
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }

 private:
  uint32_t m_state;
};

}  // namespace ks
