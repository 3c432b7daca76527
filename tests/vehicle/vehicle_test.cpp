#include <gtest/gtest.h>

#include "engine/key_bindings.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "vehicle/control_settings.h"
#include "vehicle/follow_camera.h"
#include "vehicle/keyboard_drive_input.h"
#include "vehicle/pedal_button.h"
#include "vehicle/vehicle_controller.h"

namespace ks {
namespace {

// Gives each test a fresh engine and physics world with a road whose top is at y = 0. The road
// spans 400 m in x and 1000 m in z, centred on the origin, so cars can stand side by side and have
// 500 m ahead of them.
class VehicleTest : public ::testing::Test {
 protected:
  VehicleTest() {
    log_set_stderr(false);
    GameObject& g = eng.create_object("Road");
    g.set_position(Vec3(0, -0.5f, 0));
    g.set_tag("road");
    g.add_component<BoxCollider>(Vec3(400, 1, 1000));
  }
  ~VehicleTest() override { log_reset(); }

  // Adds a car above the road; it still has to drop and settle. The returned reference belongs to
  // the engine's object, so tests do not delete it.
  VehicleController& make_car(Vec3 at = Vec3(0, 1.0f, 0), const CarSetup& setup = car_preset(CarPreset::Sedan)) {
    GameObject& o = eng.create_object("Car");
    o.set_tag("Player");
    o.set_position(at);
    return o.add_component<VehicleController>(setup);
  }
  void run(float seconds) {
    // Rounds to the nearest frame, because a quotient just under a whole number would lose a step
    // if it were cut off. At 0.02 s a frame, run(1.0f) is 50 frames.
    const int frames = int(std::lround(seconds / GameTime::kFixedDelta));
    for (int i = 0; i < frames; ++i) eng.frame(GameTime::kFixedDelta);
  }
  // Puts the car down and lets the suspension settle.
  void settle() { run(1.0f); }

