// The second generation's gameplay controller (completion and its reward, the countdown chains,
// next level, restart, home, indicators) and the traffic light station beside it.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/render_components.h"
#include "game/NewGameAsset/Script/trafficsigncontroll.h"
#include "tests/game/second_fixture.h"

namespace ks::test {
namespace {

class SecondGamePlay : public CourseTest {};

struct RewardCase {
  int mode;
  int level;
  int unlocked;
  int unlocked_after;
  int coins_after;  // from 500
};

TEST_F(SecondGamePlay, CompletingTheHighestUnlockedLevelUnlocksTheNextAndPaysByItsIndex) {
  const RewardCase cases[] = {
      {0, 2, 2, 3, 2500}, {0, 1, 2, 2, 500}, {0, 0, 0, 1, 500}, {1, 2, 2, 3, 2500}, {1, 4, 4, 5, 4500},
  };
  for (const RewardCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " level " << c.level << " unlocked " << c.unlocked);
    prefs->set_int("SelectedMode", c.mode);
    prefs->set_int("SelectedLevel" + std::to_string(c.mode), c.level);
    prefs->set_int("Total_level_Unlock" + std::to_string(c.mode), c.unlocked);
    prefs->set_int("Total_level_Unlock" + std::to_string(1 - c.mode), 7);
    prefs->set_int("User_Coin", 500);
    GamePlay& gp = load();
    gp.GameComplete();
    EXPECT_EQ(prefs->get_int("Total_level_Unlock" + std::to_string(c.mode)), c.unlocked_after);
    EXPECT_EQ(prefs->get_int("Total_level_Unlock" + std::to_string(1 - c.mode)), 7)
        << "the other mode keeps its counter";
    EXPECT_EQ(coins(), c.coins_after);
    EXPECT_TRUE(is_shown(gp.complete_panel));
    EXPECT_FALSE(car().active_self());
  }
}

// A balance near either end of the counter: a reward or a fine stops at the end, never wraps.
TEST_F(SecondGamePlay, CoinsStopAtTheEndsOfTheirCounter) {
  constexpr int kTop = std::numeric_limits<int32_t>::max(), kBottom = std::numeric_limits<int32_t>::min();
  struct Case {
    int from;
    int64_t delta;
    int after;
  };
  const Case cases[] = {{kTop - 50, 100, kTop},
                        {kTop, 1000, kTop},
                        {kBottom + 50, -100, kBottom},
                        {0, int64_t(1000) * kTop, kTop},
                        {-100, 100, 0}};
  load();
  for (const Case& c : cases) {
    prefs->set_int("User_Coin", c.from);
    add_user_coins(c.delta);
    EXPECT_EQ(coins(), c.after) << c.from << " + " << c.delta;
  }
  // The completion reward (1000 per level index) stops too.
  prefs->set_int("SelectedMode", 0);
  prefs->set_int("SelectedLevel0", 2);
  prefs->set_int("Total_level_Unlock0", 2);
  prefs->set_int("User_Coin", kTop - 10);
  load().GameComplete();
  EXPECT_EQ(coins(), kTop);
}

TEST_F(SecondGamePlay, TheParkingCourseShowsItsLevelAndPutsTheCarOnItsStartPoint) {
  prefs->set_int("SelectedMode", 1);
  prefs->set_int("SelectedLevel1", 3);
  GamePlay& gp = load();
  EXPECT_TRUE(is_shown(gp.levelmode1[3]));
  EXPECT_FALSE(is_shown(gp.levelmode1[2]));
  EXPECT_NEAR(glm::length(car().position() - gp.vehicleposition[3]->position()), 0.0f, 0.05f);
  EXPECT_TRUE(is_shown(gp.letsbegintherace));
  EXPECT_FALSE(is_shown(gp.instructionpanel));
  EXPECT_EQ(gp.levelindex->text, "4");
}

TEST_F(SecondGamePlay, OneCountdownChainFails602SecondsAfterCreationAndTwoChainsTwiceAsFast) {
  for (bool two_chains : {false, true}) {
    SCOPED_TRACE(two_chains ? "two chains" : "one chain");
    GamePlay& gp = load();
    if (two_chains) gp.letsletsgo();
    const float fail_at = two_chains ? 302.0f : 602.0f;
    const float dt = 1.0f / 20.0f;
    run(fail_at - 0.3f - dt, dt);
    EXPECT_FALSE(is_shown(gp.fail_panel)) << "time " << gp.time;
    EXPECT_EQ(gp.timevalue->text, "0");
    run(0.5f, dt);
    EXPECT_TRUE(is_shown(gp.fail_panel));
    EXPECT_LT(gp.time, 0);
  }
}

struct NextCase {
  int level;
  int levels;
  int expect_index;     // build index loaded
  int expect_selected;  // "SelectedLevel0" after
};

TEST_F(SecondGamePlay, NextLevelReloadsTheCourseUntilTheLastLevelThenGoesHome) {
  const NextCase cases[] = {{1, 5, 2, 2}, {4, 5, 1, 4}, {0, 1, 1, 0}};
  for (const NextCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " of " << c.levels);
    prefs->set_int("SelectedLevel0", c.level);
    GamePlay& gp = load(c.levels);
    gp.GameNext();
    EXPECT_TRUE(is_shown(gp.loading_panel));
    EXPECT_EQ(prefs->get_int("SelectedLevel0"), c.expect_selected) << "stored at once, the unlock untested";
    run(3.9f);
    EXPECT_EQ(eng.active_scene()->build_index(), course_index()) << "2 s before the sequence, 2 s in it";
    run(0.3f);
    EXPECT_EQ(eng.active_scene()->build_index(), c.expect_index);
  }
}

