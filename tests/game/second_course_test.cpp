// The second generation's course judge on the player's car: rule volumes, stations, observation
// points, parking props, lives and the fail latch, and the glide onto the completion point.
#include <gtest/gtest.h>

#include "tests/game/second_fixture.h"

namespace ks::test {
namespace {

class CourseJudge : public CourseTest {};

struct RuleCase {
  const char* tag;
  int level;  // the level played ("violation" shows that level's own picture)
  const char* picture;
  const char* retag;
};

TEST_F(CourseJudge, ARuleVolumePenalisesItsFirstEntryAndOnlyRemindsAfter) {
  const RuleCase cases[] = {
      {"Doubleline", 0, "picture 0", "double"},  {"stop", 0, "picture 4", "stopping"},
      {"nouturn", 0, "picture 7", "nou"},        {"noleft", 0, "picture 8", "lefty"},
      {"violation", 2, "picture 2", "ruleshow"},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.tag);
    prefs->set_int("SelectedLevel0", c.level);
    prefs->set_int("User_Coin", 500);
    GamePlay& gp = load();
    Collider& v = volume(c.tag);
    enter(v);
    EXPECT_TRUE(banner_shown());
    EXPECT_EQ(banner_picture(), c.picture);
    EXPECT_TRUE(violation_mark());
    EXPECT_TRUE(is_shown(gp.errorhot));
    EXPECT_EQ(gp.currentlife, 3);
    EXPECT_FALSE(is_shown(gp.life[4])) << "the top icon goes first";
    run(1.9f);
    EXPECT_EQ(coins(), 500) << "the deduction waits 2 s";
    EXPECT_EQ(v.object().tag(), c.tag);
    run(0.2f);
    EXPECT_EQ(coins(), 400);
    EXPECT_EQ(v.object().tag(), c.retag);
    EXPECT_TRUE(banner_shown()) << "the retagged volume shows its reminder at once";
    EXPECT_EQ(banner_picture(), c.picture);
    EXPECT_FALSE(violation_mark());
    EXPECT_FALSE(is_shown(gp.errorhot));
    leave(v);
    EXPECT_FALSE(banner_shown());

    enter(v);
    run(3.0f);
    EXPECT_TRUE(banner_shown());
    EXPECT_EQ(coins(), 400) << "a later entry costs nothing";
    EXPECT_EQ(gp.currentlife, 3);
    EXPECT_EQ(lives_shown(), 4);
  }
}

TEST_F(CourseJudge, LeavingBeforeThePenaltyEndsLeavesTheReminderUp) {
  load();
  Collider& v = volume("Doubleline");
  enter(v);
  run(1.0f);
  leave(v);  // still tagged "Doubleline": the exit hides nothing
  run(1.2f);
  EXPECT_EQ(v.object().tag(), "double");
  EXPECT_TRUE(banner_shown()) << "the reminder comes after the car left, and nothing hides it";
  EXPECT_EQ(banner_picture(), "picture 0");
  run(5.0f);
  EXPECT_TRUE(banner_shown());
}

struct StationCase {
  const char* tag;
  const char* picture;
  bool brake_pedal;  // the on-screen pedal, else the car's own brake input
  bool braked;
};

TEST_F(CourseJudge, StationsPayForBrakingInsideAndPunishLeavingWithout) {
  const StationCase cases[] = {
      {"stopveh", "picture 1", true, true},  {"stopveh", "picture 1", false, true},
      {"stopveh", "picture 1", true, false}, {"yield", "picture 3", true, true},
      {"yield", "picture 3", false, true},   {"yield", "picture 3", false, false},
  };
  for (const StationCase& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.braked ? (c.brake_pedal ? " pedal" : " keys") : " no brake"));
    log_reset();
    device::set_vibration_supported(true);
    prefs->set_int("User_Coin", 500);
    GamePlay& gp = load();
    Collider& v = volume(c.tag);
    enter(v);
    EXPECT_TRUE(banner_shown());
    EXPECT_EQ(banner_picture(), c.picture);
    EXPECT_EQ(count_logged("vibrate"), 0) << "stations remind without vibrating";
    if (c.braked) {
      if (c.brake_pedal)
        brake().pressed = true;
      else
        car().get_component<VehicleController>()->set_input(DriveInput{0.0f, 1.0f, 0.0f, false});
    }
    for (int step = 0; step < 30; ++step) stay(v);
    if (c.braked) {
      EXPECT_TRUE(pass_mark());
      EXPECT_TRUE(is_shown(gp.errorgreen));
      EXPECT_FALSE(banner().get_component<Image>()->enabled()) << "the mark shows without the picture";
    }
    run(1.1f);
    EXPECT_EQ(coins(), c.braked ? 600 : 500) << "one pass a visit, however many steps it braked";
    EXPECT_EQ(count_logged("observe"), c.braked ? 1 : 0);
    brake().pressed = false;
    car().get_component<VehicleController>()->set_input(DriveInput{});
    leave(v);
    EXPECT_EQ(count_logged("violate"), c.braked ? 0 : 1);
    run(1.1f);
    EXPECT_EQ(coins(), c.braked ? 600 : 400);
    EXPECT_EQ(gp.currentlife, c.braked ? 4 : 3);
    EXPECT_FALSE(banner_shown());
    EXPECT_TRUE(banner().get_component<Image>()->enabled());
    EXPECT_FALSE(judge().good);
  }
}

