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

DriveInput read_drive_input(const Input& in) {
  DriveInput d;
  const bool up = in.key(Key::Up) || in.key(Key::W);
  const bool down = in.key(Key::Down) || in.key(Key::S);
  const bool left = in.key(Key::Left) || in.key(Key::A);
  const bool right = in.key(Key::Right) || in.key(Key::D);
  d.throttle = up ? 1.0f : 0.0f;
  d.brake = down ? 1.0f : 0.0f;
  d.steer = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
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
  VehicleController* car = target ? target.get() : VehicleController::active_player();
  if (!car) return;
  const Input& in = engine().input();
  car->set_input(read_drive_input(in));
  // Each key switches its own side on, or off when it is already on.
  if (in.key_pressed(Key::Q)) car->indicator = car->indicator == Indicator::Left ? Indicator::Off : Indicator::Left;
  if (in.key_pressed(Key::E)) car->indicator = car->indicator == Indicator::Right ? Indicator::Off : Indicator::Right;
}

}  // namespace ks
