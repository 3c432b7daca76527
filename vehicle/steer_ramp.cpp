#include "vehicle/steer_ramp.h"

#include <algorithm>
#include <cmath>

namespace ks {

float SteerRamp::lock_at(float speed_kmh) const {
  const float t = std::clamp(std::fabs(speed_kmh) / std::max(1.0f, ease_kmh), 0.0f, 1.0f);
  return 1.0f - (1.0f - high_speed_lock) * t;
}

float SteerRamp::update(float target, float speed_kmh, float dt) {
  if (!(dt > 0.0f)) return m_value;
  const float goal = std::clamp(target, -1.0f, 1.0f) * lock_at(speed_kmh);
  // Away from straight at the wind-in rate; towards straight (letting go, or the first half of a
  // counter-steer) at the quicker return rate.
  const bool returning = std::fabs(goal) < std::fabs(m_value) || goal * m_value < 0.0f;
  const float rate = 1.0f / std::max(1e-3f, returning ? ramp_out : ramp_in);
  const float step = rate * dt;
  float next = m_value + std::clamp(goal - m_value, -step, step);
  // A counter-steer passes straight at the return rate and winds out the other way at the in rate.
  if (m_value != 0.0f && next * m_value < 0.0f) next = 0.0f;
  m_value = next;
  return m_value;
}

}  // namespace ks