  // The engine is declared before the physics world, so it is built first and destroyed last.
  Engine eng;
  PhysicsWorld world;
};

// An input with the throttle set and the other fields at their defaults.
DriveInput throttle(float t = 1.0f) {
  DriveInput d;
  d.throttle = t;
  return d;
}

TEST_F(VehicleTest, ThrottleAcceleratesAndSpeedIsReportedInKmh) {
  VehicleController& car = make_car();
  settle();
  EXPECT_EQ(car.wheels_in_contact(), 4);
  EXPECT_LT(car.speed_kmh(), 0.5f);
  const float z0 = car.object().position().z;
  car.set_input(throttle());
  run(4.0f);
  EXPECT_GT(car.speed_kmh(), 35.0f);
  // The reported figure is the body's speed in m/s times 3.6, so 10 m/s reads as 36 km/h.
  EXPECT_NEAR(car.speed_kmh(), glm::length(car.body()->velocity()) * 3.6f, 1e-3f);
  EXPECT_GT(car.forward_speed_kmh(), 35.0f);
  EXPECT_GT(car.object().position().z - z0, 15.0f) << "it drives along its own +Z";
  // Gears count from 0 for first, with -1 for reverse, so anything above 0 is an upshift.
  EXPECT_GT(car.gear(), 0) << "the automatic box shifted up";
  EXPECT_NEAR(car.object().position().x, 0.0f, 0.2f) << "straight on with the wheel straight";
}

// A velocity or a turn that is not a number (a call with NaN upstream) reads as standing still, not
// as a NaN that the readouts would turn into an undefined whole number.
TEST_F(VehicleTest, ASpeedThatIsNotANumberReadsAsStanding) {
  VehicleController& car = make_car();
  settle();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  car.body()->set_velocity(Vec3(nan, 0.0f, 3.0f));
  EXPECT_EQ(car.speed_kmh(), 0.0f);
  EXPECT_EQ(car.forward_speed_kmh(), 0.0f);
}

TEST_F(VehicleTest, EveryPresetStandsOnFourWheelsAndDrives) {
  float x = -90;
  std::vector<VehicleController*> cars;
  // Walks the presets by enum value, 0 to 6, placing the cars 30 m apart from x = -90 to x = 90,
  // all on the same road.
  for (int p = 0; p < 7; ++p) {
    cars.push_back(&make_car(Vec3(x, 1.5f, 0), car_preset(CarPreset(p))));
    x += 30;
  }
  settle();
  for (VehicleController* c : cars) {
    SCOPED_TRACE(std::string(c->setup().name));
    EXPECT_EQ(c->wheels_in_contact(), 4);
    // The dot product with world up is the cosine of the lean: 0.99 allows about 8 degrees.
    EXPECT_GT(glm::dot(c->object().up(), Vec3(0, 1, 0)), 0.99f);
    c->set_input(throttle());
  }
  run(5.0f);
  for (VehicleController* c : cars) {
    SCOPED_TRACE(std::string(c->setup().name));
    EXPECT_GT(c->speed_kmh(), 30.0f);
    EXPECT_EQ(c->wheels_in_contact(), 4);
  }
  // The cars were added in preset order, so these indices are preset values; reordering the enum
  // changes which cars are compared.
  EXPECT_GT(cars[3]->speed_kmh(), cars[6]->speed_kmh()) << "the sports car outruns the ambulance";
}

TEST_F(VehicleTest, WithoutPlayerControlInputDoesNothing) {
  VehicleController& car = make_car();
  settle();
  car.set_can_control(false);
  const Vec3 p0 = car.object().position();
  // The throttle is set while control is off and must have no effect yet.
  car.set_input(throttle());
  run(3.0f);
  EXPECT_LT(car.speed_kmh(), 0.5f);
  EXPECT_LT(glm::length(car.object().position() - p0), 0.05f);

  // Given control again it drives; taken away while moving, it rolls out to a stop.
  car.set_can_control(true);
  // No new set_input is needed: the throttle given earlier was kept and takes effect once control
  // returns.
  run(3.0f);
  EXPECT_GT(car.speed_kmh(), 20.0f);
  car.set_can_control(false);
  run(1.0f);
  const float rolling = car.speed_kmh();
  EXPECT_GT(rolling, 10.0f) << "it rolls, it does not brake";
  // Nothing brakes the car, so coasting to a stop takes far longer than the braking tests do.
  run(40.0f);
  EXPECT_LT(car.speed_kmh(), 0.5f);
}

TEST_F(VehicleTest, TopSpeedCapsTheCar) {
  const float caps[] = {30.0f, 60.0f};
  float x = -20;
  std::vector<VehicleController*> cars;
  for (float cap : caps) {
    VehicleController& c = make_car(Vec3(x, 1, 0));
    c.max_speed_kmh = cap;
    cars.push_back(&c);
    x += 40;
  }
  settle();
  for (auto* c : cars) c->set_input(throttle());
  float peak[2] = {0, 0};
  // 750 frames are 15 s. The peak is taken on each frame because a speed read only at the end
  // would hide a brief overshoot.
  for (int i = 0; i < 750; ++i) {
    eng.frame(GameTime::kFixedDelta);
    for (int k = 0; k < 2; ++k) peak[k] = std::max(peak[k], cars[size_t(k)]->speed_kmh());
  }
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(caps[k]);
    EXPECT_LE(peak[k], caps[k] + 0.5f);
    // The lower bound shows that the cap is what limits the car: the first must end above 26.5
    // km/h and the second above 56.5.
    EXPECT_GT(cars[size_t(k)]->speed_kmh(), caps[k] - 3.5f);
  }
  // Raising the cap (a boost) lets it go on.
  cars[0]->max_speed_kmh = 150.0f;
  // The throttle is still held from before, so raising the cap alone must be enough to speed the
  // car up.
  run(3.0f);
  EXPECT_GT(cars[0]->speed_kmh(), 45.0f);
}

TEST_F(VehicleTest, EngineStopBrakesToAStandstill) {
  VehicleController& car = make_car();
  settle();
  car.set_input(throttle());
  run(4.0f);
  ASSERT_GT(car.speed_kmh(), 35.0f);
  car.kill_engine();
  run(0.1f);
  // The brake input is zero here, so the braking comes from the stopped engine.
  EXPECT_TRUE(car.braking());
  run(4.0f);
  EXPECT_LT(car.speed_kmh(), 0.5f);
  const Vec3 p = car.object().position();
  run(2.0f);
  EXPECT_LT(glm::length(car.object().position() - p), 0.02f) << "throttle held, the engine is off";
  // The throttle was never released, so the car pulls away as soon as the engine runs again.
  car.start_engine();
  run(2.0f);
  EXPECT_GT(car.speed_kmh(), 10.0f);
}

TEST_F(VehicleTest, ReverseWorks) {
  // Two ways into reverse that must end alike. In semi-automatic mode the shift picks the
  // direction and the throttle drives; in automatic mode, holding the brake at a standstill
  // engages reverse and drives backwards.
  struct Case {
    const char* name;
    std::function<void(VehicleController&)> engage;
  };
  const Case cases[] = {
      {"reverse gear, semi-automatic, throttle",
       [](VehicleController& c) {
         c.shift_to(-1);
         c.semi_automatic = true;
         c.set_input(throttle());
       }},
      {"automatic box, brake held at a standstill",
       [](VehicleController& c) {
         DriveInput d;
         d.brake = 1.0f;
         c.set_input(d);
       }},
  };
  float x = -20;
  std::vector<VehicleController*> cars;
  for (size_t i = 0; i < 2; ++i) {
    cars.push_back(&make_car(Vec3(x, 1, 0)));
    x += 40;
  }
  settle();
  // Engaged after settling, because the automatic case depends on the car standing still.
  for (size_t i = 0; i < 2; ++i) cases[i].engage(*cars[i]);
  run(6.0f);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].name);
    VehicleController& c = *cars[i];
    EXPECT_EQ(c.gear(), -1);
    // Forward speed is signed, so reversing reads as negative. The next check bounds it from the
    // other side: with a reverse limit of R, the reading must stay above -R - 0.5.
    EXPECT_LT(c.forward_speed_kmh(), -15.0f);
    EXPECT_GT(c.forward_speed_kmh(), -c.setup().reverse_max_kmh - 0.5f) << "reverse has its own top speed";
    EXPECT_LT(c.object().position().z, -10.0f);
  }
  // Back to first: the semi-automatic car goes forward once shifted.
  cars[0]->shift_to(0);
  // The car is still rolling backwards when it is shifted, so this time covers both stopping and
  // pulling away.
  run(6.0f);
  EXPECT_GT(cars[0]->forward_speed_kmh(), 10.0f);
}

