#include "vehicle/walking_character.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/key_bindings.h"
#include "engine/physics.h"
#include "engine/render_components.h"
#include "engine/scene.h"

namespace ks {

namespace {

constexpr float kStickDeadZone = 0.15f;
// A stick pushed this far runs.
constexpr float kRunDeflection = 0.92f;
// Further than this between two frames is a placement by the game, not a walk.
constexpr float kJumpDistance = 3.0f;
// How far the camera keeps from a wall it is pulled in by, and how close it may come to the character.
constexpr float kCameraClearance = 0.3f;
constexpr float kCameraNearest = 0.8f;

// Values outside the zone pass through unscaled, so 0.1 gives 0 but 0.2 stays 0.2.
float dead_zone(float v) { return std::fabs(v) < kStickDeadZone ? 0.0f : v; }

// Inverse of dir_of_yaw: 0 along +Z, 90 along +X. Height is ignored and the length does not
// matter.
float yaw_of(Vec3 forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }

// Shortest signed turn from a to b in degrees.
float angle_delta(float a, float b) {
  // fmod leaves d between -360 and 360, so one correction is enough: 170 to -170 gives -340, then
  // 20.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

Vec3 dir_of_yaw(float yaw_deg) {
  const float r = glm::radians(yaw_deg);
  return {std::sin(r), 0.0f, std::cos(r)};
}

}  // namespace

// ---------------------------------------------------------------------------------- WalkJoystick

void WalkJoystick::on_pointer_down(const PointerEvent& e) {
  m_held = true;
  follow(e.position);
}

void WalkJoystick::on_drag(const PointerEvent& e) {
  // A stick disabled under a finger drops its hold, so later drags are ignored until a new press.
  if (m_held) follow(e.position);
}

void WalkJoystick::on_pointer_up(const PointerEvent&) {
  m_held = false;
  m_value = Vec2(0.0f);
  show_knob();
}

void WalkJoystick::on_disabled() {
  m_held = false;
  m_value = Vec2(0.0f);
  show_knob();
}

void WalkJoystick::follow(Vec2 screen_px) {
  const auto* rect = object().get_component<RectTransform>();
  const auto* canvas = object().get_component_in_parent<Canvas>();
  if (!rect || radius <= 0.0f) return;
  const float px_per_unit = canvas ? canvas->scale_factor() : 1.0f;
  // Pixels become a fraction of the radius: with radius 70 and a canvas scale of 2, a finger 70 px
  // right of centre gives 0.5.
  Vec2 d = (screen_px - rect->screen_rect().center()) / (radius * px_per_unit);
  d.y = -d.y;  // pixels grow downwards, forward is up the screen
  const float len = glm::length(d);
  // Clamps the length, not each axis, so a finger beyond the rim keeps its direction at full
  // deflection.
  m_value = len > 1.0f ? d / len : d;
  show_knob();
}

void WalkJoystick::show_knob() {
  // The value never exceeds length 1, so the knob stays within the radius however far the finger
  // goes.
  if (GameObject* k = knob.get()) k->set_local_position(Vec3(m_value * radius, 0.0f));
}

WalkInput read_walk_input(const Input& in, const WalkJoystick* stick) {
  WalkInput w;
  using KB = KeyBindings;
  const float fwd = (KB::held(Action::Accelerate, in) ? 1.0f : 0.0f) - (KB::held(Action::Brake, in) ? 1.0f : 0.0f);
  const float side = (KB::held(Action::SteerRight, in) ? 1.0f : 0.0f) - (KB::held(Action::SteerLeft, in) ? 1.0f : 0.0f);
  w.move = Vec2(side, fwd);
  w.run = KB::held(Action::Run, in);
  if (w.move == Vec2(0.0f) && in.pad_connected()) {
    // The controller reports down as positive.
    w.move = Vec2(dead_zone(in.pad_axis(PadAxis::LeftX)), -dead_zone(in.pad_axis(PadAxis::LeftY)));
    w.run = w.run || glm::length(w.move) > kRunDeflection;
  }
  if (w.move == Vec2(0.0f) && stick && stick->held()) {
    w.move = stick->value();
    w.run = w.run || glm::length(w.move) > kRunDeflection;
  }
  const float len = glm::length(w.move);
  if (len > 1.0f) w.move /= len;
  return w;
}

// ------------------------------------------------------------------------------ WalkingCharacter

void WalkingCharacter::on_start() {
  m_body = object().get_component<Rigidbody>();
  m_animator = object().get_component<Animator>();
}

// Clearing the speed also makes the camera treat the character as standing; the body's velocity is
// not touched here.
void WalkingCharacter::on_disabled() {
  m_speed = 0.0f;
  m_gait = "Idle";
}

WalkInput WalkingCharacter::current_input() const {
  // Scripted input replaces the devices completely and skips the length limit in read_walk_input,
  // which is why the step caps the amount again.
  if (m_use_scripted) return m_scripted;
  const GameObject* j = joystick.get();
  const WalkJoystick* stick = j && j->active_in_hierarchy() ? j->get_component<WalkJoystick>() : nullptr;
  return read_walk_input(engine().input(), stick);
}

void WalkingCharacter::on_fixed_update() {
  // Retried in each step until found, so a Rigidbody added after the start is still picked up.
  if (!m_body) m_body = object().get_component<Rigidbody>();
  if (!m_body) return;
  const float dt = engine().time().delta;
  const WalkInput in = current_input();
  float amount = std::min(glm::length(in.move), 1.0f);

  Vec3 fwd(0.0f, 0.0f, 1.0f);
  if (const GameObject* cam = camera.get()) {
    Vec3 f = cam->forward();
    f.y = 0.0f;
    // A camera looking straight up or down has no usable flat direction; world +Z then stays in
    // force.
    if (glm::length(f) > 1e-4f) fwd = glm::normalize(f);
  }
  // A quarter turn of fwd on the ground: +Z forward gives +X right.
  const Vec3 right(fwd.z, 0.0f, -fwd.x);
  Vec3 dir = right * in.move.x + fwd * in.move.y;
  // With no direction the amount drops to 0, so the body slows to rest under the same acceleration
  // limit, and normalize never sees a zero vector.
  if (glm::length(dir) > 1e-4f) {
    dir = glm::normalize(dir);
  } else {
    amount = 0.0f;
  }

  const Vec3 v = m_body->velocity();
  const Vec2 have(v.x, v.z);
  const Vec2 want = Vec2(dir.x, dir.z) * (amount * (in.run ? run_speed : walk_speed));
  const Vec2 change = want - have;
  const float max_change = acceleration * dt;
  const float change_len = glm::length(change);
  // The velocity moves straight towards the wanted one by at most max_change. At 14 m/s² and a
  // 0.02 s step that is 0.28 m/s, so a standing start reaches 2.2 m/s in eight steps.
  const Vec2 now = change_len > max_change ? have + change * (max_change / change_len) : want;
  // The vertical part is handed back unchanged, so falling is not cancelled by walking.
  m_body->set_velocity(Vec3(now.x, v.y, now.y));
  m_speed = glm::length(now);

  // Below this the facing is left alone, so a character that stops keeps looking the way it went.
  if (amount > 0.05f) {
    const float face = yaw_of(object().forward());
    const float d = angle_delta(face, yaw_of(dir));
    const float step = turn_speed * dt;
    // Clamping to the remaining turn prevents overshoot: at 600 degrees per second and 0.02 s, a
    // 90 degree turn advances 12 degrees in this step.
    const float yaw = face + std::clamp(d, -step, step);
    object().set_rotation(glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)));
  }
}

