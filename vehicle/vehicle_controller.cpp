#include "vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/physics_native.h"
#include "vehicle/pedal_button.h"

namespace ks {

namespace {

constexpr float kRadPerSecToRpm = 60.0f / (2.0f * 3.14159265f);
constexpr float kDriveEfficiency = 0.9f;
constexpr float kShiftTime = 0.25f;
constexpr float kUpshiftShare = 0.9f;    // of max rpm
constexpr float kDownshiftShare = 0.4f;  // low enough that an upshift never lands below it
constexpr float kSteerRate = 2.5f;       // rad/s at the wheels
constexpr float kRollingResistance = 0.015f;
// Engine braking: the drag torque of a closed throttle, as shares of the peak torque, at idle and
// growing with the revs. Through first gear it stops a car let go at parking speed within a few
// metres; through top gear it barely slows a car on the open road.
constexpr float kEngineBrakeIdle = 0.13f;
constexpr float kEngineBrakeRise = 0.1f;
constexpr float kStandstill = 0.5f;  // m/s: below this a car with no drive is held
constexpr float kBlinkHz = 1.5f;

inline btVector3 to_bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 to_vec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

std::vector<VehicleController*>& registry() {
  static std::vector<VehicleController*> cars;
  return cars;
}
uint64_t g_control_stamp = 0;

}  // namespace

namespace detail {

// The wheels stand on solid ground only: trigger volumes (no contact response), the car itself and
// loose markers on the ignore-raycast layer are looked through. Bullet's own raycaster stops at the
// first thing hit, so a car crossing a thin trigger box would lose its wheels.
struct SolidGroundRaycaster : btVehicleRaycaster {
  PhysicsWorld* world = nullptr;
  const btCollisionObject* chassis = nullptr;

  static bool solid(const btCollisionObject& o, int, const void* self) {
    if (&o == self || !o.hasContactResponse() || !o.getUserPointer()) return false;
    return physics_native::layer_of(o) != kIgnoreRaycastLayer;
  }

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    physics_native::RayHit hit;
    if (!physics_native::ray_closest(*world, to_vec(from), to_vec(to), solid, chassis, hit)) return nullptr;
    result.m_hitPointInWorld = to_bt(hit.point);
    result.m_hitNormalInWorld = to_bt(hit.normal);
    result.m_distFraction = hit.fraction;
    return const_cast<btCollisionObject*>(hit.object);
  }
};

// The vehicle action rides on the body: the world adds and removes it with the body and drops it
// when the body goes away, so it never outlives its chassis in the simulation.
struct VehicleNative {
  PhysicsWorld* world = nullptr;
  btRigidBody* chassis = nullptr;  // only touched right after ensure_vehicle() confirmed it
  SolidGroundRaycaster raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  bool ready = false;  // built, and its body was in the world at the last step

  void detach() {
    if (vehicle && PhysicsWorld::is_live(world)) physics_native::detach_action(*world, vehicle.get());
    ready = false;
  }
  ~VehicleNative() { detach(); }
};

}  // namespace detail

VehicleController::VehicleController() : VehicleController(car_preset(CarPreset::Sedan)) {}

VehicleController::VehicleController(const CarSetup& setup)
    : m_setup(setup), m_native(std::make_unique<detail::VehicleNative>()) {}

VehicleController::~VehicleController() { std::erase(registry(), this); }

void VehicleController::set_setup(const CarSetup& s) {
  m_setup = s;
  m_native->detach();
  m_native->vehicle.reset();
  m_native->chassis = nullptr;
  if (Rigidbody* rb = body()) {
    rb->set_mass(s.mass);
    rb->set_drag(s.linear_drag);
    rb->set_angular_drag(s.angular_drag);
  }
}

Rigidbody* VehicleController::body() const {
  // Asked four or five times a frame; a scan of the car's components each time otherwise. A body
  // added later lies behind the one found, so the one found stays the first while it lives.
  if (m_body && m_body_handle.get() == m_body && !m_body->destroyed()) return m_body;
  m_body = object().get_component<Rigidbody>();
  m_body_handle = m_body ? m_body->handle() : ComponentHandle{};
  return m_body;
}