TEST_F(VehicleTest, CarPartsComingAndGoingWhileDrivingAreSafe) {
  VehicleController& car = make_car();
  settle();
  car.set_input(throttle());
  run(2.0f);

  // Hidden and shown again: the vehicle leaves the world with the body and comes back with it.
  car.object().set_active(false);
  run(0.5f);
  EXPECT_EQ(car.wheels_in_contact(), 0);
  car.object().set_active(true);
  run(0.5f);
  EXPECT_EQ(car.wheels_in_contact(), 4);

  // Controller disabled: the car stays on its wheels and rolls on without drive.
  car.set_enabled(false);
  const float v = car.speed_kmh();
  run(1.0f);
  EXPECT_GT(car.speed_kmh(), 5.0f);
  EXPECT_LT(car.speed_kmh(), v);
  EXPECT_EQ(VehicleController::active_player(), nullptr);
  car.set_enabled(true);

  // The body destroyed on its own: the vehicle goes with it, nothing dangles.
  Rigidbody* first = car.body();
  eng.destroy_component(*first);
  EXPECT_EQ(car.body(), car.object().get_component<Rigidbody>()) << "a body on its way out is not the car's";
  run(0.5f);
  EXPECT_EQ(car.body(), nullptr);
  EXPECT_EQ(car.speed_kmh(), 0.0f);
  EXPECT_EQ(car.wheels_in_contact(), 0);
  Rigidbody& second = car.object().add_component<Rigidbody>();
  second.set_mass(car.setup().mass);
  EXPECT_EQ(car.body(), &second);
  run(1.0f);
  EXPECT_EQ(car.wheels_in_contact(), 4) << "a new body is driven again";
}

