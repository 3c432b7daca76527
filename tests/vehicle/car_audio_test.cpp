// The car's own sounds and knocks, heard through the null audio device's record of what played and
// at which pitch and volume: the engine note climbs through each gear and drops at every change,
// the tyres squeal only when they slide, a collision thumps (louder the harder) and shakes the
// camera and the controller, a trigger volume does neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio_backend.h"
#include "engine/audio_source.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "vehicle/car_audio.h"
#include "vehicle/follow_camera.h"
#include "vehicle/vehicle_controller.h"

namespace ks {
namespace {

class CarSound : public ::testing::Test {
 protected:
  CarSound() {
    log_set_stderr(false);
    auto backend = std::make_unique<NullAudioBackend>();
    null = backend.get();
    audio::set_backend(std::move(backend));
    CarAudio::effects_volume = nullptr;
    GameObject& g = eng.create_object("Road");
    g.set_position(Vec3(0, -0.5f, 0));
    g.add_component<BoxCollider>(Vec3(600, 1, 2000));
  }
  ~CarSound() override {
    CarAudio::effects_volume = nullptr;
    audio::set_backend(nullptr);
    log_reset();
  }

  VehicleController& make_car(CarPreset p = CarPreset::Sedan, Vec3 at = Vec3(0, 1.2f, -900.0f)) {
    GameObject& o = eng.create_object("Car");
    o.set_tag("Player");
    o.set_position(at);
    auto& vc = o.add_component<VehicleController>(car_preset(p));
    o.add_component<CarAudio>();
    o.add_component<ImpactFeedback>();
    return vc;
  }
  void run(float seconds) {
    const int n = int(std::lround(seconds / GameTime::kFixedDelta));
    for (int i = 0; i < n; ++i) eng.frame(GameTime::kFixedDelta);
  }
  static AudioSource& sound(VehicleController& car, const char* name) {
    return *car.object().find_child(name)->get_component<AudioSource>();
  }
  std::vector<LevelRecord> levels_of(const char* source) const {
    std::vector<LevelRecord> out;
    for (const LevelRecord& r : null->levels())
      if (r.source == source) out.push_back(r);
    return out;
  }
  int plays_of(const std::string& clip) const {
    return int(
        std::count_if(null->plays().begin(), null->plays().end(), [&](const PlayRecord& p) { return p.clip == clip; }));
  }

