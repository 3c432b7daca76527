// The rescue puts the car back on the road it came along, upright and standing; it does nothing
// while a station scene holds the car, and a car on its roof or out of the world is rescued at once.
#include <gtest/gtest.h>

#include "engine/physics.h"
#include "engine/ui.h"
#include "game/stations/car_rescue.h"
#include "tests/scenes/level_fixture.h"
#include "vehicle/vehicle_controller.h"

namespace ks::test {
namespace {

class Rescue : public LevelScene {
 protected:
  CarRescue& rescue() { return *eng.find_path("//CarRescue")->get_component<CarRescue>(); }
  // Level 0: a road along z at x = 0, 8 m wide; the car drives it from the start.
  void drive_level0() {
    Game_Manager& g = open(0);
    g.Skip();
    g.EnterVehicleFun();
    g.SeatBletMnage();
    frames(2);
    held = {Key::Up};
    run(4.0f);
    release();
  }
  void release() {
    held.clear();
    for (Key k : {Key::Up, Key::Right, Key::Backspace}) eng.input().set_key(k, false);
  }
  void press(Key k) {
    eng.input().begin_frame();
    eng.input().set_key(k, true);
    eng.frame(1.0f / 60.0f);
    eng.input().begin_frame();
    eng.input().set_key(k, false);
    eng.frame(1.0f / 60.0f);
  }
  bool on_road(Vec3 p) const { return std::fabs(p.x) <= 4.0f; }
};

// The key, the controller's Back button and the on-screen button each put the car back.
TEST_F(Rescue, PutsTheCarBackOnTheRoadUprightAndStanding) {
  enum class Way { Key, Pad, Button };
  for (Way way : {Way::Key, Way::Pad, Way::Button}) {
    SCOPED_TRACE(int(way));
    drive_level0();
    const float z_on_road = car().position().z;
    ASSERT_GT(z_on_road, 20.0f);
    // Off the road, on its side in the grass, still sliding.
    place_car({25.0f, 1.5f, z_on_road + 10.0f}, 20.0f, 90.0f);
    car().set_rotation(glm::angleAxis(glm::radians(80.0f), Vec3(0, 0, 1)));
    frames(1);
    if (way == Way::Key) {
      // The button shows the key that the rescue reads; a press rescues once, not once more by the button.
      GameObject* hint = eng.find_path("//RescueBtn")->find_child("KeyHint");
      ASSERT_NE(hint, nullptr);
      EXPECT_TRUE(hint->active_self());
    }
    switch (way) {
      case Way::Key: press(Key::Backspace); break;
      case Way::Pad:
        eng.input().set_pad_connected(true);
        eng.input().begin_frame();
        eng.input().set_pad_button(PadButton::RightStick, true);
        eng.frame(1.0f / 60.0f);
        eng.input().begin_frame();
        eng.input().set_pad_button(PadButton::RightStick, false);
        eng.frame(1.0f / 60.0f);
        eng.input().set_pad_connected(false);
        break;
      case Way::Button: eng.find_path("//RescueBtn")->get_component<Button>()->click(); break;
    }
    EXPECT_EQ(rescue().rescues(), 1);
    const Vec3 p = car().position();
    EXPECT_TRUE(on_road(p)) << "x " << p.x;
    EXPECT_LT(p.z, z_on_road + 1.0f) << "a point it passed, not one ahead";
    EXPECT_GT(car().up().y, 0.99f) << "upright";
    EXPECT_GT(car().forward().z, 0.9f) << "facing the way it drove";
    EXPECT_LT(car().get_component<VehicleController>()->speed_kmh(), 0.5f) << "standing (dropping onto its wheels)";
    EXPECT_LT(glm::length(car().get_component<Rigidbody>()->angular_velocity()), 0.05f);
    EXPECT_TRUE(gm->FadeImg->active_self()) << "behind the fade";
    run(1.0f);
    EXPECT_EQ(car().get_component<VehicleController>()->wheels_in_contact(), 4) << "and it lands on its wheels";
    EXPECT_TRUE(on_road(car().position()));
  }
}

TEST_F(Rescue, RefusedWhileAStationSceneHoldsTheCarAndBeforeTheDrive) {
  Game_Manager& g = open(0);
  press(Key::Backspace);
  EXPECT_EQ(rescue().rescues(), 0) << "the opening sequence is running";
  EXPECT_EQ(rescue().refusals(), 1);
  g.Skip();
  g.EnterVehicleFun();
  g.SeatBletMnage();
  frames(2);
  // Into the fuel station (at z 150).
  place_car({2.0f, 0.9f, 135.0f}, 40.0f);
  held = {Key::Up};
  for (int i = 0; i < 300 && !g.FuelFillImgLvl1->active_self(); ++i) frames(1);
  release();
  ASSERT_TRUE(g.FuelFillImgLvl1->active_self());
  const Vec3 at_pump = car().position();
  press(Key::Backspace);
  EXPECT_EQ(rescue().rescues(), 0);
  EXPECT_EQ(rescue().last_refusal(), "a station scene holds the car");
  EXPECT_LT(glm::length(car().position() - at_pump), 0.3f) << "left where the scene put it";
}

TEST_F(Rescue, OnItsRoofOrBelowTheGroundTheCarIsRescuedAtOnce) {
  struct Case {
    const char* what;
    Vec3 at;
    float roll;
  };
  const Case cases[] = {{"on its roof", {20.0f, 1.0f, 60.0f}, 180.0f},
                        {"under the world", {0.0f, -10.0f, 60.0f}, 0.0f}};
  drive_level0();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = rescue().rescues();
    place_car(c.at);
    car().set_rotation(glm::angleAxis(glm::radians(c.roll), Vec3(0, 0, 1)));
    run(0.1f);
    EXPECT_EQ(rescue().rescues(), before + 1);
    EXPECT_TRUE(on_road(car().position()));
    EXPECT_GT(car().up().y, 0.99f);
  }
}

}  // namespace
}  // namespace ks::test
