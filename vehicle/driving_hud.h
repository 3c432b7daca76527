#pragma once
// The driving readout of the vehicle package's canvas: the car's speed in km/h, its gear (R, N, or D
// with the forward gear's number) and the two indicator lamps, blinking as the car's own do. It reads
// the active player car (or `target`) every frame and rewrites a text only when what it shows changed.
#include "engine/component.h"
#include "engine/object.h"

namespace ks {

class VehicleController;

class DrivingHud : public Component {
 public:
  std::string_view type_name() const override { return "DrivingHud"; }

  /// The car to show; nullptr shows the active player car.
  VehicleController* target = nullptr;
  ObjectHandle speed_text, gear_text, left_lamp, right_lamp;

  /// What the readout shows now.
  int shown_speed() const { return m_speed; }

  void on_update() override;
  void dump(nlohmann::json& entry) const override;

 private:
  int m_speed = -1;
  int m_gear_code = -100;
  int m_lamps = -1;
};

/// Builds the readout under a canvas object: "Speedometer" with "Speed", "Unit", "Gear", "Left_Lamp"
/// and "Right_Lamp", placed bottom centre (above the game's seat-belt button).
DrivingHud& build_driving_hud(GameObject& canvas);

}  // namespace ks
