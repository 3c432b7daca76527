// The on-screen driving controls: fingers on the pedals, buttons and wheel become the active car's input.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "vehicle/control_settings.h"
#include "vehicle/onscreen_controls.h"
#include "vehicle/pedal_button.h"
#include "vehicle/vehicle_controller.h"

namespace ks {
namespace {

class OnScreenControlsTest : public ::testing::Test {
 protected:
  OnScreenControlsTest() {
    log_set_stderr(false);
    ControlSettings::input_source = ControlSettings::InputSource::Mobile;
    ControlSettings::control_kind = ControlSettings::ControlKind::TouchButtons;
    eng.set_platform(Platform::Mobile);  // a touch screen: the controls are up from the start
    GameObject& road = eng.create_object("Road");
    road.set_position(Vec3(0, -0.5f, 0));
    road.add_component<BoxCollider>(Vec3(400, 1, 1000));
    GameObject& o = eng.create_object("Car");
    o.set_position(Vec3(0, 1.0f, 0));
    car = &o.add_component<VehicleController>(car_preset(CarPreset::Sedan));
    canvas = &ui::make_canvas(eng.persistent_scene(), "Rcc_convas");
    controls = &build_onscreen_controls(*canvas);
  }
  ~OnScreenControlsTest() override {
    ControlSettings::input_source = ControlSettings::InputSource::Keyboard;
    ControlSettings::control_kind = ControlSettings::ControlKind::TouchButtons;
    log_reset();
  }

  template <class F>
  void frame(F&& feed) {
    eng.input().begin_frame();
    feed(eng.input());
    eng.frame(GameTime::kFixedDelta);
  }
  void idle(float seconds) {
    for (float t = 0; t < seconds; t += GameTime::kFixedDelta) frame([](Input&) {});
  }
  Vec2 centre(const char* name) {
    return controls->object().find_child(name)->get_component<RectTransform>()->screen_rect().center();
  }
  void touch(int id, Vec2 at, TouchPhase phase) {
    frame([&](Input& in) { in.set_touch(id, at, phase); });
  }

