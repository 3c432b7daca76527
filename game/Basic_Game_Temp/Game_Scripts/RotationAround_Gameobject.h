#pragma once
// The orbit camera, in its simplest form so far: while enabled and given a target, it keeps its
// object `distance` away from the target, looking at it, and drifts around it at a steady rate after
// every frame's updates. The failed view of a level enables it on the chase camera, pointed at the car.
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class RotationAround_Gameobject : public Component {
 public:
  std::string_view type_name() const override { return "RotationAround_Gameobject"; }

  /// The point orbited.
  ObjRef target;
  /// Camera distance from the target.
  float distance = 40.0f;
  /// Yaw gain.
  float xSpeed = 250.0f;
  /// Drift rate factor (degrees per second are rotationSpeed x xSpeed x 0.02).
  float rotationSpeed = 0.0f;
  /// Current yaw and pitch in degrees.
  float x = 0.0f;
  float y = 0.0f;

  void on_late_update() override;

 protected:
  void on_start() override;
};

}  // namespace ks
