#pragma once
// All-or-nothing steering (keys, the D-pad, the on-screen arrows) turned into a wheel that a driver
// turns: it winds in over a short time, comes back a little quicker, and the faster the car goes the
// less of the lock a held key asks for. Without it a tap at speed is a full-lock jerk and a lane
// change needs a tap, a wait and an equal counter-tap. Analogue input (stick, wheel, tilt) already
// carries the driver's own ramp and passes through untouched.
namespace ks {

struct SteerRamp {
  /// Seconds from straight to the full lock a key asks for, and from there back to straight.
  float ramp_in = 0.4f;
  float ramp_out = 0.2f;
  /// Share of the lock a held key asks for at ease_kmh and above (1 at a standstill).
  float high_speed_lock = 0.45f;
  float ease_kmh = 90.0f;

  /// The lock a held key asks for at this speed (0..1).
  float lock_at(float speed_kmh) const;
  /// Moves the steering towards `target` (-1, 0 or 1, or anything between) over dt seconds and
  /// returns it.
  float update(float target, float speed_kmh, float dt);
  float value() const { return m_value; }
  void reset() { m_value = 0.0f; }

 private:
  float m_value = 0.0f;
};

}  // namespace ks
