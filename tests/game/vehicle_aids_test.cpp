// Vehicle aids: the boost's flame choice, its 3.5 s and what a second press does, the 70 km/h
// particle rule, the hard brake's 2 s, the gear buttons and the brake-light glow.
#include <gtest/gtest.h>

#include "game/stations/Brake.h"
#include "game/stations/BrakeLightsMange.h"
#include "game/stations/Gear_manage.h"
#include "tests/game/level_fixture.h"
#include "vehicle/pedal_button.h"

namespace ks::test {
namespace {

class AidsTest : public LevelTest {
 protected:
  /// A level with a BrakeLightsMange built the way the driving screen has it.
  BrakeLightsMange& boost_level(int menu_vehicle, int level) {
    Main_Menu::Vehicle_no = menu_vehicle;
    choice.level = level;
    gm = &start();
    Scene& s = *eng.active_scene();
    GameObject& o = hidden(s, "Boost");
    auto& b = o.add_component<BrakeLightsMange>();
    b.BBoast_Particles = &hidden(s, "BlueFlame");
    b.OrngeBBoast_Particles = &hidden(s, "OrangeFlame");
    b.RedBBoast_Particles = &hidden(s, "RedFlame");
    b.BlurImg = &s.create("Blur");
    for (int i = 0; i < 2; ++i) b.Boast_ParticlesALL.emplace_back(&hidden(s, "Spark" + std::to_string(i)));
    b.RACEBTN = s.create("Accelerator").add_component<PedalButton>();
    b.GM = *gm;
    o.set_active(true);
    frame();  // its start finds the car
    return b;
  }
  const char* flame(const BrakeLightsMange& b) const {
    if (is_shown(b.RedBBoast_Particles)) return "red";
    if (is_shown(b.OrngeBBoast_Particles)) return "orange";
    if (is_shown(b.BBoast_Particles)) return "blue";
    return "none";
  }
  bool sparks(const BrakeLightsMange& b) const {
    return std::all_of(b.Boast_ParticlesALL.begin(), b.Boast_ParticlesALL.end(),
                       [](const ObjRef& o) { return is_shown(o); });
  }
  bool no_sparks(const BrakeLightsMange& b) const {
    return std::none_of(b.Boast_ParticlesALL.begin(), b.Boast_ParticlesALL.end(),
                        [](const ObjRef& o) { return is_shown(o); });
  }
  Game_Manager* gm = nullptr;
};

TEST_F(AidsTest, BoostFlameFollowsTheVehicleAndTheJeepLevel) {
  struct Case {
    int vehicle;
    int level;
    const char* flame;
  };
  const Case cases[] = {{2, 25, "red"},  {1, 25, "orange"}, {3, 25, "orange"}, {0, 4, "orange"}, {0, 25, "blue"},
                        {4, 25, "blue"}, {4, 4, "orange"},  {5, 25, "none"},   {-1, 25, "none"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "vehicle " << c.vehicle << " level " << c.level);
    BrakeLightsMange& b = boost_level(c.vehicle, c.level);
    EXPECT_EQ(b.CurrentVehicleNum, c.vehicle);
    b.USEBOASTBTN();
    EXPECT_STREQ(flame(b), c.flame);
    EXPECT_TRUE(b.Usingnospart) << "the boost runs without a flame too";
  }
}

TEST_F(AidsTest, BoostRunsThreeAndAHalfSecondsAndASecondPressDoesNotExtendIt) {
  BrakeLightsMange& b = boost_level(0, 25);
  ASSERT_TRUE(b.CURENTCARV3);
  // The two buttons start in the opposite of their final state, so the checks at the end prove
  // that the boost's end swapped them.
  hide(gm->Nos_Button_AD);
  show(gm->Nos_Button_Use);
  FollowCamera* cam = gm->chase_camera();
  b.USEBOASTBTN();
  EXPECT_TRUE(cam->boost_view);
  EXPECT_TRUE(b.RACEBTN->pressed);
  EXPECT_FLOAT_EQ(b.CURENTCARV3->max_speed_kmh, 150.0f);
  EXPECT_TRUE(sparks(b));
  run(1.0f);
  b.USEBOASTBTN();
  // This reaches 3.4 s after the first press. Had the second press at 1.0 s restarted the time,
  // the boost would still be running at 3.6 s.
  run(2.4f);
  EXPECT_TRUE(b.Usingnospart);
  run(0.2f);  // 3.6 s after the first press
  EXPECT_FALSE(b.Usingnospart);
  EXPECT_FALSE(cam->boost_view);
  EXPECT_FALSE(b.RACEBTN->pressed);
  EXPECT_FLOAT_EQ(b.CURENTCARV3->max_speed_kmh, 120.0f);
  EXPECT_STREQ(flame(b), "none");
  EXPECT_FALSE(is_shown(b.BlurImg));
  EXPECT_TRUE(no_sparks(b));
  EXPECT_TRUE(is_shown(gm->Nos_Button_AD));
  EXPECT_FALSE(is_shown(gm->Nos_Button_Use));
  // The second press's timer ends later with the same resets.
  cam->boost_view = true;
  b.CURENTCARV3->max_speed_kmh = 150.0f;
  // The second press was at 1.0 s, so its timer ends at 4.5 s. This run goes from 3.6 s to 4.6 s
  // and crosses that point.
  run(1.0f);
  EXPECT_FALSE(cam->boost_view);
  EXPECT_FLOAT_EQ(b.CURENTCARV3->max_speed_kmh, 120.0f);
}

TEST_F(AidsTest, ArmedBoostModeShowsParticlesBelowSeventyKmh) {
  BrakeLightsMange& b = boost_level(0, 25);
  b.USEBOASTBTNOFF();
  b.on_update();  // not armed: nothing follows the speed
  EXPECT_TRUE(no_sparks(b));
  b.USENOSRACE();
  ASSERT_TRUE(b.CURENTCARV3);
  struct Case {
    float kmh;
    bool before;
    bool after;
  };
  const Case cases[] = {
      {60.0f, false, true}, {70.0f, true, true}, {80.0f, true, false}, {70.0f, false, false}, {69.9f, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kmh);
    for (const ObjRef& p : b.Boast_ParticlesALL) set_shown(p, c.before);
    const float read = set_speed(gm->Vehicle_Selected, c.kmh);
    if (c.kmh == 70.0f) {
      ASSERT_EQ(read, 70.0f) << "the test needs 70 km/h itself";
    }
    b.on_update();
    EXPECT_EQ(sparks(b), c.after);
    EXPECT_EQ(no_sparks(b), !c.after);
  }
  // While a boost runs, or once disarmed, the rule is off.
  set_speed(gm->Vehicle_Selected, 100.0f);
  b.USEBOASTBTN();
  b.on_update();
  EXPECT_TRUE(sparks(b));
  b.USEBOASTBTNOFF();
  b.USENOSOFFRACE();
  set_speed(gm->Vehicle_Selected, 10.0f);
  b.on_update();
  EXPECT_TRUE(no_sparks(b));
}

TEST_F(AidsTest, BrakeLightGlowSwitchesTogether) {
  BrakeLightsMange& b = boost_level(0, 25);
  Scene& s = *eng.active_scene();
  std::vector<Light*> glows;
  for (int i = 0; i < 3; ++i) {
    auto& l = s.create("Glow" + std::to_string(i)).add_component<Light>();
    glows.push_back(&l);
    b.All_CarsbACKlights.emplace_back(static_cast<Component*>(&l));
  }
  // Switching off comes first, so that EnableALL has lights to turn back on.
  b.DisableALL();
  for (Light* l : glows) EXPECT_FALSE(l->enabled());
  b.EnableALL();
  for (Light* l : glows) EXPECT_TRUE(l->enabled());
}

TEST_F(AidsTest, HardBrakeLastsAtMostTwoSecondsFromTheFirstPress) {
  choice.level = 25;
  Game_Manager& g = start();
  auto& brake = eng.active_scene()->create("BrakeButton").add_component<Brake>();
  Rigidbody* rb = body(g.Vehicle_Selected);
  brake.brake_down();
  EXPECT_FLOAT_EQ(rb->drag(), 5.0f);
  EXPECT_FLOAT_EQ(rb->angular_drag(), 5.0f);
  run(1.0f);
  brake.brake_down();
  // Ends 1.9 s after the first press. A limit counted from the second press would hold the drag
  // until 3.0 s, but it is back to normal at 2.1 s.
  run(0.9f);
  EXPECT_FLOAT_EQ(rb->drag(), 5.0f);
  run(0.2f);  // 2.1 s after the first press, held or not
  EXPECT_FLOAT_EQ(rb->drag(), 0.05f);
  EXPECT_FLOAT_EQ(rb->angular_drag(), 0.1f);
  brake.brake_down();
  // Letting go restores both drags at once, with no time run in between.
  brake.brake_up();
  EXPECT_FLOAT_EQ(rb->drag(), 0.05f);
  EXPECT_FLOAT_EQ(rb->angular_drag(), 0.1f);
}

TEST_F(AidsTest, GearButtonsShiftTheActiveCar) {
  choice.level = 25;
  Game_Manager& g = start();
  VehicleController* car = controller(g.Vehicle_Selected);
  car->set_can_control(true);
  // Neutral is set beforehand so that the shift has to clear it.
  car->neutral_gear = true;
  Scene& s = *eng.active_scene();
  auto& gear = s.create("Gears").add_component<Gear_manage>();
  gear.RED = &s.create("ForwardLamp");
  gear.GREEN = &s.create("ReverseLamp");
  // Reverse is gear -1 with GREEN lit, and forward is gear 0 with RED lit. Each call also puts out
  // the other lamp, which the second call shows by undoing the first.
  gear.DriveReverseFun();
  EXPECT_EQ(car->gear(), -1);
  EXPECT_FALSE(car->neutral_gear);
  EXPECT_TRUE(car->semi_automatic);
  EXPECT_TRUE(is_shown(gear.GREEN));
  EXPECT_FALSE(is_shown(gear.RED));
  gear.DriveForwardFun();
  EXPECT_EQ(car->gear(), 0);
  EXPECT_FALSE(is_shown(gear.GREEN));
  EXPECT_TRUE(is_shown(gear.RED));
}

TEST_F(AidsTest, OperationsAnswerToTheirNames) {
  BrakeLightsMange& b = boost_level(0, 25);
  Scene& s = *eng.active_scene();
  struct Case {
    Component* component;
    std::vector<std::string> ops;
  };
  const Case cases[] = {
      {&b, {"USENOSRACE", "USENOSOFFRACE", "USEBOASTBTN", "USEBOASTBTNOFF", "EnableALL", "DisableALL"}},
      {&s.create("BrakeButton").add_component<Brake>(), {"brake_down", "brake_up"}},
      {&s.create("Gears").add_component<Gear_manage>(), {"DriveForwardFun", "DriveReverseFun"}},
  };
  for (const Case& c : cases)
    for (const std::string& op : c.ops)
      EXPECT_NE(c.component->find_op(op), nullptr) << c.component->type_name() << "." << op;
  ASSERT_TRUE(b.call_op("USEBOASTBTN"));
  EXPECT_TRUE(b.Usingnospart);
  ASSERT_TRUE(b.call_op("USEBOASTBTNOFF"));
  EXPECT_FALSE(b.Usingnospart);
}

}  // namespace
}  // namespace ks::test