TEST_F(SecondGamePlay, RestartReloadsTheActiveSceneAndHomeLoadsTheMenu) {
  for (bool home : {false, true}) {
    GamePlay& gp = load();
    gp.GamePause();
    EXPECT_TRUE(car().get_component<Rigidbody>()->is_kinematic());
    if (home)
      gp.BackToHome();
    else
      gp.GameRestart();
    EXPECT_EQ(gp.scene_index, home ? 1 : course_index());
    run(4.2f);
    EXPECT_EQ(eng.active_scene()->build_index(), home ? 1 : course_index());
  }
}

TEST_F(SecondGamePlay, TheIndicatorsFollowTheButtonsHeld) {
  load();
  VehicleController& vc = *car().get_component<VehicleController>();
  ASSERT_EQ(VehicleController::active_player(), &vc);
  GamePlay::GP->downleft();
  EXPECT_EQ(vc.indicator, Indicator::Left);
  GamePlay::GP->downright();
  EXPECT_EQ(vc.indicator, Indicator::Right) << "right while left is on switches";
  GamePlay::GP->upright();
  EXPECT_EQ(vc.indicator, Indicator::Off);
  GamePlay::GP->downleft();
  GamePlay::GP->upleft();
  EXPECT_EQ(vc.indicator, Indicator::Off);
}

// ------------------------------------------------------------------------------- traffic light

class TrafficLight : public CourseTest {
 protected:
  trafficsigncontroll& light() {
    Scene& s = *eng.active_scene();
    GameObject& o = s.create("TrafficLight");
    auto& tl = o.add_component<trafficsigncontroll>();
    o.add_component<BoxCollider>(Vec3(8.0f, 4.0f, 3.0f), Vec3(0.0f, 2.0f, 60.0f), true);
    tl.redd = {"r", Vec4(1.0f), "red"};
    tl.yelloww = {"y", Vec4(1.0f), "yellow"};
    tl.gree = {"g", Vec4(1.0f), "green"};
    const char* names[] = {"SignGreen", "SignYellow", "SignRed"};
    for (int i = 0; i < 3; ++i) {
      GameObject& lamp = s.create(names[i], &o);
      auto& r = lamp.add_component<MeshRenderer>(MeshShape::Box, std::make_shared<Material>());
      r.set_material(std::make_shared<Material>(), 1);
      (i == 0 ? tl.SignGreen : i == 1 ? tl.SignYellow : tl.SignRed) = lamp;
    }
    return tl;
  }
  static bool lit(const ObjRef& lamp) { return lamp->get_component<MeshRenderer>()->shared_material(1)->emission_on(); }
};

TEST_F(TrafficLight, CyclesRedYellowGreenYellowInFourteenSecondsAndKeepsTheBannerOnItsColour) {
  load();
  trafficsigncontroll& tl = light();
  struct Phase {
    float at;
    const char* colour;
  };
  const Phase phases[] = {{1, "red"},        {4.9f, "red"},  {5.2f, "yellow"}, {8, "green"},
                          {12.5f, "yellow"}, {14.5f, "red"}, {20, "yellow"},   {22, "green"}};
  GamePlay::GP->GamePause();  // the lights go on behind the pause panel
  float now = 0.0f;
  for (const Phase& p : phases) {
    run(p.at - now);
    now = p.at;
    SCOPED_TRACE(::testing::Message() << "at " << p.at << " s");
    const std::string c = p.colour;
    EXPECT_EQ(tl.Red, c == "red");
    EXPECT_EQ(tl.Yellow, c == "yellow");
    EXPECT_EQ(tl.Green, c == "green");
    EXPECT_EQ(lit(tl.SignRed), c == "red");
    EXPECT_EQ(lit(tl.SignYellow), c == "yellow");
    EXPECT_EQ(lit(tl.SignGreen), c == "green");
    EXPECT_EQ(banner_picture(), c) << "replaced whether the banner shows or not";
    EXPECT_FALSE(banner_shown());
  }
}

TEST_F(TrafficLight, LeavingOnRedCostsALifeAndOnYellowOrGreenPays) {
  struct ExitCase {
    float at;
    int coins_after;
    int life_after;
  };
  const ExitCase cases[] = {{4.0f, 400, 3}, {6.0f, 600, 4}, {9.0f, 600, 4}};
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "leaving at " << c.at << " s");
    prefs->set_int("User_Coin", 500);
    GamePlay& gp = load();
    trafficsigncontroll& tl = light();
    frame();  // the light's start
    run(c.at - 1.0f / 60.0f);
    tl.on_trigger_enter(*car().get_component<BoxCollider>());
    EXPECT_TRUE(banner_shown());
    tl.on_trigger_exit(*car().get_component<BoxCollider>());
    const bool pass = c.life_after == 4;
    EXPECT_TRUE(pass ? pass_mark() : violation_mark());
    EXPECT_TRUE(is_shown(pass ? gp.errorgreen : gp.errorhot));
    run(0.9f);
    EXPECT_EQ(coins(), 500) << "judged a second later";
    run(0.2f);
    EXPECT_EQ(coins(), c.coins_after);
    EXPECT_EQ(gp.currentlife, c.life_after);
    EXPECT_FALSE(banner_shown());
    EXPECT_FALSE(pass_mark());
    EXPECT_FALSE(violation_mark());
  }
}

}  // namespace
}  // namespace ks::test
