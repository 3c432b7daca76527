#pragma once
// Drives the player's car from the keyboard (arrows or WASD, space for the handbrake, Q and E for the
// left and right indicators) and from a game controller the window has read into the same Input.
// Active only while ControlSettings says the input comes from the keyboard.
#include "engine/component.h"
#include "engine/input.h"
#include "engine/ref.h"
#include "vehicle/drive_input.h"

namespace ks {

class VehicleController;

/// The driving input the keys and the controller ask for right now.
DriveInput read_drive_input(const Input& in);

class KeyboardDriveInput : public Component {
 public:
  std::string_view type_name() const override { return "KeyboardDriveInput"; }
  /// The car to drive; nullptr drives the active player car.
  Ref<VehicleController> target;
  void on_update() override;
};

}  // namespace ks
