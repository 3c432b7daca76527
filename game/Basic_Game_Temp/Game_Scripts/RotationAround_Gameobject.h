#pragma once
// The orbit camera: keeps its object `distance` from a target, looking at it; the player's drags turn
// it round the target, and while nobody drags it drifts at a steady rate. Pitch is clamped to
// [yMinLimit, yMaxLimit]; yaw is never wrapped. With IsInGameplay it orbits the level's chosen
// vehicle and ignores drags (the failed view of a level).
//
// Drags: a drag event starts following the pointer; a release after less than 5 pixels of travel on
// either axis stops at once, a longer one stops at the first StartCounting call, 0.02 s later. Two
// fingers on a phone always stop it. The pointer events reach the camera through whatever UI area
// the scene puts under the player's finger (see the menu's drag area); the statics are shared by all
// orbit cameras that exist at once.
#include "engine/component.h"
#include "engine/math.h"
#include "game/scene_ref.h"

namespace ks {

class RotationAround_Gameobject : public Component {
 public:
  RotationAround_Gameobject();
  ~RotationAround_Gameobject() override;
  std::string_view type_name() const override { return "RotationAround_Gameobject"; }

  ObjRef target;
  float distance = 40.0f;
  float xSpeed = 250.0f;
  float ySpeed = 120.0f;
  float yMinLimit = -20.0f;
  float yMaxLimit = 80.0f;
  /// Drift rate factor while nobody drags (degrees per second are rotationSpeed x xSpeed x 0.02).
  float rotationSpeed = 0.0f;
  /// Current yaw and pitch in degrees.
  float x = 0.0f;
  float y = 0.0f;
  /// Nothing reads them.
  float xx = 0.0f, yy = 0.0f;
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float counter = 0.0f;
  Vec3 mouseUpPosition{0.0f};
  Vec3 mouseDownPosition{0.0f};
  float xMouseMoved = 0.0f;
  float yMouseMoved = 0.0f;
  bool IsInGameplay = false;

  static inline bool isDrag = false;
  static inline bool isMousePressed = false;
  static inline RotationAround_Gameobject* instance = nullptr;

  void StartCounting();
  /// Pitch wrapped once each way past +-360, then limited.
  static float ClampAngle(float angle, float min, float max);

  void on_update() override;
  void on_late_update() override;
  void on_pointer_down(const PointerEvent& e) override;
  void on_pointer_up(const PointerEvent& e) override;
  void on_drag(const PointerEvent& e) override;
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_created() override;
  void on_start() override;

 private:
  void place();
  /// The press or release position: the first touch on a phone, else the pointer (z = 0); false
  /// on a phone with no touch.
  bool pointer_position(const PointerEvent& e, Vec3& out) const;
  bool two_finger_touch() const;
};

}  // namespace ks
