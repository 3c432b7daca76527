#pragma once
// A chase-camera preset: each time its object is enabled it sets the chase camera's third-person
// distance and height. Without a camera of its own it takes the FollowCamera of the level
// controller's `Rcc_camera`. A preset object per vehicle gives each car its own view; the trailer
// coupling later moves the camera further back on its own.
#include "engine/component.h"
#include "engine/math.h"
#include "game/scene_ref.h"
#include "vehicle/follow_camera.h"

namespace ks {

class RCC_CameraConfig : public Component {
 public:
  RCC_CameraConfig();
  std::string_view type_name() const override { return "RCC_CameraConfig"; }

  /// The vehicle's bounds as the editor measured them; not read.
  struct Bounds {
    Vec3 center{0.0f};
    Vec3 size{0.0f};
  } combinedBounds;
  float distance = 10.0f;
  float height = 5.0f;
  Ref<FollowCamera> RCCAMERA;

  /// Writes distance and height to RCCAMERA (no look-up).
  void SetCameraSettings();
  /// "camera_distance", "camera_height": the preset's values.
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_enabled() override;
};

}  // namespace ks
