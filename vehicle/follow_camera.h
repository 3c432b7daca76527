#pragma once
// Chase camera. The FollowCamera object is the pivot that trails the target car; its first child's
// first child carries the camera the game switches on and off. Distance and height are followed
// smoothly, so a script that changes them sees the camera glide to the new place.
//
// Boost view: at the end of every frame's camera update, while boost_view is set, the camera
// object's local offset moves toward (0, 0, -4) by linear interpolation with the frame's duration
// (clamped to [0, 1]) as the factor; while it is clear, toward (0, 0, 0).
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace ks {

class VehicleController;

class FollowCamera : public Component {
 public:
  std::string_view type_name() const override { return "FollowCamera"; }

  /// The car to follow (nullptr: stay put).
  void set_target(VehicleController* car);
  VehicleController* target() const;

  float distance = 6.0f;
  float height = 2.0f;
  bool boost_view = false;
  /// How quickly the pivot closes on its place behind the car (1/s).
  float follow_rate = 6.0f;
  /// How quickly the followed distance and height reach the set ones (1/s).
  float setting_rate = 2.0f;

  /// The object carrying the camera: first child of the first child, or nullptr.
  GameObject* camera_object() const;
  /// Distance and height the pivot uses right now (they trail the set ones).
  float current_distance() const { return m_distance; }
  float current_height() const { return m_height; }

  void on_late_update() override;

 protected:
  void on_created() override;

 private:
  Ref<VehicleController> m_target;
  float m_distance = -1.0f;
  float m_height = -1.0f;
  bool m_placed = false;
};

}  // namespace ks