void VehicleController::set_can_control(bool on) {
  m_can_control = on;
  if (on) m_control_stamp = ++g_control_stamp;
}

void VehicleController::shift_to(int gear) {
  m_gear = std::clamp(gear, -1, std::max(0, m_setup.gear_count - 1));
  m_shift_timer = 0.0f;
}

VehicleController* VehicleController::active_player() {
  VehicleController* best = nullptr;
  for (VehicleController* c : registry())
    if (c->m_can_control && (!best || c->m_control_stamp > best->m_control_stamp)) best = c;
  if (!best && registry().size() == 1) best = registry().front();
  return best;
}

// Along the road only: between steps the body carries the suspension's upward push for the coming
// step (Bullet applies it after moving the body), which a standing car must not read as speed.
float VehicleController::speed_kmh() const {
  const Rigidbody* rb = body();
  if (!rb) return 0.0f;
  const Vec3 v = rb->velocity();
  const Vec3 up = object().up();
  const float kmh = glm::length(v - up * glm::dot(v, up)) * 3.6f;
  // A body or placement that holds no number (a call with NaN somewhere upstream) reads as standing:
  // the readouts, stations and sounds turn the speed into whole numbers.
  return std::isfinite(kmh) ? kmh : 0.0f;
}

float VehicleController::forward_speed_kmh() const {
  const Rigidbody* rb = body();
  const float kmh = rb ? glm::dot(rb->velocity(), object().forward()) * 3.6f : 0.0f;
  return std::isfinite(kmh) ? kmh : 0.0f;
}

int VehicleController::wheels_in_contact() const {
  if (!m_native->ready) return 0;
  int n = 0;
  for (int i = 0; i < m_native->vehicle->getNumWheels(); ++i)
    if (m_native->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact) ++n;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Parts and lifecycle
// ---------------------------------------------------------------------------------------------

void VehicleController::ensure_parts() {
  GameObject& o = object();
  Rigidbody* rb = o.get_component<Rigidbody>();
  if (!rb) {
    rb = &o.add_component<Rigidbody>();
    rb->set_drag(m_setup.linear_drag);
    rb->set_angular_drag(m_setup.angular_drag);
  }
  // A scene that made its own body but left the mass alone gets the car's.
  if (rb->mass() == 1.0f) rb->set_mass(m_setup.mass);
  std::vector<Collider*> colliders;
  o.get_components_in_children(colliders, true);
  const bool solid = std::any_of(colliders.begin(), colliders.end(), [](Collider* c) { return !c->is_trigger(); });
  if (!solid) o.add_component<BoxCollider>(m_setup.half_extents * 2.0f, m_setup.body_center);
  const bool any_wheel = std::any_of(wheels.begin(), wheels.end(), [](const ObjRef& h) { return bool(h); });
  if (!any_wheel && o.scene()) {
    static constexpr const char* names[4] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
    for (size_t i = 0; i < 4; ++i) {
      GameObject& w = o.scene()->create(names[i], &o);
      w.set_local_position(m_setup.wheel_positions[i] - Vec3(0.0f, m_setup.suspension_rest, 0.0f));
      wheels[i] = w.handle();
    }
  }
}

void VehicleController::on_created() { ensure_parts(); }

void VehicleController::on_enabled() {
  registry().push_back(this);
  if (m_can_control) m_control_stamp = ++g_control_stamp;
}

void VehicleController::on_disabled() {
  std::erase(registry(), this);
  // Hidden, the body leaves the world and takes the vehicle with it. Shown but disabled, the car is
  // still on its wheels, but nobody drives: it rolls out.
  if (!object().active_in_hierarchy()) m_native->ready = false;
  if (m_native->vehicle && m_native->ready) {
    const float roll = kRollingResistance * m_setup.mass * 9.81f * 0.25f * GameTime::kFixedDelta;
    for (int i = 0; i < m_native->vehicle->getNumWheels(); ++i) {
      m_native->vehicle->applyEngineForce(0.0f, i);
      m_native->vehicle->setBrake(roll, i);
    }
  }
}

void VehicleController::ensure_vehicle(Rigidbody* rb) {
  detail::VehicleNative& n = *m_native;
  btRigidBody* chassis = rb ? physics_native::body(*rb) : nullptr;
  PhysicsWorld* world = rb ? physics_native::world_of(*rb) : nullptr;
  n.ready = false;
  if (!chassis || !world) return;
  if (chassis != n.chassis || world != n.world || !n.vehicle) {
    n.detach();
    n.vehicle.reset();
    n.world = world;
    n.chassis = chassis;
    n.raycaster.world = world;
    n.raycaster.chassis = chassis;
    const CarSetup& s = m_setup;
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = s.suspension_stiffness;
    tuning.m_suspensionCompression = s.suspension_compression;
    tuning.m_suspensionDamping = s.suspension_damping;
    tuning.m_maxSuspensionTravelCm = s.suspension_travel * 100.0f;
    tuning.m_frictionSlip = s.friction_slip;
    // Several times a wheel's share of the weight, so hard landings are caught.
    tuning.m_maxSuspensionForce = s.mass * 9.81f * 2.0f;
    n.vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, &n.raycaster);
    n.vehicle->setCoordinateSystem(0, 1, 2);
    for (size_t i = 0; i < 4; ++i) {
      // Axle along -X: Bullet's wheel frame then has +X right and +Z forward, as the car does.
      btWheelInfo& w = n.vehicle->addWheel(to_bt(s.wheel_positions[i]), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                           s.suspension_rest, s.wheel_radius, tuning, i < 2);
      w.m_rollInfluence = s.roll_influence;
    }
    m_steer_angle = 0.0f;
    physics_native::attach_action(*rb, n.vehicle.get());
  }
  n.ready = true;
  // A driven car never sleeps: the wheels keep it up and the engine may push at any moment.
  if (chassis->getActivationState() != DISABLE_DEACTIVATION) chassis->forceActivationState(DISABLE_DEACTIVATION);
}

