#pragma once
// The on-screen driving controls: accelerator and brake pedals, left and right buttons, a steering
// wheel that turns under a finger, and the boost button, built from the engine's UI widgets.
//
// The panel's root carries a CanvasGroup (the touch-blocking switch: blocks_raycasts = false and no
// control takes a touch) and the OnScreenControls component, which turns the controls into the active
// player car's DriveInput every frame while ControlSettings says input comes from the screen. Which
// steering control shows follows ControlSettings::control_kind: the two buttons, the wheel, or neither
// for tilt (on the desktop, tilt is the mouse's horizontal position or a controller's stick).
// The pedals also drive on their own: the car reads every shown PedalButton (see pedal_button.h), so
// the accelerator works whatever the input source.
#include <string_view>

#include "engine/component.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/ui.h"
#include "vehicle/control_settings.h"
#include "vehicle/drive_input.h"

namespace ks {

class VehicleController;

/// A wheel picture the player turns with a finger: the angle follows the finger around the wheel's
/// centre up to +-max_angle degrees, and springs back to the centre once let go.
class SteeringWheel : public Component, public PointerHandler {
 public:
  std::string_view type_name() const override { return "SteeringWheel"; }

  float max_angle = 270.0f;     ///< degrees each way
  float return_speed = 720.0f;  ///< degrees per second back to the centre once released

  /// Degrees, clockwise positive (steering right).
  float angle() const { return m_angle; }
  /// -1 (full left) .. 1 (full right).
  float value() const { return max_angle > 0 ? m_angle / max_angle : 0.0f; }
  bool held() const { return m_held; }

  void on_pointer_down(const PointerEvent& e) override;
  void on_drag(const PointerEvent& e) override;
  void on_pointer_up(const PointerEvent& e) override;
  void on_update() override;

 protected:
  void on_disabled() override;

 private:
  float pointer_angle(Vec2 p) const;
  void show_angle();
  float m_angle = 0.0f;
  float m_last_pointer = 0.0f;
  bool m_held = false;
};

class OnScreenControls : public Component {
 public:
  std::string_view type_name() const override { return "OnScreenControls"; }

  /// The car to drive; nullptr drives the active player car.
  Ref<VehicleController> target;
  /// The controls (set by build_onscreen_controls; a scene may wire its own).
  ObjRef accelerator, brake, left, right, wheel, boost;

  /// What the controls ask for right now under the current ControlSettings.
  DriveInput read() const;
  /// Tilt steering on the desktop: a controller's stick when it is pushed, else the mouse's
  /// horizontal position across the screen (centre straight ahead).
  static float tilt_steer(const Input& in);

  void on_update() override;

 protected:
  void on_disabled() override;

 private:
  void show_steering_kind();
  Ref<VehicleController> m_driven;
  ControlSettings::ControlKind m_shown_kind{-1};
};

/// Builds the control panel under a canvas object: a stretched root "RCC_Controls" with the
/// CanvasGroup and OnScreenControls, and the children "Racebtn" (accelerator pedal), "BrakeBtn" (brake
/// pedal), "Leftbtn", "Rightbtn", "SteeringWheel" and "NosBtn" (the boost button; wire its clicks).
OnScreenControls& build_onscreen_controls(GameObject& canvas);

}  // namespace ks
