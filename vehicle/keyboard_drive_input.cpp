#include "vehicle/keyboard_drive_input.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "vehicle/control_settings.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

namespace {
constexpr float kStickDeadZone = 0.15f;
float dead_zone(float v) { return std::fabs(v) < kStickDeadZone ? 0.0f : v; }
}  // namespace

float read_digital_steer(const Input& in) {
  const bool pad = in.pad_connected();
  const bool left = in.key(Key::Left) || in.key(Key::A) || (pad && in.pad_button(PadButton::DPadLeft));
  const bool right = in.key(Key::Right) || in.key(Key::D) || (pad && in.pad_button(PadButton::DPadRight));
  return (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
}

DriveInput read_drive_input(const Input& in) {
  DriveInput d;
  const bool up = in.key(Key::Up) || in.key(Key::W);
  const bool down = in.key(Key::Down) || in.key(Key::S);
  d.throttle = up ? 1.0f : 0.0f;
  d.brake = down ? 1.0f : 0.0f;
  d.steer = read_digital_steer(in);
  d.handbrake = in.key(Key::Space);
  if (in.pad_connected()) {
    d.throttle = std::max(d.throttle, clamp01(in.pad_axis(PadAxis::TriggerRight)));
    d.brake = std::max(d.brake, clamp01(in.pad_axis(PadAxis::TriggerLeft)));
    if (d.steer == 0.0f) d.steer = std::clamp(dead_zone(in.pad_axis(PadAxis::LeftX)), -1.0f, 1.0f);
    d.handbrake = d.handbrake || in.pad_button(PadButton::A);
  }
  return d;
}

void KeyboardDriveInput::on_update() {
  if (ControlSettings::input_source != ControlSettings::InputSource::Keyboard) return;
  VehicleController* car = target ? target : VehicleController::active_player();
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
  // Each key switches its own side on, or off when it is already on.
  if (in.key_pressed(Key::Q)) car->indicator = car->indicator == Indicator::Left ? Indicator::Off : Indicator::Left;
  if (in.key_pressed(Key::E)) car->indicator = car->indicator == Indicator::Right ? Indicator::Off : Indicator::Right;
}

}  // namespace ks