void WalkingCharacter::on_update() {
  // Running starts halfway between the two speeds, 3.85 m/s by default. The gait follows the
  // actual speed, so it passes through "Walk" while accelerating to a run.
  const float run_from = 0.5f * (walk_speed + run_speed);
  m_gait = m_speed < 0.3f ? "Idle" : (m_speed < run_from ? "Walk" : "Run");
  if (m_animator) m_animator->play(m_gait);
}

void WalkingCharacter::dump(nlohmann::json& entry) const {
  entry["speed"] = m_speed;
  entry["gait"] = std::string(m_gait);
}

// -------------------------------------------------------------------------------- WalkingCamera

void WalkingCamera::snap() {
  const GameObject* t = target.get();
  if (!t) return;
  m_yaw = yaw_of(t->forward());
  // The move itself happens in the next on_late_update, which skips the easing while this is
  // false.
  m_placed = false;
}

void WalkingCamera::on_late_update() {
  const GameObject* t = target.get();
  if (!t) return;
  const float dt = engine().time().delta;
  const Vec3 at = t->position();
  // Easing across a large jump would sweep the camera through the level, so it starts afresh
  // behind the target.
  if (!m_placed || glm::length(at - m_last_target) > kJumpDistance) {
    m_yaw = yaw_of(t->forward());
    m_placed = false;
  }
  m_last_target = at;

  const Input& in = engine().input();
  if (in.pad_connected()) m_yaw += dead_zone(in.pad_axis(PadAxis::RightX)) * orbit_speed * dt;
  // Swing round behind the character only while it walks, so a standing one can be looked at.
  const auto* walker = t->get_component<WalkingCharacter>();
  // The exponential share makes easing nearly independent of frame rate: at 2.5 per second and
  // 1/60 s about 4 percent of the remaining angle is closed. A target without a WalkingCharacter
  // is always swung behind.
  if (m_placed && (!walker || walker->speed() > 0.3f))
    m_yaw += angle_delta(m_yaw, yaw_of(t->forward())) * (1.0f - std::exp(-swing_rate * dt));

  Vec3 wanted = at + Vec3(0.0f, height, 0.0f) - dir_of_yaw(m_yaw) * distance;
  // A wall or a house between the character and its camera pulls the camera in front of it.
  const Vec3 focus = at + Vec3(0.0f, look_height, 0.0f);
  const Vec3 back = wanted - focus;
  const float reach = glm::length(back);
  // The ray starts at the look point. A hit at 3.0 m puts the camera at 2.7 m; one at 0.9 m would
  // give 0.6 m, so the 0.8 m minimum applies.
  if (reach > 1e-3f)
    if (auto hit = physics::raycast(focus, back / reach, reach, obstruction_mask, false))
      wanted = focus + back * (std::max(hit->distance - kCameraClearance, kCameraNearest) / reach);
  GameObject& rig = object();
  const Vec3 pos = m_placed ? glm::mix(rig.position(), wanted, 1.0f - std::exp(-follow_rate * dt)) : wanted;
  m_placed = true;
  const Vec3 look = at + Vec3(0.0f, look_height, 0.0f) - pos;
  // With the camera on its look point there is no direction to normalize, so the old rotation is
  // kept.
  if (glm::length(look) < 1e-4f) {
    rig.set_position(pos);
    return;
  }
  const Vec3 d = glm::normalize(look);
  // Positive pitch looks down, hence the minus; the clamp keeps rounding from pushing asin out of
  // its range.
  const float pitch = std::asin(std::clamp(-d.y, -1.0f, 1.0f));
  rig.set_position_and_rotation(pos, euler_deg(glm::degrees(pitch), yaw_of(d), 0.0f));
}

