#include "vehicle/car_setup.h"

#include <algorithm>

namespace ks {
namespace {

// Mirrors one half track to both sides and returns the wheels in the order wheel_positions
// expects: front left, front right, rear left, rear right.
std::array<Vec3, 4> wheels_at(float half_track, float front_z, float rear_z, float y = 0.0f) {
  return {Vec3(-half_track, y, front_z), Vec3(half_track, y, front_z), Vec3(-half_track, y, rear_z),
          Vec3(half_track, y, rear_z)};
}

// The sedan is the reference; the others say how they differ from it.
CarSetup make(CarPreset p) {
  CarSetup s;
  switch (p) {
    case CarPreset::Sedan: break;
    case CarPreset::Hatchback:
      s.name = "hatchback";
      s.mass = 1050.0f;
      s.half_extents = Vec3(0.85f, 0.55f, 1.95f);
      s.wheel_positions = wheels_at(0.76f, 1.2f, -1.2f);
      s.wheel_radius = 0.31f;
      s.max_engine_torque = 210.0f;
      s.max_steer_deg = 38.0f;
      s.friction_slip = 1.3f;
      break;
    case CarPreset::Pickup:
      s.name = "pickup";
      s.mass = 1900.0f;
      s.half_extents = Vec3(0.95f, 0.7f, 2.6f);
      s.body_center = Vec3(0.0f, 0.45f, 0.0f);
      s.wheel_positions = wheels_at(0.85f, 1.65f, -1.65f);
      s.wheel_radius = 0.38f;
      s.suspension_stiffness = 28.0f;
      s.suspension_rest = 0.3f;
      s.suspension_travel = 0.25f;
      s.friction_slip = 1.2f;
      s.roll_influence = 0.18f;
      s.max_engine_torque = 420.0f;
      s.max_rpm = 5200.0f;
      s.drive = DriveWheels::Rear;
      s.brake_force = 6500.0f;
      s.max_steer_deg = 33.0f;
      break;
    case CarPreset::Sports:
      s.name = "sports";
      s.mass = 1250.0f;
      s.half_extents = Vec3(0.92f, 0.42f, 2.2f);
      s.body_center = Vec3(0.0f, 0.2f, 0.0f);
      s.wheel_positions = wheels_at(0.82f, 1.3f, -1.3f, -0.05f);
      s.wheel_radius = 0.34f;
      s.suspension_stiffness = 55.0f;
      s.suspension_damping = 6.0f;
      s.suspension_compression = 4.0f;
      s.suspension_rest = 0.18f;
      s.suspension_travel = 0.12f;
      s.friction_slip = 1.7f;
      s.roll_influence = 0.08f;
      s.max_engine_torque = 480.0f;
      s.max_rpm = 7800.0f;
      s.gear_ratios = {3.2f, 2.2f, 1.6f, 1.25f, 1.0f, 0.82f};
      s.gear_count = 6;
      s.drive = DriveWheels::Rear;
      s.brake_force = 7000.0f;
      s.max_steer_deg = 32.0f;
      break;
    case CarPreset::Van:
      s.name = "van";
      s.mass = 2100.0f;
      s.half_extents = Vec3(0.98f, 0.95f, 2.5f);
      s.body_center = Vec3(0.0f, 0.7f, 0.0f);
      s.wheel_positions = wheels_at(0.86f, 1.6f, -1.6f);
      s.wheel_radius = 0.36f;
      s.suspension_stiffness = 26.0f;
      s.suspension_rest = 0.3f;
      s.friction_slip = 1.1f;
      s.roll_influence = 0.22f;
      s.max_engine_torque = 400.0f;
      s.max_rpm = 5000.0f;
      s.drive = DriveWheels::Rear;
      s.brake_force = 6500.0f;
      s.max_steer_deg = 34.0f;
      s.high_speed_steer = 0.3f;
      break;
    case CarPreset::Jeep:
      s.name = "jeep";
      s.mass = 1800.0f;
      s.half_extents = Vec3(0.92f, 0.75f, 2.1f);
      s.body_center = Vec3(0.0f, 0.55f, 0.0f);
      s.wheel_positions = wheels_at(0.84f, 1.35f, -1.35f);
      s.wheel_radius = 0.42f;
      s.suspension_stiffness = 30.0f;
      s.suspension_rest = 0.35f;
      s.suspension_travel = 0.3f;
      s.friction_slip = 1.35f;
      s.roll_influence = 0.16f;
      s.max_engine_torque = 400.0f;
      s.max_rpm = 5500.0f;
      s.drive = DriveWheels::All;
      s.brake_force = 6000.0f;
      break;
    case CarPreset::Ambulance:
      s.name = "ambulance";
      s.mass = 2600.0f;
      s.half_extents = Vec3(1.05f, 1.1f, 2.9f);
      s.body_center = Vec3(0.0f, 0.85f, -0.1f);
      s.wheel_positions = wheels_at(0.9f, 1.8f, -1.75f);
      s.wheel_radius = 0.38f;
      s.suspension_stiffness = 30.0f;
      s.suspension_rest = 0.3f;
      s.friction_slip = 1.15f;
      s.roll_influence = 0.2f;
      s.max_engine_torque = 520.0f;
      s.max_rpm = 5000.0f;
      s.drive = DriveWheels::Rear;
      s.brake_force = 8000.0f;
      s.max_steer_deg = 33.0f;
      s.high_speed_steer = 0.3f;
      break;
  }
  return s;
}

}  // namespace

const CarSetup& car_preset(CarPreset p) {
  static const std::array<CarSetup, 7> presets = {
      make(CarPreset::Hatchback), make(CarPreset::Sedan), make(CarPreset::Pickup),   make(CarPreset::Sports),
      make(CarPreset::Van),       make(CarPreset::Jeep),  make(CarPreset::Ambulance)};
  return presets[size_t(p)];
}

// Exact, case-sensitive match: "van" is found, "Van" gives nullopt.
std::optional<CarPreset> car_preset_from_name(std::string_view name) {
  for (int i = 0; i < 7; ++i)
    if (car_preset(CarPreset(i)).name == name) return CarPreset(i);
  return std::nullopt;
}

// With the default curve and 6500 max_rpm, 2112.5 rpm is x = 0.325, half way between the points at
// 0.2 and 0.45, so the share is 0.75 + 0.2 * 0.5 = 0.85.
float torque_share(const CarSetup& s, float rpm) {
  if (s.max_rpm <= 0.0f) return 0.0f;
  const float x = rpm / s.max_rpm;
  // A hard cut: exactly at max_rpm the curve's last value still applies, just above it there is no
  // torque.
  if (x > 1.0f) return 0.0f;
  const auto& c = s.torque_curve;
  // Also catches negative rpm, which gets the first point's torque.
  if (x <= c.front().rpm) return c.front().torque;
  for (size_t i = 1; i < c.size(); ++i) {
    // Stops at the first point at or beyond x, which relies on the curve being sorted by rising
    // rpm.
    if (x <= c[i].rpm) {
      const float span = c[i].rpm - c[i - 1].rpm;
      const float t = span > 0.0f ? (x - c[i - 1].rpm) / span : 1.0f;
      return c[i - 1].torque + (c[i].torque - c[i - 1].torque) * t;
    }
  }
  // Reached when the curve ends short of 1.0: the last torque holds up to max_rpm.
  return c.back().torque;
}

}  // namespace ks