void VehicleController::on_fixed_update() {
  ensure_vehicle(body());
  if (m_native->ready) {
    drive(GameTime::kFixedDelta);
  } else {
    m_slip = 0.0f;
  }
}

// ---------------------------------------------------------------------------------------------
// Driving
// ---------------------------------------------------------------------------------------------

void VehicleController::drive(float dt) {
  btRaycastVehicle& v = *m_native->vehicle;
  const btRigidBody& chassis = *m_native->chassis;
  const CarSetup& s = m_setup;
  const btVector3 vel = chassis.getLinearVelocity();
  const float vf = chassis.getWorldTransform().getBasis().getColumn(2).dot(vel);
  const float speed = speed_kmh();

  DriveInput in = m_can_control ? m_input : DriveInput{};
  if (m_can_control && active_player() == this) {
    in.throttle = std::max(in.throttle, PedalButton::strongest(PedalButton::Pedal::Throttle));
    in.brake = std::max(in.brake, PedalButton::strongest(PedalButton::Pedal::Brake));
    in.handbrake = in.handbrake || PedalButton::strongest(PedalButton::Pedal::Handbrake) > 0.5f;
  }
  float throttle = clamp01(in.throttle);
  float brake = clamp01(in.brake);
  const float steer = std::clamp(in.steer, -1.0f, 1.0f);

  if (!semi_automatic && m_engine_running) {
    if (m_gear >= 0 && brake > 0.1f && throttle < 0.1f && vf < kStandstill) {
      m_gear = -1;
      m_shift_timer = 0.0f;
    } else if (m_gear < 0 && throttle > 0.1f && vf > -kStandstill) {
      m_gear = 0;
      m_shift_timer = 0.0f;
    }
  }
  float drive_amount = throttle, stop_amount = brake;
  if (m_gear < 0 && !semi_automatic) std::swap(drive_amount, stop_amount);
  if (!m_engine_running) {
    drive_amount = 0.0f;
    stop_amount = 1.0f;
  }
  if (neutral_gear) drive_amount = 0.0f;

  // Gearbox and engine speed.
  m_shift_timer = std::max(0.0f, m_shift_timer - dt);
  auto ratio_of = [&](int g) { return g < 0 ? s.reverse_ratio : s.gear_ratios[size_t(std::min(g, 5))]; };
  const float wheel_rpm = std::fabs(vf) / s.wheel_radius * kRadPerSecToRpm;
  float engine_rpm = wheel_rpm * ratio_of(m_gear) * s.final_drive;
  if (m_gear >= 0 && m_shift_timer <= 0.0f && !neutral_gear) {
    if (engine_rpm > kUpshiftShare * s.max_rpm && m_gear < s.gear_count - 1) {
      ++m_gear;
      m_shift_timer = kShiftTime;
    } else if (m_gear > 0 && engine_rpm < kDownshiftShare * s.max_rpm) {
      --m_gear;
      m_shift_timer = kShiftTime;
    }
    engine_rpm = wheel_rpm * ratio_of(m_gear) * s.final_drive;
  }
  if (neutral_gear || !m_engine_running) {
    const float free_rev = m_engine_running ? s.idle_rpm + drive_amount * (s.max_rpm - s.idle_rpm) : 0.0f;
    m_rpm += (free_rev - m_rpm) * std::min(1.0f, 5.0f * dt);
  } else {
    m_rpm = std::max(s.idle_rpm, engine_rpm);
  }

  float force = 0.0f;
  if (drive_amount > 0.0f && m_shift_timer <= 0.0f) {
    const float torque = torque_share(s, m_rpm) * s.max_engine_torque * drive_amount;
    force = torque * ratio_of(m_gear) * s.final_drive * kDriveEfficiency / s.wheel_radius;
    const float limit = m_gear < 0 ? s.reverse_max_kmh : max_speed_kmh;
    const float along = (m_gear < 0 ? -vf : vf) * 3.6f;
    force *= clamp01((limit - along) / 3.0f);  // fades out over the last 3 km/h
    if (m_gear < 0) force = -force;
  }

  // Brakes: Bullet takes a wheel's brake as the most impulse it may spend this step.
  const bool front_driven = s.drive != DriveWheels::Rear;
  const bool rear_driven = s.drive != DriveWheels::Front;
  const int driven = (front_driven ? 2 : 0) + (rear_driven ? 2 : 0);
  const float wheel_load = s.mass * 9.81f * 0.25f;
  float brake_impulse = stop_amount * s.brake_force * dt;
  float engine_drag = 0.0f;  // per driven wheel, this step
  if (force == 0.0f && stop_amount <= 0.01f) {
    brake_impulse = kRollingResistance * wheel_load * dt;
    // In gear and not mid-shift (the clutch is in), the closed throttle drags the driven wheels.
    const bool in_gear = m_engine_running && !neutral_gear && m_shift_timer <= 0.0f;
    if (in_gear) {
      const float drag_torque = s.max_engine_torque * (kEngineBrakeIdle + kEngineBrakeRise * m_rpm / s.max_rpm);
      engine_drag = drag_torque * ratio_of(m_gear) * s.final_drive / s.wheel_radius / float(driven) * dt;
    }
    if (std::fabs(vf) < kStandstill) brake_impulse = 0.5f * s.brake_force * dt;
  }
  m_braking = stop_amount > 0.05f || in.handbrake;
  measure_slip(in.handbrake);

  for (int i = 0; i < 4; ++i) {
    const bool rear = i >= 2;
    const bool is_driven = rear ? rear_driven : front_driven;
    float f = is_driven ? force / float(driven) : 0.0f;
    float b = brake_impulse + (is_driven ? engine_drag : 0.0f);
    if (rear && in.handbrake) {
      f = 0.0f;  // the handbrake locks the rear wheels whatever the engine does
      b += s.handbrake_force * dt;
    }
    v.applyEngineForce(f, i);
    v.setBrake(f != 0.0f ? 0.0f : b, i);
    v.getWheelInfo(i).m_frictionSlip = rear && in.handbrake ? s.friction_slip * 0.6f : s.friction_slip;
  }

  // Steering: full lock when slow, easing towards high_speed_steer of it with speed; turned at a rate.
  const float ease = 1.0f - (1.0f - s.high_speed_steer) * clamp01(speed / std::max(1.0f, s.steer_ease_kmh));
  const float target = steer * glm::radians(s.max_steer_deg) * ease;
  const float step = kSteerRate * dt;
  m_steer_angle += std::clamp(target - m_steer_angle, -step, step);
  v.setSteeringValue(m_steer_angle, 0);
  v.setSteeringValue(m_steer_angle, 1);
}