TEST_F(VehicleTest, SteeringRightTurnsTowardsPlusX) {
  VehicleController& car = make_car();
  settle();
  DriveInput d = throttle(0.6f);
  d.steer = 1.0f;
  car.set_input(d);
  run(1.5f);
  const Vec3 f = car.object().forward();
  // The arguments are x then z, so heading is 0 along +Z and grows towards +X: a forward of (0.5,
  // 0, 0.87) gives about 30 degrees.
  const float heading = glm::degrees(std::atan2(f.x, f.z));
  EXPECT_GT(heading, 20.0f);
  EXPECT_LT(heading, 90.0f);
  EXPECT_GT(car.object().position().x, 0.5f);
  EXPECT_EQ(car.wheels_in_contact(), 4);
}

TEST_F(VehicleTest, CrossingThinTriggerBoxesKeepsFourWheelsDownAndTheSpeed) {
  // Stop lines and zone markers lying on the road: trigger boxes 5 cm high, and two flat solid
  // markers on the ignore-raycast layer. The body rides above all of them.
  for (int i = 0; i < 12; ++i) {
    // The twelve trigger lines stand 3 m apart from z = 30 to z = 63. Each is centred at half its
    // height, so it rests on the road surface.
    GameObject& line = eng.create_object("StopLine");
    line.set_tag("stop");
    line.set_position(Vec3(0, 0.025f, 30.0f + 3.0f * float(i)));
    line.add_component<BoxCollider>(Vec3(8, 0.05f, 1.0f), Vec3(0), true);
  }
  for (int i = 0; i < 2; ++i) {
    GameObject& mark = eng.create_object("Marker");
    // These two markers, at z = 75 and 79, are solid. The layer is what must keep the wheels from
    // treating them as ground.
    mark.set_layer(kIgnoreRaycastLayer);
    mark.set_position(Vec3(0, 0.02f, 75.0f + 4.0f * float(i)));
    mark.add_component<BoxCollider>(Vec3(8, 0.04f, 1.0f));
  }
  VehicleController& car = make_car();
  car.max_speed_kmh = 50.0f;
  settle();
  car.set_input(throttle());
  while (car.object().position().z < 25.0f) eng.frame(GameTime::kFixedDelta);
  // Speed and ride height are sampled past z = 25, before the first line, as the baseline for the
  // crossing.
  const float before = car.speed_kmh();
  const float ride_height = car.object().position().y;
  int fewer_wheels = 0;
  float lowest = 1e9f, highest_ride = 0.0f;
  while (car.object().position().z < 90.0f) {
    eng.frame(GameTime::kFixedDelta);
    if (car.wheels_in_contact() != 4) ++fewer_wheels;
    lowest = std::min(lowest, car.speed_kmh());
    highest_ride = std::max(highest_ride, std::fabs(car.object().position().y - ride_height));
  }
  EXPECT_EQ(fewer_wheels, 0);
  // The car may still be gaining speed at the sample point. From 45 km/h the floor is 44.5; near
  // the cap of 50 it is 48.5, which leaves room for the limiter's own ripple.
  EXPECT_GE(lowest, std::min(before, 49.0f) - 0.5f);
  // The limit of 1 cm is well below the 4 cm markers and 5 cm lines, so a wheel climbing onto one
  // would show.
  EXPECT_LT(highest_ride, 0.01f) << "the wheels stay on the road, not on the lines";
}