  // Declared first, so the engine is built before the physics world and the UI and destroyed after
  // them.
  Engine eng;
  PhysicsWorld world;
  UiSystem ui;
  VehicleController* car = nullptr;
  GameObject* canvas = nullptr;
  OnScreenControls* controls = nullptr;
};

TEST_F(OnScreenControlsTest, HoldingTheAcceleratorGivesThrottleToTheActiveCar) {
  idle(1.0f);  // the car settles on its wheels
  ASSERT_EQ(VehicleController::active_player(), car);
  touch(0, centre("Racebtn"), TouchPhase::Began);
  EXPECT_FLOAT_EQ(car->input().throttle, 1.0f);
  idle(2.0f);
  EXPECT_GT(car->speed_kmh(), 10.0f);
  touch(0, centre("Racebtn"), TouchPhase::Ended);
  EXPECT_FLOAT_EQ(car->input().throttle, 0.0f);
  // A different finger id, so the brake press is a new touch and not a continuation of the one
  // just lifted.
  touch(1, centre("BrakeBtn"), TouchPhase::Began);
  EXPECT_FLOAT_EQ(car->input().brake, 1.0f);
}

TEST_F(OnScreenControlsTest, EachControlKindSteersWithItsOwnControl) {
  using Kind = ControlSettings::ControlKind;
  struct Case {
    Kind kind;
    const char* shown;   // the steering control on screen
    const char* hidden;  // one that is not
  };
  const Case cases[] = {{Kind::TouchButtons, "Rightbtn", "SteeringWheel"},
                        {Kind::SteeringWheel, "SteeringWheel", "Leftbtn"},
                        {Kind::Tilt, nullptr, "SteeringWheel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    ControlSettings::control_kind = c.kind;
    idle(0.1f);
    if (c.shown) {
      EXPECT_TRUE(controls->object().find_child(c.shown)->active_self());
    }
    EXPECT_FALSE(controls->object().find_child(c.hidden)->active_self());
    switch (c.kind) {
      case Kind::TouchButtons:
        touch(0, centre("Rightbtn"), TouchPhase::Began);
        EXPECT_FLOAT_EQ(controls->read().steer, 1.0f);
        // The arrows are all or nothing, like keys: the car's wheel winds in over a short time.
        EXPECT_GT(car->input().steer, 0.0f);
        EXPECT_LT(car->input().steer, 0.5f);
        idle(0.5f);
        EXPECT_FLOAT_EQ(car->input().steer, 1.0f) << "held, full lock at a standstill";
        touch(1, centre("Leftbtn"), TouchPhase::Began);  // both held: they cancel
        EXPECT_FLOAT_EQ(controls->read().steer, 0.0f);
        idle(0.5f);
        EXPECT_FLOAT_EQ(car->input().steer, 0.0f);
        frame([&](Input& in) {
          in.set_touch(0, centre("Rightbtn"), TouchPhase::Ended);
          in.set_touch(1, centre("Leftbtn"), TouchPhase::Ended);
        });
        break;
      case Kind::SteeringWheel: {
        // A quarter turn clockwise on screen: from right of the centre to below it.
        const Vec2 mid = centre("SteeringWheel");
        touch(0, mid + Vec2(100, 0), TouchPhase::Began);
        touch(0, mid + Vec2(0, 100), TouchPhase::Moved);
        EXPECT_NEAR(car->input().steer, 90.0f / 270.0f, 1e-4f);
        touch(0, mid + Vec2(-100, 0), TouchPhase::Moved);
        touch(0, mid + Vec2(0, -100), TouchPhase::Moved);
        touch(0, mid + Vec2(100, 0), TouchPhase::Moved);  // a whole turn: past the stop
        EXPECT_FLOAT_EQ(car->input().steer, 1.0f);
        touch(0, mid + Vec2(100, 0), TouchPhase::Ended);
        idle(1.0f);  // let go, it springs back
        EXPECT_FLOAT_EQ(car->input().steer, 0.0f);
        break;
      }
      case Kind::Tilt:
        frame([](Input& in) { in.set_pointer_position(Vec2(1280, 300)); });
        EXPECT_FLOAT_EQ(car->input().steer, 1.0f);
        frame([](Input& in) { in.set_pointer_position(Vec2(320, 300)); });
        EXPECT_FLOAT_EQ(car->input().steer, -0.5f);
        frame([](Input& in) {
          in.set_pad_connected(true);
          in.set_pad_axis(PadAxis::LeftX, 0.8f);
        });
        EXPECT_FLOAT_EQ(car->input().steer, 0.8f);
        break;
    }
  }
}

TEST_F(OnScreenControlsTest, SwitchingOffTouchBlockingLeavesTheControlsDead) {
  idle(1.0f);
  // With raycast blocking off, the panel no longer catches touches, so the presses below find no
  // control.
  controls->object().get_component<CanvasGroup>()->blocks_raycasts = false;
  touch(0, centre("Racebtn"), TouchPhase::Began);
  touch(1, centre("Rightbtn"), TouchPhase::Began);
  idle(0.5f);
  EXPECT_FLOAT_EQ(car->input().throttle, 0.0f);
  EXPECT_FLOAT_EQ(car->input().steer, 0.0f);
  EXPECT_LT(car->speed_kmh(), 1.0f);
}

TEST_F(OnScreenControlsTest, HidingThePanelMidPressLeavesTheCarWithoutInput) {
  touch(0, centre("Racebtn"), TouchPhase::Began);
  touch(1, centre("Rightbtn"), TouchPhase::Began);
  EXPECT_FLOAT_EQ(car->input().throttle, 1.0f);
  // No Ended event is sent for either finger, so the release has to come from the hiding itself.
  canvas->set_active(false);
  idle(0.1f);
  EXPECT_FLOAT_EQ(car->input().throttle, 0.0f);
  EXPECT_FLOAT_EQ(car->input().steer, 0.0f);
}

}  // namespace
}  // namespace ks
