#pragma once
// Car set-ups as data: body, wheels, suspension, grip, engine and brakes. A few presets that differ
// in feel; scenes pick one by name or copy one and change what differs.
#include <array>
#include <optional>
#include <string_view>

#include "engine/math.h"

namespace ks {

enum class DriveWheels { Front, Rear, All };

/// One point of the engine's torque curve: share of the peak torque at a share of the top rpm.
struct TorquePoint {
  float rpm;     ///< 0..1 of max_rpm
  float torque;  ///< 0..1 of max_engine_torque
};

struct CarSetup {
  std::string_view name = "sedan";
  float mass = 1300.0f;
  /// Half sizes of the body box and its centre, in car space (the car's origin is its centre of mass).
  Vec3 half_extents{0.9f, 0.55f, 2.2f};
  Vec3 body_center{0.0f, 0.3f, 0.0f};
  /// Tops of the suspension, front left, front right, rear left, rear right (+X right, +Z forward).
  std::array<Vec3, 4> wheel_positions{Vec3(-0.8f, 0.0f, 1.35f), Vec3(0.8f, 0.0f, 1.35f), Vec3(-0.8f, 0.0f, -1.35f),
                                      Vec3(0.8f, 0.0f, -1.35f)};
  float wheel_radius = 0.33f;
  /// Spring rate per kg of car (N/m/kg); damping when the spring extends and when it compresses.
  float suspension_stiffness = 35.0f;
  float suspension_damping = 4.5f;
  float suspension_compression = 3.0f;
  float suspension_rest = 0.25f;
  float suspension_travel = 0.2f;
  /// Tyre grip (friction coefficient of the wheels).
  float friction_slip = 1.35f;
  /// 0 keeps the body level in corners, 1 lets the full side force roll it.
  float roll_influence = 0.12f;

  float max_engine_torque = 300.0f;  ///< N·m at the peak of the curve
  float idle_rpm = 900.0f;
  float max_rpm = 6500.0f;
  std::array<TorquePoint, 6> torque_curve{
      TorquePoint{0.0f, 0.55f}, {0.2f, 0.75f}, {0.45f, 0.95f}, {0.65f, 1.0f}, {0.85f, 0.9f}, {1.0f, 0.7f}};
  std::array<float, 6> gear_ratios{3.4f, 2.1f, 1.45f, 1.1f, 0.88f, 0.0f};
  int gear_count = 5;
  float reverse_ratio = 3.3f;
  float final_drive = 3.9f;
  DriveWheels drive = DriveWheels::Front;

  float brake_force = 5000.0f;      ///< N per wheel at full brake
  float handbrake_force = 7000.0f;  ///< N per rear wheel
  float max_steer_deg = 35.0f;
  /// Share of the steering left at steer_ease_kmh and above.
  float high_speed_steer = 0.35f;
  float steer_ease_kmh = 120.0f;
  float reverse_max_kmh = 35.0f;
  /// The car body's drag (the stations of a level raise and restore it).
  float linear_drag = 0.05f;
  float angular_drag = 0.1f;
};

enum class CarPreset { Hatchback, Sedan, Pickup, Sports, Van, Jeep, Ambulance };

/// A preset set-up.
const CarSetup& car_preset(CarPreset p);
/// Preset by its name ("hatchback", "sedan", "pickup", "sports", "van", "jeep", "ambulance").
std::optional<CarPreset> car_preset_from_name(std::string_view name);
/// Share of peak torque at an engine speed (linear between the curve's points; 0 past max_rpm).
float torque_share(const CarSetup& s, float rpm);

}  // namespace ks