// From the wheels as the last step left them: the contact patch's velocity across the tyre, the
// whole of it for a locked rear wheel, and what Bullet reports as past the tyre's grip.
void VehicleController::measure_slip(bool handbrake) {
  const btRaycastVehicle& v = *m_native->vehicle;
  const btRigidBody& chassis = *m_native->chassis;
  const btVector3 centre = chassis.getCenterOfMassPosition();
  float slip = 0.0f;
  for (int i = 0; i < v.getNumWheels(); ++i) {
    const btWheelInfo& w = v.getWheelInfo(i);
    if (!w.m_raycastInfo.m_isInContact) continue;
    const btVector3 at = w.m_raycastInfo.m_contactPointWS;
    const btVector3 vel = chassis.getVelocityInLocalPoint(at - centre);
    const btVector3 normal = w.m_raycastInfo.m_contactNormalWS;
    const btVector3 along_ground = vel - normal * normal.dot(vel);
    const btVector3 axle = w.m_raycastInfo.m_wheelAxleWS;
    float s = std::fabs(along_ground.dot(axle));
    if (handbrake && i >= 2) s = std::max(s, float(along_ground.length()));
    s = std::max(s, (1.0f - float(w.m_skidInfo)) * float(along_ground.length()));
    slip = std::max(slip, s);
  }
  m_slip = slip;
}