  Engine eng;
  PhysicsWorld world;
  NullAudioBackend* null = nullptr;
};

// Flat out from a standstill: the recorded pitch climbs, and every gear change the car makes is one
// drop of the note; each car plays its own loop.
TEST_F(CarSound, EnginePitchRisesWithTheRevsInEachGearAndFallsAtEveryShift) {
  for (CarPreset p : {CarPreset::Hatchback, CarPreset::Sports, CarPreset::Van, CarPreset::Jeep}) {
    const std::string name(car_preset(p).name);
    SCOPED_TRACE(name);
    null->clear_plays();
    VehicleController& car = make_car(p);
    run(1.0f);
    EXPECT_EQ(plays_of("engine_" + name), 1) << "its own loop, started once";
    EXPECT_NEAR(sound(car, "engine_sound").pitch.get(), 1.0f, 0.05f) << "idling";
    null->clear_plays();
    DriveInput flat_out;
    flat_out.throttle = 1.0f;
    car.set_input(flat_out);
    int shifts = 0, gear = car.gear();
    for (int i = 0; i < 600; ++i) {
      run(GameTime::kFixedDelta);
      if (car.gear() != gear) ++shifts, gear = car.gear();
    }
    ASSERT_GE(shifts, 2) << "the drive went through some gears";
    const std::vector<LevelRecord> rec = levels_of("engine_sound");
    ASSERT_GT(rec.size(), 10u);
    int drops = 0;
    for (size_t i = 1; i < rec.size(); ++i) {
      const float step = rec[i].pitch - rec[i - 1].pitch;
      if (step < -0.08f) ++drops;  // a change of gear: a fall far larger than any frame's wobble
    }
    EXPECT_EQ(drops, shifts);
    const auto top = std::max_element(rec.begin(), rec.end(), [](auto& a, auto& b) { return a.pitch < b.pitch; });
    EXPECT_GT(top->pitch, 1.8f) << "high in the rev range before a change";
    EXPECT_GT(rec.back().volume, sound(car, "engine_sound").volume.get() * 0.9f) << "loud under throttle";
    car.object().set_active(false);
  }
}

TEST_F(CarSound, EngineIdlesParkedFollowsTheEffectsVolumeAndFallsSilentWhenStopped) {
  VehicleController& car = make_car();
  car.set_can_control(false);
  run(1.0f);
  AudioSource& eng_sound = sound(car, "engine_sound");
  EXPECT_TRUE(eng_sound.is_playing()) << "parked, the engine idles";
  const float idle = eng_sound.volume.get();
  EXPECT_GT(idle, 0.1f);
  CarAudio::effects_volume = [] { return 0.5f; };
  run(0.1f);
  EXPECT_NEAR(eng_sound.volume.get(), idle * 0.5f, 0.01f);
  eng.time().scale = 0.0f;
  run(0.1f);
  EXPECT_FALSE(eng_sound.is_playing()) << "paused with the game";
  eng.time().scale = 1.0f;
  run(0.1f);
  EXPECT_TRUE(eng_sound.is_playing());
  car.kill_engine();
  run(0.1f);
  EXPECT_FALSE(eng_sound.is_playing()) << "an engine that is off is silent";
}

TEST_F(CarSound, SkidIsSilentRollingStraightAndSquealsInAHandbrakeTurnAndUnderHardBraking) {
  VehicleController& car = make_car();
  run(1.0f);
  car.body()->set_velocity(car.object().forward() * (60.0f / 3.6f));
  AudioSource& skid = sound(car, "skid_sound");
  float straight = 0.0f;
  for (int i = 0; i < 50; ++i) {
    run(GameTime::kFixedDelta);
    straight = std::max(straight, skid.volume.get());
  }
  EXPECT_EQ(straight, 0.0f);
  EXPECT_EQ(plays_of("skid"), 0);
  DriveInput turn;
  turn.handbrake = true;
  turn.steer = 1.0f;
  car.set_input(turn);
  float loudest = 0.0f;
  for (int i = 0; i < 75; ++i) {
    run(GameTime::kFixedDelta);
    loudest = std::max(loudest, skid.volume.get());
  }
  EXPECT_GT(loudest, 0.2f);
  EXPECT_GE(plays_of("skid"), 1);
  car.set_input(DriveInput{});
  run(6.0f);
  EXPECT_EQ(skid.volume.get(), 0.0f) << "stopped, silent again";

  // Flat on the brake from speed: the tyres go past their grip and squeal too.
  car.body()->set_velocity(car.object().forward() * (90.0f / 3.6f));
  run(0.1f);
  DriveInput stop;
  stop.brake = 1.0f;
  car.set_input(stop);
  float braking = 0.0f;
  for (int i = 0; i < 50; ++i) {
    run(GameTime::kFixedDelta);
    braking = std::max(braking, skid.volume.get());
  }
  EXPECT_GT(braking, 0.0f);
}

// Into a wall at two speeds and through a trigger box: the wall thumps, louder and with a stronger
// shake and rumble the faster the car; the trigger gives nothing.
TEST_F(CarSound, CollisionThumpsShakesAndRumblesByImpactSpeedATriggerDoesNot) {
  GameObject& cam_rig = eng.create_object("Rcc_camera");
  auto& cam = cam_rig.add_component<FollowCamera>();
  struct Case {
    float x;
    float kmh;
    bool trigger;
  };
  const Case cases[] = {{-40.0f, 15.0f, false}, {0.0f, 50.0f, false}, {40.0f, 50.0f, true}};
  float last_thump = 0.0f, last_shake = 0.0f, last_rumble = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kmh);
    GameObject& wall = eng.create_object(c.trigger ? "Zone" : "Wall");
    wall.set_position(Vec3(c.x, 1.0f, -885.0f));
    wall.add_component<BoxCollider>(Vec3(6, 2, 1), Vec3(0.0f), c.trigger);
    VehicleController& car = make_car(CarPreset::Sedan, Vec3(c.x, 1.2f, -900.0f));
    cam.set_target(&car);
    run(1.0f);
    null->clear_plays();
    const int rumbles = device::rumble_count();
    car.body()->set_velocity(car.object().forward() * (c.kmh / 3.6f));
    car.max_speed_kmh = c.kmh;  // held there by the throttle until it meets the wall
    DriveInput on;
    on.throttle = 1.0f;
    car.set_input(on);
    float shake = 0.0f;
    for (int i = 0; i < 300; ++i) {
      run(GameTime::kFixedDelta);
      shake = std::max(shake, cam.shake_amount());
    }
    const CarAudio& a = *car.object().get_component<CarAudio>();
    if (c.trigger) {
      EXPECT_EQ(plays_of("thump"), 0);
      EXPECT_EQ(a.thumps(), 0);
      EXPECT_EQ(shake, 0.0f);
      EXPECT_EQ(device::rumble_count(), rumbles);
      EXPECT_GT(car.object().position().z, -880.0f) << "drove on through";
    } else {
      ASSERT_EQ(plays_of("thump"), 1);
      const auto it =
          std::find_if(null->plays().begin(), null->plays().end(), [](auto& p) { return p.clip == "thump"; });
      EXPECT_TRUE(it->one_shot);
      EXPECT_GT(it->volume, last_thump);
      EXPECT_GT(shake, last_shake);
      EXPECT_EQ(device::rumble_count(), rumbles + 1);
      EXPECT_GT(device::last_rumble_strength(), last_rumble);
      last_thump = it->volume;
      last_shake = shake;
      last_rumble = device::last_rumble_strength();
    }
    car.object().set_active(false);
  }
  run(1.0f);
  EXPECT_EQ(cam.shake_amount(), 0.0f) << "a shake dies away";
  EXPECT_EQ(cam.object().child(0)->local_position(), Vec3(0.0f)) << "and leaves the arm where it was";
}