TEST_F(CourseJudge, AnObservationPointVanishesAndPaysTwoSecondsLater) {
  prefs->set_int("User_Coin", 500);
  load();
  Collider& v = volume("observation");
  enter(v);
  EXPECT_FALSE(v.object().active_self());
  run(1.9f);
  EXPECT_EQ(coins(), 500);
  run(0.2f);
  EXPECT_EQ(coins(), 600);
}

TEST_F(CourseJudge, AFinishVolumeFailsAtOnceWithLivesLeft) {
  GamePlay& gp = load();
  enter(volume("Finish"));
  EXPECT_TRUE(is_shown(gp.fail_panel));
  EXPECT_EQ(gp.currentlife, 4);
  EXPECT_FALSE(is_shown(gp.rcccamera));
}

TEST_F(CourseJudge, AParkingPropCostsOneLifeOnceAndShowsAMarkerForTwoSeconds) {
  prefs->set_int("User_Coin", 500);
  GamePlay& gp = load();
  car().set_position({3.0f, 0.5f, 7.0f});
  Collider& prop = volume("parkingprob");
  hit(prop);
  EXPECT_EQ(prop.object().tag(), "Untagged");
  GameObject* marker = eng.find_object("Marker");  // templates stay shown: a copy takes their flag
  ASSERT_NE(marker, nullptr);
  EXPECT_NEAR(marker->position().y, 2.5f, 1e-4f) << "2 units above the car";
  EXPECT_NEAR(marker->position().z, 7.0f, 1e-4f);
  EXPECT_TRUE(is_shown(gp.errorhot));
  EXPECT_EQ(gp.currentlife, 3);
  EXPECT_FALSE(ShakingCamera::sk->enabled()) << "the shake comes after the wait";
  run(2.1f);
  EXPECT_EQ(eng.find_object("Marker"), nullptr);
  EXPECT_FALSE(is_shown(gp.errorhot));
  EXPECT_EQ(coins(), 400);
  EXPECT_TRUE(ShakingCamera::sk->enabled());

  hit(prop);
  hit(prop);
  run(2.5f);
  EXPECT_EQ(coins(), 400) << "the same prop never penalises again";
  EXPECT_EQ(gp.currentlife, 3);
}