TEST_F(VehicleTest, IndicatorsBlinkAtOneAndAHalfHertz) {
  VehicleController& car = make_car();
  GameObject& l = eng.create_object("LampL");
  GameObject& r = eng.create_object("LampR");
  l.set_active(false);
  r.set_active(false);
  car.indicator_left_lamps = {l.handle()};
  car.indicator_right_lamps = {r.handle()};
  struct Case {
    Indicator ind;
    int left_flashes, right_flashes;
  };
  const Case cases[] = {
      {Indicator::Left, 3, 0}, {Indicator::Right, 0, 3}, {Indicator::All, 3, 3}, {Indicator::Off, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.ind));
    car.indicator = c.ind;
    int lf = 0, rf = 0;
    bool lw = false, rw = false;
    for (int i = 0; i < 100; ++i) {  // 2 s
      eng.frame(GameTime::kFixedDelta);
      if (l.active_self() && !lw) ++lf;
      if (r.active_self() && !rw) ++rf;
      lw = l.active_self();
      rw = r.active_self();
    }
    EXPECT_EQ(lf, c.left_flashes);
    EXPECT_EQ(rf, c.right_flashes);
    car.indicator = Indicator::Off;
    eng.frame(GameTime::kFixedDelta);
    EXPECT_FALSE(l.active_self());
    EXPECT_FALSE(r.active_self());
  }
}

TEST_F(VehicleTest, BrakeLampsFollowBraking) {
  VehicleController& car = make_car();
  GameObject& lamp = eng.create_object("Brake");
  // The lamp starts hidden, so being lit later can only come from the controller.
  lamp.set_active(false);
  car.brake_lamps = {lamp.handle()};
  settle();
  car.set_input(throttle());
  run(2.0f);
  EXPECT_FALSE(lamp.active_self());
  DriveInput d;
  d.brake = 1.0f;
  car.set_input(d);
  run(0.2f);
  EXPECT_TRUE(lamp.active_self());
  car.set_input(DriveInput{});
  run(0.2f);
  EXPECT_FALSE(lamp.active_self());
}

TEST_F(VehicleTest, ActivePlayerIsTheCarMostRecentlyGivenControl) {
  VehicleController& a = make_car(Vec3(-10, 1, 0));
  EXPECT_EQ(VehicleController::active_player(), &a) << "the only car";
  a.set_can_control(false);
  // A lone car is the player's even without control. Once a second car exists, as below, one of
  // them must have control, or the result is null.
  EXPECT_EQ(VehicleController::active_player(), &a) << "the only car, even without control";
  VehicleController& b = make_car(Vec3(10, 1, 0));
  b.set_can_control(false);
  EXPECT_EQ(VehicleController::active_player(), nullptr);
  a.set_can_control(true);
  b.set_can_control(true);
  EXPECT_EQ(VehicleController::active_player(), &b);
  b.set_enabled(false);
  // Disabling the latest car falls back to the one given control before it.
  EXPECT_EQ(VehicleController::active_player(), &a);
  b.set_enabled(true);
  // Car a already has control, yet the repeated call must make it the most recent again.
  a.set_can_control(true);
  EXPECT_EQ(VehicleController::active_player(), &a);
}

TEST_F(VehicleTest, PressedPedalDrivesThePlayerCar) {
  VehicleController& car = make_car();
  GameObject& ui = eng.create_object("RaceBtn");
  auto& pedal = ui.add_component<PedalButton>(PedalButton::Pedal::Throttle);
  settle();
  // No set_input call is made in this test: the pedal alone has to reach the car.
  pedal.pressed = true;
  EXPECT_FLOAT_EQ(pedal.value(), 1.0f);
  run(3.0f);
  EXPECT_GT(car.speed_kmh(), 20.0f);
  ui.set_active(false);  // a hidden pedal does not drive
  run(0.5f);
  // Letting go of the pedal must leave the car coasting in a forward gear, not slip it into
  // reverse.
  EXPECT_EQ(car.gear() >= 0, true);
  const float v = car.speed_kmh();
  run(2.0f);
  EXPECT_LT(car.speed_kmh(), v);
}