// ---------------------------------------------------------------------------------------------
// Lamps, wheels, dump
// ---------------------------------------------------------------------------------------------

void VehicleController::set_lamps(const std::vector<ObjRef>& lamps, bool on) {
  for (const ObjRef& h : lamps)
    if (GameObject* o = h.get()) o->set_active(on);
}

void VehicleController::update_lamps() {
  if (m_braking != m_brake_lamps_on) {
    m_brake_lamps_on = m_braking;
    set_lamps(brake_lamps, m_braking);
  }
  const double now = has_engine() ? engine().time().time : 0.0;
  if (indicator != m_shown_indicator) {
    m_shown_indicator = indicator;
    m_indicator_since = now;  // a new indicator lights at once
  }
  bool phase_on = false;
  if (indicator != Indicator::Off) {
    const double period = 1.0 / kBlinkHz;
    phase_on = std::fmod(now - m_indicator_since, period) < 0.5 * period;
  }
  const bool left = phase_on && (indicator == Indicator::Left || indicator == Indicator::All);
  const bool right = phase_on && (indicator == Indicator::Right || indicator == Indicator::All);
  if (left != m_left_on) {
    m_left_on = left;
    set_lamps(indicator_left_lamps, left);
  }
  if (right != m_right_on) {
    m_right_on = right;
    set_lamps(indicator_right_lamps, right);
  }
}

void VehicleController::on_update() {
  update_lamps();
  if (!m_native->ready) return;
  for (int i = 0; i < 4; ++i) {
    GameObject* w = wheels[size_t(i)].get();
    if (!w) continue;
    const btTransform& t = m_native->vehicle->getWheelInfo(i).m_worldTransform;
    const btQuaternion q = t.getRotation();
    w->set_position_and_rotation(to_vec(t.getOrigin()), Quat(q.w(), q.x(), q.y(), q.z()));
  }
}

void VehicleController::dump(nlohmann::json& entry) const {
  const Vec3 p = object().position();
  entry["position"] = {p.x, p.y, p.z};
  entry["speed_kmh"] = speed_kmh();
  entry["gear"] = m_gear;
  entry["indicator"] = int(indicator);
  entry["can_control"] = m_can_control;
  entry["engine_running"] = m_engine_running;
  entry["rpm"] = m_rpm;
  entry["slip_speed"] = m_slip;
}

}  // namespace ks
