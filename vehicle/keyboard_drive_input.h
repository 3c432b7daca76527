#pragma once
// Drives the player's car from the keyboard (arrows or WASD, space for the handbrake, Q and E for the
// left and right indicators, X for the hazard lights; see key_bindings.h) and from a game controller
// the window has read into the same Input (triggers, left stick, A for the handbrake). Keys steer
// through a SteerRamp; the stick steers as it stands. Active only while ControlSettings says the
// input comes from the keyboard.
#include "engine/component.h"
#include "engine/input.h"
#include "engine/ref.h"
#include "vehicle/drive_input.h"
#include "vehicle/steer_ramp.h"

namespace ks {

class VehicleController;

/// The driving input the keys and the controller ask for right now (steering as pressed, unramped).
DriveInput read_drive_input(const Input& in);
/// The all-or-nothing part of the steering: keys and D-pad, -1, 0 or 1.
float read_digital_steer(const Input& in);

class KeyboardDriveInput : public Component {
 public:
  std::string_view type_name() const override { return "KeyboardDriveInput"; }
  /// The car to drive; nullptr drives the active player car.
  Ref<VehicleController> target;
  SteerRamp ramp;
  /// Off where the screen's own indicator buttons take Q and E (held on as those buttons are).
  bool indicator_keys = true;
  void on_update() override;
};

}  // namespace ks
