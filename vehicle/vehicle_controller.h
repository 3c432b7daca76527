#pragma once
// A drivable car on Bullet's raycast vehicle: engine torque over rpm, an automatic gearbox that takes
// shift requests, brakes and handbrake, steering that eases with speed, a top speed that caps it,
// indicator and brake lamps, and visual wheels that follow the simulated ones.
//
// The car's object needs a Rigidbody and a solid collider; when it starts without them the controller
// adds them from its set-up (and four child wheel objects when none are given). Driving runs in the
// physics step: input set with set_input() is used by every step until it is set again.
//
// Gearbox: gear -1 is reverse, 0 the first forward gear. Without semi_automatic the box also changes
// direction by itself: holding the brake once the car stands selects reverse (the brake then drives
// backwards and the throttle brakes), and the throttle takes it back to first. With semi_automatic
// the direction stays as shift_to() left it. neutral_gear disconnects the engine.
#include <array>
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "vehicle/car_setup.h"
#include "vehicle/drive_input.h"

namespace ks {

class Rigidbody;
namespace detail {
struct VehicleNative;
}

enum class Indicator { Off = 0, Right = 1, Left = 2, All = 3 };

class VehicleController : public Component {
 public:
  VehicleController();
  explicit VehicleController(const CarSetup& setup);
  ~VehicleController() override;
  std::string_view type_name() const override { return "VehicleController"; }

  // ---- set-up ----
  const CarSetup& setup() const { return m_setup; }
  /// Replaces the set-up; the wheels are rebuilt at the next step.
  void set_setup(const CarSetup& s);

  // ---- control ----
  /// Input for the coming steps (ignored while the player has no control).
  void set_input(const DriveInput& in) { m_input = in; }
  const DriveInput& input() const { return m_input; }
  /// Player control: without it the car takes no input, gives no throttle and rolls to a stop.
  bool can_control() const { return m_can_control; }
  void set_can_control(bool on);
  /// Stops the engine: no more drive, the car brakes to a standstill.
  void kill_engine() { m_engine_running = false; }
  void start_engine() { m_engine_running = true; }
  bool engine_running() const { return m_engine_running; }
  /// Front wheels straight at once (a car placed by a scene does not keep its old steering).
  void straighten_wheels() { m_steer_angle = 0.0f; }

  /// Top speed in km/h; the engine gives no more drive above it.
  float max_speed_kmh = 120.0f;
  bool neutral_gear = false;
  bool semi_automatic = false;
  Indicator indicator = Indicator::Off;

  // ---- gearbox ----
  /// -1 reverse, 0 .. gear_count()-1 forward.
  void shift_to(int gear);
  int gear() const { return m_gear; }
  int gear_count() const { return m_setup.gear_count; }
  float rpm() const { return m_rpm; }
  /// A gear change is under way (the drive is off for a moment).
  bool shifting() const { return m_shift_timer > 0.0f; }

  // ---- readings ----
  /// Speed in km/h, whatever the direction.
  float speed_kmh() const;
  /// Speed along the car's forward axis in km/h: negative when rolling backwards.
  float forward_speed_kmh() const;
  /// Wheels whose ray touches solid ground after the last step.
  int wheels_in_contact() const;
  /// How fast the tyres slide over the road, m/s: the largest sideways slide of a wheel in contact,
  /// or the slide of a wheel that is locked or past its grip (0 when rolling straight).
  float slip_speed() const { return m_slip; }
  /// The brakes are applied (what the brake lamps show).
  bool braking() const { return m_braking; }
  /// The car's rigid body: the first of its object's that is not destroyed, as get_component finds
  /// it (found once and kept while it lives).
  Rigidbody* body() const;

  // ---- scene references ----
  /// Lamps flashed at 1.5 Hz while the indicator points their way (or all four blink).
  std::vector<ObjRef> indicator_left_lamps;
  std::vector<ObjRef> indicator_right_lamps;
  /// Shown while braking.
  std::vector<ObjRef> brake_lamps;
  /// Visual wheels (front left, front right, rear left, rear right) placed on the simulated ones.
  std::array<ObjRef, 4> wheels{};

  /// The enabled, controllable car most recently given control (or the only enabled car).
  static VehicleController* active_player();

  void dump(nlohmann::json& entry) const override;

  void on_fixed_update() override;
  void on_update() override;

 protected:
  void on_created() override;
  void on_enabled() override;
  void on_disabled() override;

 private:
  void ensure_parts();
  void ensure_vehicle(Rigidbody* rb);
  void drive(float dt);
  void measure_slip(bool handbrake);
  void update_lamps();
  void set_lamps(const std::vector<ObjRef>& lamps, bool on);

  CarSetup m_setup;
  DriveInput m_input;
  std::unique_ptr<detail::VehicleNative> m_native;
  bool m_can_control = true;
  bool m_engine_running = true;
  bool m_braking = false;
  bool m_brake_lamps_on = false;
  bool m_left_on = false;
  bool m_right_on = false;
  Indicator m_shown_indicator = Indicator::Off;
  double m_indicator_since = 0.0;
  int m_gear = 0;
  float m_shift_timer = 0.0f;
  float m_rpm = 0.0f;
  float m_steer_angle = 0.0f;
  float m_slip = 0.0f;
  uint64_t m_control_stamp = 0;
  mutable Rigidbody* m_body = nullptr;  // the body found last, and its handle to tell it still lives
  mutable ComponentHandle m_body_handle;
};

}  // namespace ks