TEST_F(VehicleTest, VisualWheelsFollowTheSimulatedOnes) {
  VehicleController& car = make_car();
  settle();
  ASSERT_TRUE(car.wheels[0].is_valid());
  for (auto h : car.wheels) {
    GameObject* w = h.get();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parent(), &car.object());
    EXPECT_NEAR(w->position().y, car.setup().wheel_radius, 0.03f) << "wheel centres sit a radius above the road";
  }
  // A negative product means that children 0 and 2 lie at opposite ends of the car, for example
  // 1.3 x -1.3.
  EXPECT_LT(car.object().child(0)->local_position().z * car.object().child(2)->local_position().z, 0.0f);
}

TEST_F(VehicleTest, DumpReportsPositionSpeedGearIndicator) {
  VehicleController& car = make_car();
  settle();
  car.indicator = Indicator::Right;
  nlohmann::json j;
  car.dump(j);
  ASSERT_TRUE(j.contains("position"));
  EXPECT_EQ(j["position"].size(), 3u);
  EXPECT_NEAR(j["speed_kmh"].get<float>(), 0.0f, 0.5f);
  // Gear 0 is first, which a standing car already has selected.
  EXPECT_EQ(j["gear"].get<int>(), 0);
  // The dump writes the indicator as its enum number, so Right has to keep the value 1 for
  // anything that reads the dump.
  EXPECT_EQ(j["indicator"].get<int>(), 1);
}

TEST_F(VehicleTest, KeyboardAndControllerMapToDriveInput) {
  struct Case {
    std::vector<Key> keys;
    float throttle, brake, steer;
    bool handbrake;
  };
  const Case cases[] = {
      {{Key::Up}, 1, 0, 0, false},
      {{Key::W}, 1, 0, 0, false},
      {{Key::Down}, 0, 1, 0, false},
      {{Key::S}, 0, 1, 0, false},
      {{Key::Left}, 0, 0, -1, false},
      {{Key::A}, 0, 0, -1, false},
      {{Key::Right}, 0, 0, 1, false},
      {{Key::D}, 0, 0, 1, false},
      {{Key::Space}, 0, 0, 0, true},
      {{Key::A, Key::D}, 0, 0, 0, false},
      {{Key::W, Key::Right, Key::Space}, 1, 0, 1, true},
  };
  for (const Case& c : cases) {
    Input in;
    for (Key k : c.keys) in.set_key(k, true);
    const DriveInput d = read_drive_input(in);
    EXPECT_EQ(d.throttle, c.throttle);
    EXPECT_EQ(d.brake, c.brake);
    EXPECT_EQ(d.steer, c.steer);
    EXPECT_EQ(d.handbrake, c.handbrake);
  }
  Input pad;
  pad.set_pad_connected(true);
  pad.set_pad_axis(PadAxis::TriggerRight, 0.7f);
  pad.set_pad_axis(PadAxis::LeftX, -0.5f);
  const DriveInput d = read_drive_input(pad);
  EXPECT_FLOAT_EQ(d.throttle, 0.7f);
  EXPECT_FLOAT_EQ(d.steer, -0.5f);
}

TEST_F(VehicleTest, QAndEToggleTheIndicatorsOfThePlayerCar) {
  ControlSettings::input_source = ControlSettings::InputSource::Keyboard;
  VehicleController& car = make_car();
  eng.create_object("Driver").add_component<KeyboardDriveInput>();
  // A press takes two frames, down and then up. Without the release, the second E below would be a
  // held key and not a new press.
  auto press = [&](Key k) {
    eng.input().begin_frame();
    eng.input().set_key(k, true);
    eng.frame(GameTime::kFixedDelta);
    eng.input().begin_frame();
    eng.input().set_key(k, false);
    eng.frame(GameTime::kFixedDelta);
  };
  press(Key::Q);
  EXPECT_EQ(car.indicator, Indicator::Left);
  // E while the left side blinks switches straight to the right; pressing E again turns the
  // indicator off.
  press(Key::E);
  EXPECT_EQ(car.indicator, Indicator::Right);
  press(Key::E);
  EXPECT_EQ(car.indicator, Indicator::Off);
}

