#include "vehicle/car_audio.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "vehicle/follow_camera.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

namespace {

// Pitch at the top of the rev range, where idle is 1: a loop recorded at idle and played two and a
// half times as fast still sounds like the same engine.
constexpr float kTopPitch = 2.5f;
// Slides slower than this are the tyres working, not squealing; at kSkidFull the squeal is at its loudest.
constexpr float kSkidStart = 1.2f;
constexpr float kSkidFull = 7.0f;
constexpr float kThumpStart = 1.0f;
constexpr float kThumpFull = 12.0f;
// Throttle as the engine note hears it: a quick follow, so a blip is heard but a frame's jitter is not.
constexpr float kThrottleRate = 10.0f;
// Changes smaller than these are not worth a mixer command.
constexpr float kVolumeEpsilon = 0.004f;
constexpr float kPitchEpsilon = 0.002f;

float fx_volume() {
  if (!CarAudio::effects_volume) return 1.0f;
  const float v = CarAudio::effects_volume();
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}

void set_volume(AudioSource& s, float v) {
  if (std::fabs(s.volume.get() - v) > kVolumeEpsilon || (v == 0.0f && s.volume.get() != 0.0f)) s.volume = v;
}

void set_pitch(AudioSource& s, float p) {
  if (std::fabs(s.pitch.get() - p) > kPitchEpsilon) s.pitch = p;
}

GameObject& sound_child(GameObject& car, const char* name) {
  if (GameObject* existing = car.find_child(name)) return *existing;
  GameObject& o = car.scene()->create(name, &car);
  o.add_component<AudioSource>();
  return o;
}

}  // namespace

float impact_speed(const Collision& c, float own_mass) {
  const float n = glm::length(c.normal);
  const float closing =
      n < 1e-4f ? glm::length(c.relative_velocity) : std::fabs(glm::dot(c.relative_velocity, c.normal / n));
  const float from_impulse = own_mass > 0.0f ? std::fabs(c.impulse) / own_mass : 0.0f;
  return std::max(closing, from_impulse);
}

static float own_mass(const Component& c) {
  const auto* rb = c.object().get_component<Rigidbody>();
  return rb ? rb->mass() : 0.0f;
}

float CarAudio::engine_pitch(const CarSetup& s, float rpm) {
  const float span = std::max(1.0f, s.max_rpm - s.idle_rpm);
  const float r = std::max(rpm, s.idle_rpm * 0.5f);
  return std::clamp(1.0f + (kTopPitch - 1.0f) * (r - s.idle_rpm) / span, 0.5f, kTopPitch + 0.2f);
}

float CarAudio::skid_loudness(float slip_speed) {
  return std::clamp((slip_speed - kSkidStart) / (kSkidFull - kSkidStart), 0.0f, 1.0f);
}

float CarAudio::impact_loudness(float speed) {
  if (!(speed > kThumpStart)) return 0.0f;
  return std::clamp(0.15f + 0.85f * (speed - kThumpStart) / (kThumpFull - kThumpStart), 0.0f, 1.0f);
}

AudioSource* CarAudio::source(ObjectHandle h) const {
  GameObject* o = h.get();
  return o ? o->get_component<AudioSource>() : nullptr;
}

// The sources and clips are taken at the first frame, so a scene may still set the component up
// after adding it. A traffic car needs only its engine.
void CarAudio::on_start() {
  GameObject& car = object();
  if (!car.scene()) return;
  if (!engine_sound.is_valid()) engine_sound = sound_child(car, "engine_sound").handle();
  if (!traffic) {
    if (!skid_sound.is_valid()) skid_sound = sound_child(car, "skid_sound").handle();
    if (!impact_sound.is_valid()) impact_sound = sound_child(car, "impact_sound").handle();
  }
  if (engine_clip.empty()) {
    const auto* vc = car.get_component<VehicleController>();
    engine_clip = "engine_" + std::string(vc ? vc->setup().name : std::string_view("sedan"));
  }
  m_engine = clips().get(engine_clip);
  m_skid = clips().get("skid");
  m_thump = clips().get("thump");
  for (ObjectHandle h : {engine_sound, skid_sound})
    if (AudioSource* s = source(h)) {
      s->loop = true;
      s->volume = 0.0f;
    }
  if (AudioSource* s = source(engine_sound)) s->clip = m_engine;
  if (AudioSource* s = source(skid_sound)) s->clip = m_skid;
}

void CarAudio::on_disabled() {
  for (ObjectHandle h : {engine_sound, skid_sound, impact_sound})
    if (AudioSource* s = source(h)) s->stop();
  m_paused = false;
  m_has_last_pos = false;
}

void CarAudio::set_paused(bool paused) {
  if (paused == m_paused) return;
  m_paused = paused;
  for (ObjectHandle h : {engine_sound, skid_sound, impact_sound})
    if (AudioSource* s = source(h)) paused ? s->pause() : s->unpause();
}