// A traffic car on its path: a quieter engine of its own, loud near the player's car, gone far away.
TEST_F(CarSound, TrafficEngineIsQuieterAndFadesWithDistance) {
  VehicleController& player = make_car(CarPreset::Sedan, Vec3(0, 1.2f, 0));
  GameObject& traffic = eng.create_object("Traffic_Car");
  auto& a = traffic.add_component<CarAudio>();
  a.traffic = true;
  a.engine_clip = "engine_traffic";
  a.engine_level = 0.35f;
  AudioSource* src = nullptr;
  float last = 2.0f;
  for (float d : {4.0f, 20.0f, 45.0f, 90.0f}) {
    SCOPED_TRACE(d);
    traffic.set_position(Vec3(d, 0.0f, 0.0f));
    run(0.2f);
    src = traffic.find_child("engine_sound")->get_component<AudioSource>();
    EXPECT_LT(src->volume.get(), last);
    last = src->volume.get();
  }
  EXPECT_EQ(last, 0.0f) << "out of hearing";
  EXPECT_FALSE(src->is_playing());
  traffic.set_position(Vec3(3.0f, 0.0f, 0.0f));
  run(0.2f);
  EXPECT_TRUE(src->is_playing());
  player.set_input(DriveInput{1.0f, 0.0f, 0.0f, false});
  run(0.5f);
  EXPECT_LT(src->volume.get(), sound(player, "engine_sound").volume.get())
      << "quieter than the player's own under throttle";
  EXPECT_EQ(plays_of("engine_traffic"), 2);
}

}  // namespace
}  // namespace ks