TEST_F(VehicleTest, XAndTheControllerSwitchTheHazardLightsAndARebindingDrives) {
  ControlSettings::input_source = ControlSettings::InputSource::Keyboard;
  KeyBindings::reset();
  VehicleController& car = make_car();
  eng.create_object("Driver").add_component<KeyboardDriveInput>();
  auto step = [&](auto feed) {
    eng.input().begin_frame();
    feed(eng.input());
    eng.frame(GameTime::kFixedDelta);
  };
  step([](Input& in) { in.set_key(Key::X, true); });
  EXPECT_EQ(car.indicator, Indicator::All);
  step([](Input& in) { in.set_key(Key::X, false); });
  step([](Input& in) { in.set_pad_button(PadButton::Back, true); });
  EXPECT_EQ(car.indicator, Indicator::Off) << "the controller's Back switches them off again";
  step([](Input& in) { in.set_pad_button(PadButton::LeftShoulder, true); });
  EXPECT_EQ(car.indicator, Indicator::Left);

  KeyBindings::set_key(Action::Accelerate, Key::I);
  step([](Input& in) { in.set_key(Key::I, true); });
  EXPECT_EQ(car.input().throttle, 1.0f) << "the key the player chose";
  step([](Input& in) {
    in.set_key(Key::I, false);
    in.set_key(Key::Up, true);
  });
  EXPECT_EQ(car.input().throttle, 0.0f) << "Up went to where I was: nowhere";
  EXPECT_EQ(car.input().brake, 0.0f);
  KeyBindings::reset();
}

// A scripted drive through trigger volumes and loose crates ends at the same place to the bit, run
// after run: contact order and everything else the step does is repeatable.
TEST(VehicleDeterminism, ScriptedDriveRepeatsToTheBit) {
  log_set_stderr(false);
  // Each call builds its own engine, world, crates and car, so the second drive inherits no state
  // from the first.
  auto drive = [] {
    Engine eng;
    PhysicsWorld world;
    GameObject& road = eng.create_object("Road");
    road.set_position(Vec3(0, -0.5f, 0));
    road.add_component<BoxCollider>(Vec3(400, 1, 1000));
    int hits = 0;
    // Sits on the car and counts trigger entries and collision starts together. It writes through
    // a pointer, so the total can be read after the loop.
    struct Counter : Component {
      int* n;
      explicit Counter(int* c) : n(c) {}
      void on_trigger_enter(Collider&) override { ++*n; }
      void on_collision_enter(const Collision&) override { ++*n; }
    };
    for (int i = 0; i < 10; ++i) {
      GameObject& z = eng.create_object("Zone");
      // Zones run from z = 8 to z = 62 and crates from z = 12 to z = 66, both 6 m apart. The
      // crates also shift sideways from x = -1 to x = 1.7, so the car does not meet them squarely.
      z.set_position(Vec3(0, 1, 8.0f + 6.0f * float(i)));
      z.add_component<BoxCollider>(Vec3(10, 2, 1), Vec3(0), true);
      GameObject& crate = eng.create_object("Crate");
      crate.set_position(Vec3(-1.0f + 0.3f * float(i), 0.5f, 12.0f + 6.0f * float(i)));
      crate.add_component<BoxCollider>(Vec3(1));
      crate.add_component<Rigidbody>().set_mass(15.0f);
    }
    GameObject& c = eng.create_object("Car");
    c.set_position(Vec3(0, 0.6f, 0));
    auto& car = c.add_component<VehicleController>(car_preset(CarPreset::Hatchback));
    c.add_component<Counter>(&hits);
    for (int i = 0; i < 400; ++i) {
      DriveInput d;
      // Six seconds of full throttle, then two of half brake, with a slight weave in the steering
      // throughout. The input depends on the frame number alone, so both drives get the same
      // values.
      d.throttle = i < 300 ? 1.0f : 0.0f;
      d.brake = i >= 300 ? 0.5f : 0.0f;
      d.steer = std::sin(float(i) * 0.05f) * 0.1f;
      car.set_input(d);
      eng.frame(GameTime::kFixedDelta);
    }
    // The pair holds copies, which is needed because the engine and its objects end with this
    // call.
    return std::make_pair(c.position(), hits);
  };
  const auto a = drive();
  const auto b = drive();
  // Ten zones entered once each give only 10, so a higher count needs further contacts.
  EXPECT_GT(a.second, 10) << "the drive met volumes and crates";
  EXPECT_EQ(a.second, b.second);
  // Exact equality is intended; a tolerance would let small drift between the runs pass.
  EXPECT_EQ(a.first.x, b.first.x);
  EXPECT_EQ(a.first.y, b.first.y);
  EXPECT_EQ(a.first.z, b.first.z);
  log_reset();
}