void CarAudio::on_update() {
  const GameTime& t = engine().time();
  // Behind a pause or a result panel game time stands still, and so does the car's sound.
  set_paused(t.scale <= 0.0f);
  if (m_paused) return;
  const float fx = fx_volume();
  const float dt = t.delta;
  if (traffic) {
    update_traffic(fx, dt);
  } else if (VehicleController* car = object().get_component<VehicleController>()) {
    update_player(*car, fx, dt);
  }
}

void CarAudio::update_player(VehicleController& car, float fx, float dt) {
  AudioSource* eng = source(engine_sound);
  AudioSource* skid = source(skid_sound);
  if (eng) {
    if (!car.engine_running()) {
      if (eng->is_playing()) eng->stop();
    } else {
      const float asked = car.can_control() ? std::clamp(car.input().throttle, 0.0f, 1.0f) : 0.0f;
      // The drive is off during a change: the note drops with the revs and the load comes off.
      const float target = car.shifting() ? asked * 0.3f : asked;
      m_throttle += (target - m_throttle) * std::min(1.0f, kThrottleRate * dt);
      set_pitch(*eng, engine_pitch(car.setup(), car.rpm()));
      set_volume(*eng, engine_level * fx * (0.4f + 0.6f * m_throttle));
      if (!eng->is_playing() && m_engine) eng->play();
    }
  }
  if (skid) {
    const float v = car.wheels_in_contact() > 0 ? skid_loudness(car.slip_speed()) * skid_level * fx : 0.0f;
    set_volume(*skid, v);
    if (v > 0.0f && !skid->is_playing() && m_skid) {
      skid->play();
    } else if (v == 0.0f && skid->is_playing()) {
      skid->stop();
    }
  }
}

void CarAudio::update_traffic(float fx, float dt) {
  AudioSource* eng = source(engine_sound);
  if (!eng) return;
  const Vec3 p = object().position();
  if (m_has_last_pos && dt > 0.0f) {
    const float v = glm::length(p - m_last_pos) / dt;
    m_traffic_speed += (v - m_traffic_speed) * std::min(1.0f, 4.0f * dt);
  }
  m_last_pos = p;
  m_has_last_pos = true;
  float loud = 0.0f;
  if (const VehicleController* player = VehicleController::active_player()) {
    const float d = glm::length(player->object().position() - p);
    const float near = std::clamp(1.0f - d / std::max(1.0f, hearing_distance), 0.0f, 1.0f);
    loud = engine_level * fx * near * near;
  }
  set_pitch(*eng, std::clamp(0.85f + m_traffic_speed * 3.6f / 60.0f, 0.6f, 2.2f));
  set_volume(*eng, loud);
  if (loud > 0.0f && !eng->is_playing() && m_engine) {
    eng->play();
  } else if (loud == 0.0f && eng->is_playing()) {
    eng->stop();
  }
}

void CarAudio::on_collision_enter(const Collision& c) {
  if (traffic) return;
  const float speed = impact_speed(c, own_mass(*this));
  m_last_impact = speed;
  const float loud = impact_loudness(speed);
  if (loud <= 0.0f) return;
  if (AudioSource* s = source(impact_sound); s && m_thump) {
    s->volume = impact_level * fx_volume();
    s->play_one_shot(m_thump, loud);
    ++m_thumps;
  }
}

void CarAudio::dump(nlohmann::json& entry) const {
  const AudioSource* e = source(engine_sound);
  const AudioSource* k = source(skid_sound);
  entry["engine_clip"] = engine_clip;
  entry["engine_pitch"] = e ? e->pitch.get() : 0.0f;
  entry["engine_volume"] = e ? e->volume.get() : 0.0f;
  entry["skid_volume"] = k ? k->volume.get() : 0.0f;
  entry["last_impact_speed"] = m_last_impact;
  entry["thumps"] = m_thumps;
}

// ---------------------------------------------------------------------------------------------

float ImpactFeedback::strength(float speed) const {
  if (!(speed > threshold)) return 0.0f;
  return std::clamp((speed - threshold) / std::max(0.1f, full_at - threshold), 0.1f, 1.0f);
}

void ImpactFeedback::on_collision_enter(const Collision& c) {
  const float s = strength(impact_speed(c, own_mass(*this)));
  if (s <= 0.0f) return;
  ++m_impacts;
  m_last = s;
  std::vector<FollowCamera*> cams;
  engine().find_components(cams);
  const auto* me = object().get_component<VehicleController>();
  for (FollowCamera* cam : cams)
    if (me && cam->target() == me) cam->shake(0.08f + 0.32f * s, 0.2f + 0.3f * s);
  device::rumble(0.25f + 0.75f * s, 0.12f + 0.3f * s);
}

void ImpactFeedback::dump(nlohmann::json& entry) const {
  entry["impacts"] = m_impacts;
  entry["last_strength"] = m_last;
}

}  // namespace ks
