#pragma once
// What a car sounds like: an engine loop whose pitch follows the revs (so it climbs through each gear
// and drops at every change) and whose loudness follows the throttle, idling when the car stands and
// silent once the engine is stopped; a tyre squeal whose loudness follows how fast the tyres slide;
// and a thump on every collision of the car's body, louder the harder it hits. Trigger volumes make
// no sound: they are not collisions.
//
// A traffic car has no VehicleController: its quieter engine follows its own speed along its path,
// and fades with its distance from the player's car.
//
// The three sounds play on child objects made at the first frame, "engine_sound", "skid_sound" and
// "impact_sound" (a traffic car has only the first), each with its AudioSource. They follow the game's effects volume
// (effects_volume, which the gameplay scene points at its audio service) and hold still while game time stands still.
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/object.h"
#include "vehicle/car_setup.h"

namespace ks {

class VehicleController;

class CarAudio : public Component {
 public:
  std::string_view type_name() const override { return "CarAudio"; }

  /// The engine loop's clip; empty: "engine_<set-up name>" ("engine_jeep").
  std::string engine_clip;
  /// Loudest the engine gets, before the effects volume (traffic cars are quieter).
  float engine_level = 0.55f;
  float skid_level = 0.6f;
  float impact_level = 0.75f;
  /// A car on a path (no VehicleController): pitch from its speed, loudness from its distance.
  bool traffic = false;
  /// Beyond this distance from the player's car a traffic car is not heard.
  float hearing_distance = 70.0f;

  ObjectHandle engine_sound, skid_sound, impact_sound;

  /// The game's effects volume (0..1); unset, full.
  static inline std::function<float()> effects_volume;

  /// Engine loop pitch at an engine speed: 1 at idle, rising in step with the revs.
  static float engine_pitch(const CarSetup& s, float rpm);
  /// Skid loudness (0..1, before the levels) for a tyre slide speed in m/s.
  static float skid_loudness(float slip_speed);
  /// Thump loudness (0..1, before the levels) for the speed of an impact along its normal, m/s;
  /// 0 below a kerb-nudge.
  static float impact_loudness(float impact_speed);

  /// The last collision's speed along its normal (m/s), and how many thumps have played.
  float last_impact_speed() const { return m_last_impact; }
  int thumps() const { return m_thumps; }

  void dump(nlohmann::json& entry) const override;
  void on_update() override;
  void on_collision_enter(const Collision& c) override;

 protected:
  void on_start() override;
  void on_disabled() override;

 private:
  AudioSource* source(ObjectHandle h) const;
  void update_player(VehicleController& car, float fx, float dt);
  void update_traffic(float fx, float dt);
  void set_paused(bool paused);

  const AudioClip* m_engine = nullptr;
  const AudioClip* m_skid = nullptr;
  const AudioClip* m_thump = nullptr;
  float m_throttle = 0.0f;
  float m_last_impact = 0.0f;
  int m_thumps = 0;
  bool m_paused = false;
  Vec3 m_last_pos{0.0f};
  bool m_has_last_pos = false;
  float m_traffic_speed = 0.0f;
};

/// A knock felt: a short shake of the chase camera that follows this car and a controller rumble,
/// both scaled by the impact speed. Nothing here changes what the stations judge.
class ImpactFeedback : public Component {
 public:
  std::string_view type_name() const override { return "ImpactFeedback"; }
  /// Impacts slower than this (m/s along the normal) are not felt.
  float threshold = 2.0f;
  /// The impact speed that gives the strongest shake and rumble.
  float full_at = 14.0f;

  /// Strength (0..1) of the feedback for an impact speed.
  float strength(float impact_speed) const;
  int impacts() const { return m_impacts; }

  void on_collision_enter(const Collision& c) override;
  void dump(nlohmann::json& entry) const override;

 private:
  int m_impacts = 0;
  float m_last = 0.0f;
};

/// The speed a collision took out of a body of `own_mass` kg along its contact normal, m/s. Contacts
/// are reported after the solver has stopped the bodies, so it is read from the impulse, or from the
/// speed the two still close at when that is larger.
float impact_speed(const Collision& c, float own_mass);

}  // namespace ks
