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
float dead_zone(float v) { return std::fabs(v) < kStickDeadZone ? 0.0f : v; }
}  // namespace

DriveInput read_drive_input(const Input& in) {
  DriveInput d;
  using KB = KeyBindings;
  const bool up = KB::held(Action::Accelerate, in);
  const bool down = KB::held(Action::Brake, in);
  const bool left = KB::held(Action::SteerLeft, in);
  const bool right = KB::held(Action::SteerRight, in);
  d.throttle = up ? 1.0f : 0.0f;
  d.brake = down ? 1.0f : 0.0f;
  d.steer = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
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
  car->set_input(read_drive_input(in));
  // Each key switches its own lamps on, or off when they are already on.
  auto toggle = [car](Indicator which) { car->indicator = car->indicator == which ? Indicator::Off : which; };
  if (KeyBindings::pressed(Action::IndicatorLeft, in)) toggle(Indicator::Left);
  if (KeyBindings::pressed(Action::IndicatorRight, in)) toggle(Indicator::Right);
  if (KeyBindings::pressed(Action::Hazard, in)) toggle(Indicator::All);
}

}  // namespace ks
