#pragma once
// Game time. The time scale multiplies real frame time; waits, scheduled calls and the physics
// clock follow game time, so they stand still at scale 0 and stretch at 0.01.
#include <cstdint>

namespace ks {

struct GameTime {
  static constexpr float kFixedDelta = 0.02f;
  /// Longest game time one frame may advance (a stall does not run hundreds of physics steps).
  static constexpr float kMaxDelta = 1.0f / 3.0f;

  float scale = 1.0f;
  float delta = 0.0f;           ///< scaled frame time; during physics steps, the step length
  float unscaled_delta = 0.0f;  ///< real frame time
  double time = 0.0;            ///< game time since start
  double unscaled_time = 0.0;   ///< real time since start (frames x frame time in headless runs)
  double fixed_time = 0.0;      ///< game time of the last physics step
  uint64_t frame_count = 0;
  uint64_t fixed_step_count = 0;
  bool in_fixed_step = false;
};

}  // namespace ks
