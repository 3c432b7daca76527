#pragma once
// The showroom camera of the second menu. While `MainMenu::mm->a` is set it orbits the shown vehicle
// as the primary pointer drags (pitch held to 5..15 degrees), turns slowly by itself after a long
// drag is let go (hiding the menu overlay but item 1 of `canvasItems`), and keeps a distance of the
// vehicle's largest dimension times `distanceMultiplier`, held to `minDistance`..`maxDistance`.
// With `a` clear it stands still.
#include <vector>

#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class CameraRoation : public Component {
 public:
  CameraRoation();
  ~CameraRoation() override;
  std::string_view type_name() const override { return "CameraRoation"; }

  float sensitivity = 10.0f;
  float distanceMultiplier = 1.0f;
  float minDistance = 5.0f, maxDistance = 20.0f;
  Vec3 offset{0.0f};
  float x = 0.0f, y = 0.0f;
  bool autoRotate = true;
  float autoRotateSpeed = 5.0f;
  bool isDragging = false;
  Vec3 dragStartPosition{0.0f};
  bool isLongDrag = false;
  float dragThreshold = 100.0f;
  /// The menu overlay hidden while the camera turns by itself; at least two items.
  std::vector<ObjRef> canvasItems;
  /// Home point of the camera.
  ObjRef cameraposition;
  static inline CameraRoation* camrot = nullptr;

  void setposition();
  void Setpositionwithoutfalse();
  void animplay();
  void endanimplay();
  void On();
  void Of() {}
  void SetCanvasItemsActive(bool activeState);
  /// Turns the orbit by degrees, as a drag does (pitch held to 5..15), and stops a turn by itself; the
  /// showroom's keys and the right stick call it while the orbit is enabled.
  void orbit_by(float yaw_deg, float pitch_deg);
  /// Per axis, the largest world bounding-box size among the renderers of `target` and its shown
  /// descendants (not the size of their union).
  static Vec3 GetBoundingBoxSize(const GameObject& target);
  /// The camera distance for a vehicle of this size.
  float distance_for(Vec3 size) const;

  void on_late_update() override;
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  void place_camera();
  static void enable_orbit_component();
};

}  // namespace ks