// ---------------------------------------------------------------------------------------------
// FollowCamera
// ---------------------------------------------------------------------------------------------

TEST_F(VehicleTest, BoostViewEasesTheCameraBackByTheFrameTime) {
  GameObject& pivot = eng.create_object("Rcc_camera");
  auto& cam = pivot.add_component<FollowCamera>();
  GameObject* view = cam.camera_object();
  ASSERT_NE(view, nullptr);
  cam.boost_view = true;
  // Each frame: offset += (goal - offset) * clamp(dt, 0, 1).
  const float dts[] = {0.1f, 0.1f, 0.25f};
  // Traced through the three frames towards -4: 0 becomes -0.4, then -0.76, and with the longer
  // step -1.57. Each frame covers a share of what is left, so the move slows as it nears the goal.
  float expect = 0.0f;
  for (float dt : dts) {
    eng.frame(dt);
    expect += (-4.0f - expect) * dt;
    EXPECT_NEAR(view->local_position().z, expect, 1e-5f);
  }
  cam.boost_view = false;
  eng.frame(0.1f);
  // With the goal back at 0, a tenth of the offset goes: -1.57 becomes about -1.41.
  expect += (0.0f - expect) * 0.1f;
  EXPECT_NEAR(view->local_position().z, expect, 1e-5f);
  eng.frame(2.0f);  // a long frame: factor clamped to 1 (the engine also caps a frame at 1/3 s)
  // Uses the delta that the engine really applied. With 2 s cut to 1/3 s, two thirds of the offset
  // remains, about -0.94.
  EXPECT_NEAR(view->local_position().z, expect * (1.0f - eng.time().delta), 1e-5f);
}

TEST_F(VehicleTest, FollowCameraTrailsTheCarAndGlidesToNewSettings) {
  VehicleController& car = make_car();
  GameObject& pivot = eng.create_object("Rcc_camera");
  auto& cam = pivot.add_component<FollowCamera>();
  cam.set_target(&car);
  cam.distance = 10.0f;
  cam.height = 5.0f;
  settle();
  // The car faces +Z, so a camera 10 m behind it sits at a z offset of -10.
  const Vec3 rel = pivot.position() - car.object().position();
  EXPECT_NEAR(rel.z, -10.0f, 0.3f);
  EXPECT_NEAR(rel.y, 5.0f, 0.3f);
  EXPECT_GT(glm::dot(pivot.forward(), glm::normalize(-rel)), 0.99f) << "looks at the car";
  cam.distance = 15.0f;
  cam.height = 3.0f;
  eng.frame(GameTime::kFixedDelta);
  // One frame after the distance goes from 10 to 15, the camera may have covered less than 1 m of
  // the 5 m change.
  EXPECT_LT(cam.current_distance(), 11.0f) << "not a jump";
  run(5.0f);
  EXPECT_NEAR(cam.current_distance(), 15.0f, 0.05f);
  EXPECT_NEAR(cam.current_height(), 3.0f, 0.05f);
}

}  // namespace
}  // namespace ks
