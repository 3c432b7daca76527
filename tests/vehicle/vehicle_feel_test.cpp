// How the car answers all-or-nothing input: keys steer through a ramp whose lock eases with speed,
// and a car let go of rolls out through rolling resistance and engine braking.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "vehicle/control_settings.h"
#include "vehicle/keyboard_drive_input.h"
#include "vehicle/steer_ramp.h"
#include "vehicle/vehicle_controller.h"

namespace ks {
namespace {

TEST(SteerRamp, WindsInOverTimeReturnsQuickerAndAsksLessLockAtSpeed) {
  struct Case {
    const char* what;
    float held_s;  // key held this long from straight
    float speed_kmh;
    float released_s;  // then let go this long
    float lo, hi;      // where the steering ends
  };
  const SteerRamp defaults;
  const float lock90 = defaults.high_speed_lock;
  const Case cases[] = {
      {"a tap is a nudge, not a jerk", 0.05f, 40.0f, 0.0f, 0.08f, 0.13f},
      {"a third of the way in after a third of the ramp", 0.4f / 3.0f, 0.0f, 0.0f, 0.3f, 0.36f},
      {"held, full lock when standing", 1.0f, 0.0f, 0.0f, 1.0f, 1.0f},
      {"held at speed, the eased lock", 1.0f, 90.0f, 0.0f, lock90 - 1e-4f, lock90 + 1e-4f},
      {"held at twice that, no less", 1.0f, 180.0f, 0.0f, lock90 - 1e-4f, lock90 + 1e-4f},
      {"let go, back to straight sooner than it wound in", 1.0f, 0.0f, 0.21f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SteerRamp r;
    for (float t = 0.0f; t < c.held_s - 1e-6f; t += 0.01f) r.update(1.0f, c.speed_kmh, 0.01f);
    for (float t = 0.0f; t < c.released_s - 1e-6f; t += 0.01f) r.update(0.0f, c.speed_kmh, 0.01f);
    EXPECT_GE(r.value(), c.lo);
    EXPECT_LE(r.value(), c.hi);
  }
}

TEST(SteerRamp, CounterSteerPassesStraightAndWindsTheOtherWay) {
  SteerRamp r;
  for (int i = 0; i < 100; ++i) r.update(1.0f, 0.0f, 0.01f);
  float last = r.value();
  bool crossed = false;
  for (int i = 0; i < 100; ++i) {
    const float v = r.update(-1.0f, 0.0f, 0.01f);
    EXPECT_LE(v, last) << "it only ever moves towards the new side";
    crossed = crossed || (last > 0.0f && v == 0.0f);
    last = v;
  }
  EXPECT_TRUE(crossed) << "straight ahead lies on the way";
  EXPECT_FLOAT_EQ(r.value(), -1.0f);
  EXPECT_FLOAT_EQ(r.update(-1.0f, 0.0f, 0.0f), -1.0f) << "no time, no movement";
}

class CarFeel : public ::testing::Test {
 protected:
  CarFeel() {
    log_set_stderr(false);
    GameObject& g = eng.create_object("Road");
    g.set_position(Vec3(0, -0.5f, 0));
    g.add_component<BoxCollider>(Vec3(400, 1, 1000));
    ControlSettings::input_source = ControlSettings::InputSource::Keyboard;
  }
  ~CarFeel() override { log_reset(); }

  VehicleController& make_car(float x, CarPreset p = CarPreset::Sedan) {
    GameObject& o = eng.create_object("Car");
    o.set_tag("Player");
    o.set_position(Vec3(x, 1.2f, -400.0f));
    return o.add_component<VehicleController>(car_preset(p));
  }
  void frames(float seconds, std::initializer_list<Key> keys = {}) {
    const int n = int(std::lround(seconds / GameTime::kFixedDelta));
    for (int i = 0; i < n; ++i) {
      eng.input().begin_frame();
      for (Key k : {Key::Left, Key::Right, Key::Up, Key::Down}) eng.input().set_key(k, false);
      for (Key k : keys) eng.input().set_key(k, true);
      eng.frame(GameTime::kFixedDelta);
    }
  }
  static void launch(VehicleController& car, float kmh) {
    car.body()->set_velocity(car.object().forward() * (kmh / 3.6f));
  }

  Engine eng;
  PhysicsWorld world;
};

// Released at parking speed in gear the car stops within a few metres; the engine is what does most
// of it (in neutral it rolls on), and the brakes still stop it shorter than coasting does.
TEST_F(CarFeel, ReleasedAtParkingSpeedEveryPresetStopsWithinAFewMetres) {
  for (int p = 0; p < 7; ++p) {
    SCOPED_TRACE(std::string(car_preset(CarPreset(p)).name));
    VehicleController& in_gear = make_car(-120.0f + 40.0f * float(p), CarPreset(p));
    VehicleController& neutral = make_car(-105.0f + 40.0f * float(p), CarPreset(p));
    VehicleController& braked = make_car(-90.0f + 40.0f * float(p), CarPreset(p));
    neutral.neutral_gear = true;
    frames(1.0f);
    VehicleController* cars[] = {&in_gear, &neutral, &braked};
    float z0[3];
    for (int i = 0; i < 3; ++i) {
      launch(*cars[i], 15.0f);
      z0[i] = cars[i]->object().position().z;
    }
    DriveInput brake;
    brake.brake = 1.0f;
    braked.set_input(brake);
    frames(1.0f);
    braked.set_input(DriveInput{});  // only long enough to stop, not to reverse
    frames(7.0f);
    const float gear_m = in_gear.object().position().z - z0[0];
    const float neutral_m = neutral.object().position().z - z0[1];
    const float brake_m = braked.object().position().z - z0[2];
    EXPECT_LT(in_gear.speed_kmh(), 0.5f);
    EXPECT_GT(gear_m, 1.5f) << "it rolls a little, it does not stop dead";
    EXPECT_LT(gear_m, 7.0f);
    EXPECT_GT(neutral_m, gear_m * 1.8f) << "engine braking is most of the slowing";
    EXPECT_LT(brake_m, gear_m * 0.8f) << "braking stays stronger";
    for (VehicleController* c : cars) c->object().set_active(false);
  }
}

TEST_F(CarFeel, AtSpeedInTopGearTheCarStillRollsFar) {
  VehicleController& car = make_car(0.0f);
  frames(1.0f);
  car.shift_to(4);
  launch(car, 100.0f);
  frames(1.0f);
  EXPECT_GT(car.speed_kmh(), 90.0f) << "lifting off on the open road is not braking";
}

// A two-frame tap of a steering key at 40 km/h is a nudge: over the next 60 m it moves the car less
// than half as far sideways as the same tap passed straight to the wheels. Held, the lock at
// speed is less than at a crawl, and let go the wheel comes back.
TEST_F(CarFeel, KeyTapAtSpeedIsANudgeAndHeldLockEasesWithSpeed) {
  VehicleController& keyed = make_car(0.0f);
  VehicleController& raw = make_car(20.0f);
  auto& keys = eng.create_object("Keys").add_component<KeyboardDriveInput>();
  keys.target = &keyed;
  frames(1.0f);
  DriveInput flat_out;
  flat_out.throttle = 1.0f;
  for (VehicleController* c : {&keyed, &raw}) {
    c->max_speed_kmh = 41.0f;  // the throttle held, the limiter keeps it near 40 km/h
    launch(*c, 40.0f);
  }
  raw.set_input(flat_out);
  frames(0.5f, {Key::Up});
  const float z0 = keyed.object().position().z;
  DriveInput tap = flat_out;
  tap.steer = 1.0f;
  raw.set_input(tap);
  frames(0.04f, {Key::Up, Key::Right});
  raw.set_input(flat_out);
  while (keyed.object().position().z < z0 + 60.0f && eng.time().time < 30.0) frames(GameTime::kFixedDelta, {Key::Up});
  const float keyed_dx = keyed.object().position().x - 0.0f;
  const float raw_dx = raw.object().position().x - 20.0f;
  EXPECT_GT(raw_dx, 0.3f) << "the raw tap is the twitch the ramp is there for";
  EXPECT_GT(keyed_dx, 0.0f) << "the tap still steers";
  EXPECT_LT(keyed_dx, raw_dx * 0.5f);
  EXPECT_LT(keyed_dx, 0.5f);

  frames(0.6f, {Key::Up, Key::Right});
  const float lock_slow = keys.ramp.lock_at(0.0f);
  const float lock_40 = keyed.input().steer;
  EXPECT_NEAR(lock_40, keys.ramp.lock_at(keyed.speed_kmh()), 0.03f);
  EXPECT_LT(lock_40, lock_slow - 0.2f);
  frames(0.3f, {Key::Up});
  EXPECT_EQ(keyed.input().steer, 0.0f) << "let go, the wheel comes back";
}

// The D-pad's left and right are the gear and boost buttons, so a controller steers with its stick.
TEST_F(CarFeel, TheStickSteersAsItStandsAndTheKeysRampIn) {
  VehicleController& car = make_car(0.0f);
  auto& keys = eng.create_object("Keys").add_component<KeyboardDriveInput>();
  keys.target = &car;
  eng.input().set_pad_connected(true);
  eng.input().set_pad_axis(PadAxis::LeftX, -0.6f);
  frames(GameTime::kFixedDelta);
  EXPECT_FLOAT_EQ(car.input().steer, -0.6f);
  eng.input().set_pad_axis(PadAxis::LeftX, 0.0f);
  frames(0.1f, {Key::Left});
  EXPECT_LT(car.input().steer, -0.1f);
  EXPECT_GT(car.input().steer, -0.5f) << "ramping in, not at full lock at once";
}

}  // namespace
}  // namespace ks
