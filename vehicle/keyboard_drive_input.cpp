#include "vehicle/keyboard_drive_input.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/key_bindings.h"
#include "vehicle/control_settings.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

namespace {
constexpr float kStickDeadZone = 0.15f;
// Values past the threshold pass through unscaled, so the output steps from 0 straight to 0.15.
float dead_zone(float v) { return std::fabs(v) < kStickDeadZone ? 0.0f : v; }
}  // namespace

float read_digital_steer(const Input& in) {
  // The D-pad's left and right are the gear and boost buttons, so only keys steer digitally.
  const bool left = KeyBindings::held(Action::SteerLeft, in);
  const bool right = KeyBindings::held(Action::SteerRight, in);
  return (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
}

DriveInput read_drive_input(const Input& in) {
  DriveInput d;
  using KB = KeyBindings;
  const bool up = KB::held(Action::Accelerate, in);
  const bool down = KB::held(Action::Brake, in);
  d.throttle = up ? 1.0f : 0.0f;
  d.brake = down ? 1.0f : 0.0f;
  d.steer = read_digital_steer(in);
  d.handbrake = KB::held(Action::Handbrake, in);
  if (in.pad_connected()) {
    d.throttle = std::max(d.throttle, clamp01(in.pad_axis(PadAxis::TriggerRight)));
    d.brake = std::max(d.brake, clamp01(in.pad_axis(PadAxis::TriggerLeft)));
    if (d.steer == 0.0f) d.steer = std::clamp(dead_zone(in.pad_axis(PadAxis::LeftX)), -1.0f, 1.0f);
    d.handbrake = d.handbrake || in.pad_button(PadButton::A);
  }
  return d;
}

void KeyboardDriveInput::on_update() {
  // A touch on the desktop hands driving to the on-screen controls until the next key press.
  if (ControlSettings::input_source != ControlSettings::InputSource::Keyboard || engine().input().touch_mode()) return;
  VehicleController* car = target ? target.get() : VehicleController::active_player();
  if (!car) return;
  const Input& in = engine().input();
  DriveInput d = read_drive_input(in);
  const float digital = read_digital_steer(in);
  if (digital == 0.0f && d.steer != 0.0f) {
    ramp.reset();  // the stick has the wheel
  } else {
    d.steer = ramp.update(digital, car->speed_kmh(), engine().time().delta);
  }
  car->set_input(d);
  // Each key switches its own lamps on, or off when they are already on.
  auto toggle = [car](Indicator which) { car->indicator = car->indicator == which ? Indicator::Off : which; };
  if (indicator_keys && KeyBindings::pressed(Action::IndicatorLeft, in)) toggle(Indicator::Left);
  if (indicator_keys && KeyBindings::pressed(Action::IndicatorRight, in)) toggle(Indicator::Right);
  if (KeyBindings::pressed(Action::Hazard, in)) toggle(Indicator::All);
}

}  // namespace ks