TEST_F(CourseJudge, ATrafficCarHitStopsForGoodAndEveryCollisionShakes) {
  load();
  GameObject& traffic = eng.active_scene()->create("TrafficCar");
  auto& rb = traffic.add_component<Rigidbody>();
  GameObject& body = eng.active_scene()->create("Body", &traffic);
  body.set_tag("Car");
  Collider& box = body.add_component<BoxCollider>(Vec3(2.0f));
  hit(box);
  EXPECT_TRUE(rb.is_kinematic());
  EXPECT_EQ(body.tag(), "Untagged");
  EXPECT_EQ(count_logged("FF"), 1);
  EXPECT_TRUE(ShakingCamera::sk->enabled());
}

TEST_F(CourseJudge, TheFifthLostLifeFailsTheLevelOnceAndTheLatchHoldsUntilTheNextLevel) {
  prefs->set_int("User_Coin", 0);
  GamePlay& gp = load();
  const char* rules[] = {"Doubleline", "stop", "nouturn", "noleft", "violation"};
  for (int i = 0; i < 4; ++i) enter(volume(rules[i], Vec3(0.0f, 0.0f, 20.0f + 10.0f * float(i))));
  frame();
  EXPECT_EQ(gp.currentlife, 0);
  EXPECT_FALSE(is_shown(gp.fail_panel)) << "a life is still left";
  enter(volume(rules[4]));
  EXPECT_EQ(gp.currentlife, -1);
  EXPECT_EQ(lives_shown(), 0);
  frame();
  EXPECT_TRUE(is_shown(gp.fail_panel));
  EXPECT_EQ(prefs->get_int("Fail"), 1);
  run(2.1f);
  EXPECT_EQ(coins(), -500) << "coins have no lower bound";

  // A penalty with no life left hides nothing more and does not fail again while latched.
  gp.fail_panel->set_active(false);
  enter(volume("Doubleline", Vec3(0.0f, 0.0f, 90.0f)));
  run(0.5f);
  EXPECT_FALSE(is_shown(gp.fail_panel));

  // The next level's controller clears the latch: lives can run out again there.
  GamePlay& next = load();
  EXPECT_EQ(prefs->get_int("Fail"), 0);
  EXPECT_EQ(next.currentlife, 4);
}

TEST_F(CourseJudge, TheCompletionVolumeGlidesTheCarOntoItsPointAndCompletesThreeSecondsLater) {
  prefs->set_int("SelectedLevel0", 0);
  prefs->set_int("Total_level_Unlock0", 0);
  GamePlay& gp = load();
  car().set_position({1.0f, 0.5f, 0.0f});
  Collider& v = volume("Complete", Vec3(3.0f, 0.5f, 8.0f));
  v.object().set_rotation(euler_deg(0.0f, 90.0f, 0.0f));
  for (int i = 0; i < 4; ++i) eng.active_scene()->create("Child_" + std::to_string(i), &v.object()).set_active(false);
  enter(v);
  EXPECT_EQ(judge().completepoint.get(), &v.object());
  EXPECT_TRUE(v.object().child(3)->active_self()) << "the completion view";
  EXPECT_FALSE(is_shown(gp.rcccamera));
  EXPECT_FALSE(car().get_component<VehicleController>()->enabled());
  run(0.3f);
  EXPECT_NEAR(glm::length(car().position() - Vec3(3.0f, 0.5f, 8.0f)), 0.0f, 1e-3f);
  EXPECT_NEAR(std::abs(glm::dot(car().rotation(), euler_deg(0.0f, 90.0f, 0.0f))), 1.0f, 1e-4f);
  EXPECT_TRUE(v.object().child(1)->active_self());
  EXPECT_TRUE(v.object().child(2)->active_self());
  Rigidbody* rb = car().get_component<Rigidbody>();
  EXPECT_TRUE(rb->is_kinematic());
  EXPECT_EQ(rb->constraints(), Freeze::All);
  EXPECT_FALSE(is_shown(gp.complete_panel));
  run(3.0f);
  EXPECT_TRUE(is_shown(gp.complete_panel));
  EXPECT_EQ(prefs->get_int("Total_level_Unlock0"), 1);
}

}  // namespace
}  // namespace ks::test