// -------------------------------------------------------------------------------------- figures

namespace {

std::shared_ptr<Material> paint(Vec4 c) { return std::make_shared<Material>(c); }

// A swinging limb: its object name, which the clip tracks address, and its pivot in "Body" space.
struct Limb {
  const char* name;
  Vec3 hinge;
};
// Hinges of a 1.75 m figure: hips, shoulders, the neck and the small of the back.
constexpr Limb kLegL{"Leg_L", {-0.1f, 0.92f, 0.0f}};
constexpr Limb kLegR{"Leg_R", {0.1f, 0.92f, 0.0f}};
constexpr Limb kArmL{"Arm_L", {-0.29f, 1.47f, 0.0f}};
constexpr Limb kArmR{"Arm_R", {0.29f, 1.47f, 0.0f}};

AnimKey rot_key(float t, float pitch_deg, float roll_deg = 0.0f) {
  AnimKey k;
  k.time = t;
  k.rotation = euler_deg(pitch_deg, 0.0f, roll_deg);
  return k;
}

// A limb swinging sin-shaped, sampled in eight steps a cycle (slerp between them reads as smooth).
std::vector<AnimKey> swing_track(float period, float amplitude_deg, float phase) {
  std::vector<AnimKey> keys;
  constexpr int kSteps = 8;
  // Nine keys for eight steps: the last repeats the first pose, so the loop closes without a jerk.
  // For a 0.9 s, 28 degree swing at phase 0, the peaks fall at 0.225 s and 0.675 s.
  for (int i = 0; i <= kSteps; ++i) {
    const float f = float(i) / kSteps;
    keys.push_back(rot_key(f * period, amplitude_deg * std::sin(2.0f * kPi * (f + phase))));
  }
  return keys;
}

AnimClip limb_clip(std::string name, float period, float leg_deg, float arm_deg) {
  AnimClip c;
  c.name = std::move(name);
  c.loop = true;
  c.channels = kAnimRotation;
  // Phases half a cycle apart make the legs oppose each other, and each arm swing with the
  // opposite leg.
  c.child_tracks.emplace_back("Body/Leg_L", swing_track(period, leg_deg, 0.0f));
  c.child_tracks.emplace_back("Body/Leg_R", swing_track(period, leg_deg, 0.5f));
  c.child_tracks.emplace_back("Body/Arm_L", swing_track(period, arm_deg, 0.5f));
  c.child_tracks.emplace_back("Body/Arm_R", swing_track(period, arm_deg, 0.0f));
  return c;
}

}  // namespace

GameObject& build_figure(Scene& s, GameObject& parent, const FigureLook& look) {
  const auto skin = paint(look.skin), shirt = paint(look.shirt), trousers = paint(look.trousers);
  const auto hair = paint(look.hair), shoes = paint(look.shoes);

  GameObject& body = s.create("Body", &parent);
  // Scaling "Body" scales hinges and parts together about the feet, leaving the parent's own scale
  // alone.
  body.set_local_scale(Vec3(look.scale));

  GameObject& torso = s.create("Torso", &body);
  torso.set_local_position(figure_hinge("Torso"));
  auto& tr = add_model_renderer(torso);
  tr.materials = {shirt, trousers};
  tr.add_part(MeshShape::Box, {0.0f, 0.3f, 0.0f}, {0.44f, 0.6f, 0.25f});
  tr.add_part(MeshShape::Box, {0.0f, 0.02f, 0.0f}, {0.4f, 0.1f, 0.23f}, Quat(1, 0, 0, 0), 1);

  GameObject& head = s.create("Head", &body);
  head.set_local_position(figure_hinge("Head"));
  auto& hr = add_model_renderer(head);
  hr.materials = {skin, hair, shirt};
  hr.add_part(MeshShape::Box, {0.0f, -0.03f, 0.0f}, {0.11f, 0.08f, 0.11f});  // neck
  hr.add_part(MeshShape::Sphere, {0.0f, 0.1f, 0.0f}, {0.25f, 0.28f, 0.26f});
  if (look.cap) {
    hr.add_part(MeshShape::Cylinder, {0.0f, 0.22f, 0.0f}, {0.27f, 0.09f, 0.27f}, Quat(1, 0, 0, 0), 2);
    hr.add_part(MeshShape::Box, {0.0f, 0.19f, 0.15f}, {0.22f, 0.03f, 0.12f}, Quat(1, 0, 0, 0), 2);
  } else {
    hr.add_part(MeshShape::Sphere, {0.0f, 0.17f, -0.02f}, {0.27f, 0.18f, 0.27f}, Quat(1, 0, 0, 0), 1);
  }

  for (const Limb& l : {kArmL, kArmR}) {
    GameObject& arm = s.create(l.name, &body);
    arm.set_local_position(l.hinge);
    auto& ar = add_model_renderer(arm);
    ar.materials = {shirt, skin};
    ar.add_part(MeshShape::Box, {0.0f, -0.29f, 0.0f}, {0.12f, 0.6f, 0.13f});
    ar.add_part(MeshShape::Sphere, {0.0f, -0.63f, 0.0f}, {0.11f, 0.11f, 0.11f}, Quat(1, 0, 0, 0), 1);
  }
  for (const Limb& l : {kLegL, kLegR}) {
    GameObject& leg = s.create(l.name, &body);
    leg.set_local_position(l.hinge);
    auto& lr = add_model_renderer(leg);
    lr.materials = {trousers, shoes};
    // Parts hang below the hinge so that rotating the object swings them. The hinge is at 0.92 and
    // the shoe's centre 0.88 lower, so its 0.08 thickness ends at ground level.
    lr.add_part(MeshShape::Box, {0.0f, -0.43f, 0.0f}, {0.16f, 0.86f, 0.18f});
    lr.add_part(MeshShape::Box, {0.0f, -0.88f, 0.05f}, {0.15f, 0.08f, 0.27f}, Quat(1, 0, 0, 0), 1);
  }
  return body;
}

Vec3 figure_hinge(std::string_view limb) {
  for (const Limb& l : {kLegL, kLegR, kArmL, kArmR})
    if (limb == l.name) return l.hinge;
  // Torso and head are not in the limb table because the clips do not move them.
  if (limb == "Torso") return {0.0f, 0.92f, 0.0f};
  if (limb == "Head") return {0.0f, 1.6f, 0.0f};
  return Vec3(0.0f);
}

AnimClip figure_idle_clip() {
  // The legs still get tracks, all at zero angle, while the arms sway 3 degrees each way every 3
  // seconds.
  AnimClip c = limb_clip("Idle", 3.0f, 0.0f, 3.0f);
  return c;
}

AnimClip figure_walk_clip(float period, float swing_deg) {
  return limb_clip("Walk", period, swing_deg, swing_deg * 0.8f);
}

AnimClip figure_run_clip() { return limb_clip("Run", 0.55f, 48.0f, 55.0f); }

// These state names are the strings WalkingCharacter passes to play().
void add_walker_states(Animator& a) {
  a.add_state("Idle", figure_idle_clip());
  a.add_state("Walk", figure_walk_clip());
  a.add_state("Run", figure_run_clip());
}

}  // namespace ks
