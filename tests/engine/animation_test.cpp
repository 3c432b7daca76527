// Animation: state machine, clip player, IK goals, cutscene timeline, spline path follower.
#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"

namespace ks {
namespace {

// The fixed step of the tests. Times are checked with at least a frame's slack where an event can
// fall on either side of a step.
constexpr float kDt = 1.0f / 60.0f;

// Gives each test its own engine with one empty scene loaded. Time moves only when a test calls
// run() or e.frame(), so state can be checked between exact steps.
class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    // Loaded at once and not on the next frame, so scene() is usable from the first line of a
    // test.
    e.load_scene_now(e.register_scene("Anim", [](Scene&) {}));
  }
  void TearDown() override { log_set_stderr(true); }
  Scene& scene() { return *e.active_scene(); }
  void run(float seconds) {
    // Rounds to the nearest whole frame: 0.25 s gives 15. Plain truncation could lose a frame when
    // the division lands just below a whole number.
    const int frames = int(std::lround(seconds / kDt));
    for (int i = 0; i < frames; ++i) e.frame(kDt);
  }
  Engine e;
};

// A key that sets only a place: the quaternion is the identity (w comes first) and the scale is 1.
AnimKey key_at(float t, Vec3 p) { return {t, p, Quat(1, 0, 0, 0), Vec3(1)}; }

// ---- Animator ----

TEST_F(AnimTest, PanelBackStateSlidesThePanelOverItsClipOnGameTime) {
  // A UI panel: what the player sees is its rectangle, which follows the object's local placement.
  GameObject& canvas = ui::make_canvas(scene(), "Canvas");
  GameObject& panel = ui::make_rect(canvas, "Garage_Panel", Vec2(0.5f), Vec2(0.0f), Vec2(400, 300));
  // The starting edge is kept so that the slide can be checked on screen as a shift, whatever the
  // canvas layout gives.
  const float left = panel.get_component<RectTransform>()->screen_rect().min.x;
  auto& anim = panel.add_component<Animator>();
  AnimClip idle;
  idle.name = "idle";
  anim.add_state("idle", idle);
  // The clip moves 1280 to the left in 0.5 s, so 0.25 s of play must stand at -640 with a
  // normalized time of 0.5.
  anim.add_state("BACK", make_slide_clip("BACK", Vec3(0, 0, 0), Vec3(-1280, 0, 0), 0.5f));
  EXPECT_EQ(anim.current_state_name(), "idle");

  run(0.2f);
  EXPECT_FLOAT_EQ(panel.local_position().x, 0.0f) << "a state without keys leaves the object alone";

  anim.play("BACK");
  EXPECT_EQ(anim.current_state_name(), "BACK");
  run(0.25f);
  EXPECT_NEAR(panel.local_position().x, -640.0f, 1.0f);
  EXPECT_NEAR(panel.get_component<RectTransform>()->screen_rect().min.x, left - 640.0f, 1.0f);
  EXPECT_NEAR(anim.normalized_time(), 0.5f, 0.01f);

  e.set_time_scale(0.0f);  // behind a result panel: the clip stands still
  run(1.0f);
  EXPECT_NEAR(panel.local_position().x, -640.0f, 1.0f);
  e.set_time_scale(1.0f);

  // A quarter second was left after the pause, so half a second runs well past the end.
  run(0.5f);
  EXPECT_FLOAT_EQ(panel.local_position().x, -1280.0f) << "a finished clip holds its last key";
  EXPECT_GE(anim.normalized_time(), 1.0f);

  // Shown again, the machine starts over in its first state.
  panel.set_active(false);
  panel.set_active(true);
  EXPECT_EQ(anim.current_state_name(), "idle");
}

// The two forms of play differ: by name alone it leaves a running state as it is, with a time it
// jumps there.
TEST_F(AnimTest, PlayGoesOnInTheCurrentStateUnlessAskedForATime) {
  GameObject& cam = scene().create("Main_MenuCamera");
  auto& anim = cam.add_component<Animator>();
  anim.add_state("default", {});
  anim.add_state("up", make_slide_clip("up", Vec3(0), Vec3(0, 10, 0), 1.0f));
  anim.play("up");
  run(0.5f);
  anim.play("up");  // asked again every frame by some callers: no restart
  run(0.25f);
  // 0.5 s and 0.25 s add up to 7.5 of 10 units; a restart at the second play would have given 2.5.
  EXPECT_NEAR(cam.local_position().y, 7.5f, 0.2f);
  // The explicit 0 forces the restart, so after one frame the camera has moved by a single step of
  // 10/60.
  anim.play("up", 0.0f);
  run(kDt);
  EXPECT_NEAR(cam.local_position().y, 10.0f * kDt, 1e-3f);
  // An unknown name must leave the current state alone.
  anim.play("nope");
  EXPECT_EQ(anim.current_state_name(), "up");
}

TEST_F(AnimTest, BoolParameterTransitionsPlayTheirStates) {
  GameObject& gate = scene().create("Gate");
  GameObject& arm = scene().create("Arm", &gate);
  auto& anim = gate.add_component<Animator>();
  auto swing = [](std::string name, float from_deg, float to_deg) {
    AnimClip c;
    c.name = name;
    c.channels = kAnimRotation;
    c.child_tracks.push_back(
        {"Arm", {{0.0f, Vec3(0), euler_deg(0, 0, from_deg)}, {1.0f, Vec3(0), euler_deg(0, 0, to_deg)}}});
    return c;
  };
  anim.add_state("Closed", swing("Closed", 0, 0));
  anim.add_state("Open", swing("Open", 0, 90));
  anim.add_state("Close", swing("Close", 90, 0));
  anim.add_bool_transition("ON", true, "Open");
  anim.add_bool_transition("ON", false, "Close", "Open");

  struct Step {
    bool set;
    bool value;
    const char* state;
    float arm_deg;
  };
  const Step steps[] = {
      {false, false, "Closed", 0},  // "ON" false from the first state: the from-state rule keeps it closed
      {true, true, "Open", 90},    {true, true, "Open", 90},  // setting it again does not restart the state
      {true, false, "Close", 0},   {true, true, "Open", 90},
  };
  for (const Step& s : steps) {
    if (s.set) anim.set_bool("ON", s.value);
    run(1.2f);
    EXPECT_EQ(anim.current_state_name(), s.state);
    EXPECT_EQ(anim.get_bool("ON"), s.value);
    const float deg = glm::degrees(glm::angle(arm.local_rotation()));
    EXPECT_NEAR(deg, s.arm_deg, 0.5f) << "state " << s.state;
  }
  EXPECT_FALSE(anim.get_bool("never set"));
}

TEST_F(AnimTest, DisabledAnimatorStandsStill) {
  GameObject& o = scene().create("Tiger");
  auto& anim = o.add_component<Animator>();
  anim.add_state("walk", make_slide_clip("walk", Vec3(0), Vec3(0, 0, 10), 1.0f));
  run(0.5f);
  const float z = o.local_position().z;
  // Stopped halfway through the one second walk, so an animator that still ran would visibly
  // change z.
  anim.set_enabled(false);
  run(0.3f);
  EXPECT_FLOAT_EQ(o.local_position().z, z);
}

// ---- IK ----

class IkTest : public AnimTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because scene() needs the loaded scene.
    AnimTest::SetUp();
    body = &scene().create("Character");
    body->set_position(Vec3(10, 0, 0));
    GameObject& leg = scene().create("Leg", body);
    foot = &scene().create("LeftFoot", &leg);
    // With the body at x = 10 the foot rests at (10, -1, 0), the pose that the weights below blend
    // from. It sits two levels under the animator's object, so the bone must be found deeper than
    // its direct children.
    foot->set_local_position(Vec3(0, -1, 0));
    anim = &body->add_component<Animator>();
  }
  GameObject* body = nullptr;
  GameObject* foot = nullptr;
  Animator* anim = nullptr;
};

TEST_F(IkTest, GoalPullsTheNamedBoneByItsWeightWithoutPilingUp) {
  anim->set_ik_position(IkGoal::LeftFoot, Vec3(10, -1, 4));
  struct Case {
    float weight;
    Vec3 expected;
  };
  const Case cases[] = {
      {1.0f, Vec3(10, -1, 4)}, {0.5f, Vec3(10, -1, 2)}, {0.0f, Vec3(10, -1, 0)}, {0.25f, Vec3(10, -1, 1)}};
  for (const Case& c : cases) {
    anim->set_ik_position_weight(IkGoal::LeftFoot, c.weight);
    run(10 * kDt);  // many frames: a partial weight must not creep further each frame
    EXPECT_NEAR(glm::distance(foot->position(), c.expected), 0.0f, 1e-4f) << "weight " << c.weight;
  }
  // The character walks on: the foot keeps its offset from the animated pose, not last frame's.
  body->set_position(Vec3(20, 0, 0));
  anim->set_ik_position(IkGoal::LeftFoot, Vec3(20, -1, 4));
  run(kDt);
  EXPECT_NEAR(glm::distance(foot->position(), Vec3(20, -1, 1)), 0.0f, 1e-4f);
}

// A position goal leaves the bone exactly (to the bit) where placing it by hand would: posed as the
// animation left it, then moved by set_position to the weighted goal, under a leg that is turned
// and stretched, and right under the moving character.
TEST_F(IkTest, APositionGoalPlacesTheBoneExactlyAsSetPositionWould) {
  GameObject& leg = *foot->parent();
  GameObject& hand = scene().create("LeftHand", body);
  hand.set_local_position(Vec3(0.3f, 1.7f, -0.2f));
  leg.set_local_rotation(euler_deg(17.0f, -33.0f, 8.0f));
  leg.set_local_scale(Vec3(1.3f, 0.7f, 1.1f));
  struct Case {
    GameObject* bone;
    IkGoal goal;
    float weight;
  };
  const Case cases[] = {{foot, IkGoal::LeftFoot, 1.0f},
                        {foot, IkGoal::LeftFoot, 0.37f},
                        {&hand, IkGoal::LeftHand, 1.0f},
                        {&hand, IkGoal::LeftHand, 0.61f}};
  for (const Case& c : cases) {
    const Vec3 posed = c.bone->local_position();
    anim->set_ik_position(c.goal, Vec3(10.7f, -0.9f, 4.3f));
    anim->set_ik_position_weight(c.goal, c.weight);
    // Many places, so that a sum taken in another order would round differently somewhere.
    int differ = 0;
    for (int frame = 0; frame < 200; ++frame) {
      const float t = float(frame);
      body->set_position(Vec3(10.0f + 0.41f * t, 0.13f + std::sin(t), -0.07f * t));
      body->set_rotation(euler_deg(3.1f * t, 7.3f * t, 0.0f));
      // By hand, on a copy of the bone in the same place.
      GameObject& copy = scene().create("Copy", c.bone->parent());
      copy.set_local_rotation(c.bone->local_rotation());
      copy.set_local_position(posed);
      copy.set_position(glm::mix(copy.position(), anim->ik_position(c.goal), c.weight));
      const Vec3 expected = copy.local_position();
      run(kDt);
      const Vec3 got = c.bone->local_position();
      differ += std::memcmp(&got, &expected, sizeof got) != 0;
      e.destroy(copy);
    }
    EXPECT_EQ(differ, 0) << c.bone->name() << " weight " << c.weight;
    anim->set_ik_position_weight(c.goal, 0.0f);
    run(kDt);
    c.bone->set_local_position(posed);
  }
}

TEST_F(IkTest, RotationGoalAndHandlerRunInTheAfterFramePassWhileTheirOwnerIsEnabled) {
  GameObject& target = scene().create("leftHand");
  target.set_position_and_rotation(Vec3(12, 0, 0), euler_deg(0, 90, 0));
  auto& owner = body->add_component<Animator>();  // any component will do as the handler's owner
  int calls = 0;
  // The handler sets weights and goals anew on each call, and the foot must reach them within that
  // same frame.
  anim->add_ik_handler(owner, [&](Animator& a) {
    ++calls;
    a.set_ik_position_weight(IkGoal::LeftFoot, 1);
    a.set_ik_rotation_weight(IkGoal::LeftFoot, 1);
    a.set_ik_position(IkGoal::LeftFoot, target.position());
    a.set_ik_rotation(IkGoal::LeftFoot, target.rotation());
  });
  run(kDt);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(glm::distance(foot->position(), Vec3(12, 0, 0)), 0.0f, 1e-4f);
  // A quaternion and its negative are the same turn, so the absolute dot product is compared with
  // 1.
  EXPECT_NEAR(std::abs(glm::dot(foot->rotation(), euler_deg(0, 90, 0))), 1.0f, 1e-4f);
  // Only the owner is switched off; the animator stays enabled, yet the handler must not be called
  // any more.
  owner.set_enabled(false);
  run(3 * kDt);
  EXPECT_EQ(calls, 1);
}

// ---- LegacyAnimation ----

TEST_F(AnimTest, LegacyClipPlaysAndReportsPlayingUntilItsEnd) {
  GameObject& deer = scene().create("Deer");
  auto& clips = deer.add_component<LegacyAnimation>();
  clips.add_clip(make_slide_clip("walk", Vec3(0), Vec3(0, 0, 2), 1.0f), "walk");
  AnimClip loop = make_slide_clip("graze", Vec3(0), Vec3(0, 1, 0), 0.5f);
  loop.loop = true;
  clips.add_clip(loop, "graze");
  // Adding clips starts nothing, and the first one added becomes the player's own clip.
  EXPECT_FALSE(clips.is_playing());
  EXPECT_EQ(clips.clip_name(), "walk");

  ASSERT_TRUE(clips.play("walk"));
  run(0.5f);
  EXPECT_TRUE(clips.is_playing());
  EXPECT_TRUE(clips.is_playing("walk"));
  EXPECT_FALSE(clips.is_playing("graze"));
  EXPECT_NEAR(deer.local_position().z, 1.0f, 0.05f);
  // Brings the total to 1.05 s, just past the one second clip, which then holds its last key.
  run(0.55f);
  EXPECT_FALSE(clips.is_playing());
  EXPECT_FLOAT_EQ(deer.local_position().z, 2.0f);

  ASSERT_TRUE(clips.play("graze"));
  run(2.1f);
  EXPECT_TRUE(clips.is_playing("graze")) << "a looping clip plays on";
  // 2.1 s are four rounds of 0.5 s and 0.1 s of the fifth, which is a fifth of the way up: 0.2.
  EXPECT_NEAR(deer.local_position().y, 0.2f, 0.05f);

  // A failed play returns false and does not disturb the clip that is running.
  EXPECT_FALSE(clips.play("missing"));
  EXPECT_TRUE(clips.is_playing("graze"));

  // The deer's death: the clip is swapped in as the player's own clip and played.
  clips.set_clip(make_slide_clip("Death", Vec3(0), Vec3(0, -1, 0), 0.3f));
  EXPECT_EQ(clips.clip_name(), "Death");
  // Without a name the player's own clip is played, here the one just set.
  ASSERT_TRUE(clips.play());
  run(0.4f);
  EXPECT_FALSE(clips.is_playing());
  EXPECT_FLOAT_EQ(deer.local_position().y, -1.0f);
}

TEST_F(AnimTest, LegacyClipsPlayedOneAfterAnotherWhenTheLastEnds) {
  // The ambient clip loop of the scenes: whenever nothing plays, the next clip starts.
  GameObject& o = scene().create("Props");
  auto& clips = o.add_component<LegacyAnimation>();
  const char* names[] = {"a", "b", "c"};
  for (const char* n : names) clips.add_clip(make_slide_clip(n, Vec3(0), Vec3(1), 0.1f), n);
  std::vector<std::string> order;
  size_t next = 0;
  // One second of frames for clips of 0.1 s leaves ample room for the five starts that are
  // checked.
  for (int f = 0; f < 60; ++f) {
    // Polled before the frame, so a clip that ended in the last frame is followed before the next
    // one runs.
    if (!clips.is_playing()) {
      clips.play(names[next]);
      order.push_back(names[next]);
      next = (next + 1) % 3;
    }
    e.frame(kDt);
  }
  // Must hold before the range of five is taken from the vector below.
  ASSERT_GE(order.size(), 5u);
  EXPECT_EQ((std::vector<std::string>(order.begin(), order.begin() + 5)),
            (std::vector<std::string>{"a", "b", "c", "a", "b"}));
}

// ---- CutscenePlayer ----

class Signals : public Component {
 public:
  // Registers one operation without an argument and one with a float, and records for both the
  // game time of the call, so the tests can check order and timing.
  Signals() {
    register_op("StopRotateTyres", [this] { calls.push_back({"StopRotateTyres", float(engine().time().time)}); });
    register_op_float("SpeedVehiclesLvl3", [this](float v) {
      calls.push_back({"SpeedVehiclesLvl3", float(engine().time().time)});
      value = v;
    });
  }
  struct Call {
    std::string op;
    float at;
  };
  std::vector<Call> calls;
  float value = 0;
};

class CutsceneTest : public AnimTest {
 protected:
  // Builds a two second cutscene that stays hidden: showing its root starts it. The camera track,
  // the car's activation track and the signals act on objects outside that root.
  void SetUp() override {
    AnimTest::SetUp();
    root = &scene().create("Level1_Cutscene");
    // Hidden before the player is added, so that nothing plays until a test shows the root.
    root->set_active(false);
    camera = &scene().create("CutCamera");
    car = &scene().create("CutCar");
    car->set_active(false);
    target = &scene().create("Manager").add_component<Signals>();
    cut = &root->add_component<CutscenePlayer>();
    cut->duration = 2.0f;
    cut->add_placement_track(*camera, {key_at(0, Vec3(0, 5, 0)), key_at(2, Vec3(20, 5, 0))});
    cut->add_activation_track(*car, {{0.5f, true}, {1.5f, false}});
    cut->add_signal(1.0f, *target, "StopRotateTyres");
    // Added after the signal at 1 s on purpose of order: the tests expect calls by time, not by
    // the order of adding.
    cut->add_signal(0.0f, *target, "SpeedVehiclesLvl3", 10.0f);
    cut->add_stopped_handler([this](CutscenePlayer& p) {
      stopped.push_back(&p);
      stopped_at.push_back(float(e.time().time));
    });
  }
  GameObject* root = nullptr;
  GameObject* camera = nullptr;
  GameObject* car = nullptr;
  Signals* target = nullptr;
  CutscenePlayer* cut = nullptr;
  std::vector<CutscenePlayer*> stopped;
  std::vector<float> stopped_at;
};

TEST_F(CutsceneTest, ShowingPlaysTracksAndSignalsAtTheirTimesThenRaisesStoppedOnce) {
  run(0.5f);
  EXPECT_FALSE(cut->is_playing()) << "a hidden cutscene does not play";
  EXPECT_TRUE(target->calls.empty());

  // Play starts after half a second of game time, so times are compared relative to this moment.
  const float t0 = float(e.time().time);
  root->set_active(true);
  EXPECT_TRUE(cut->is_playing());
  run(kDt);
  ASSERT_EQ(target->calls.size(), 1u) << "a signal at 0 fires on the first frame";
  EXPECT_EQ(target->calls[0].op, "SpeedVehiclesLvl3");
  EXPECT_FLOAT_EQ(target->value, 10.0f);

  run(0.5f);
  EXPECT_TRUE(car->active_self());
  // About 0.52 s have played of a track that covers 20 units in 2 s, which gives roughly 5.2.
  EXPECT_NEAR(camera->position().x, 5.0f, 0.4f);
  run(0.5f);
  ASSERT_EQ(target->calls.size(), 2u);
  EXPECT_EQ(target->calls[1].op, "StopRotateTyres");
  EXPECT_NEAR(target->calls[1].at - t0, 1.0f, kDt + 1e-4f);
  // Now at about 1.62 s: past the car's hiding at 1.5 s but before the end at 2 s.
  run(0.6f);
  EXPECT_FALSE(car->active_self());
  EXPECT_TRUE(stopped.empty());

  run(0.5f);
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_EQ(stopped[0], cut) << "the stopped event carries the player";
  EXPECT_NEAR(stopped_at[0] - t0, 2.0f, kDt + 1e-4f);
  EXPECT_FALSE(cut->is_playing());
  // The camera stays at its last key when the play is over; it is not put back.
  EXPECT_FLOAT_EQ(camera->position().x, 20.0f);
  run(1.0f);
  EXPECT_EQ(stopped.size(), 1u) << "once per play";
  EXPECT_EQ(target->calls.size(), 2u);
}

TEST_F(CutsceneTest, ReshowingRestartsAndHidingStopsWithoutTheEvent) {
  root->set_active(true);
  // Past the signal at 1 s, so both signals have fired before the cutscene is hidden.
  run(1.2f);
  root->set_active(false);  // the rewarded skip hides the cutscene
  run(2.0f);
  EXPECT_TRUE(stopped.empty());
  EXPECT_EQ(target->calls.size(), 2u);

  root->set_active(true);
  EXPECT_FLOAT_EQ(cut->time(), 0.0f);
  run(2.1f);
  EXPECT_EQ(stopped.size(), 1u);
  EXPECT_EQ(target->calls.size(), 4u) << "each play calls every signal again";
  // Hidden and shown with no frame between: even this must count as a new play.
  root->set_active(false);
  root->set_active(true);
  run(2.1f);
  EXPECT_EQ(stopped.size(), 2u);
}

TEST_F(CutsceneTest, StoppedHandlerMayHideItsOwnCutscene) {
  // The level controller's end-of-cutscene step hides the cutscene from inside the event.
  int hides = 0;
  // Runs in addition to the handler from SetUp. Hiding the root inside the event stops the player
  // while it is still raising that event, and this must neither raise it again nor keep the other
  // handler from being called.
  cut->add_stopped_handler([&](CutscenePlayer& p) {
    ++hides;
    p.object().set_active(false);
  });
  root->set_active(true);
  run(2.5f);
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(stopped.size(), 1u);
  EXPECT_FALSE(root->active_self());
}

TEST_F(CutsceneTest, StopEndsAtOnceWithTheEvent) {
  root->set_active(true);
  run(0.3f);
  cut->stop();
  // The second stop finds nothing playing and must not raise the event again.
  cut->stop();
  EXPECT_EQ(stopped.size(), 1u);
  run(2.0f);
  EXPECT_EQ(stopped.size(), 1u);
  // Only the signal at 0 was reached; the one at 1 s must not fire after the stop.
  EXPECT_EQ(target->calls.size(), 1u);
}

// ---- PathFollower ----

TEST_F(AnimTest, PathFollowerMovesAtItsSpeedAlongTheSplineAndWrapsOnAClosedPath) {
  GameObject& cart = scene().create("Dolly");
  auto& path = cart.add_component<PathFollower>();
  // A regular 12-gon of radius 20: the spline through it stays close to the circle.
  for (int i = 0; i < 12; ++i) {
    // Steps of 30 degrees. The first point is not repeated at the end, since the closed path joins
    // the last point to it.
    const float a = float(i) * 6.2831853f / 12.0f;
    path.points.push_back(Vec3(20 * std::cos(a), 0, 20 * std::sin(a)));
  }
  path.speed = 10.0f;
  const float len = path.path_length();
  // A full circle would be about 125.7 long; the tolerance covers the spline's small departure
  // from it.
  EXPECT_NEAR(len, 2 * 3.14159265f * 20, 1.5f);

  run(1.0f);
  // The position is a distance along the path, so 10 units a second for one second gives 10.
  EXPECT_NEAR(path.position, 10.0f, 0.01f);
  EXPECT_NEAR(glm::distance(cart.position(), path.point_at(10.0f)), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(cart.position()), 20.0f, 0.3f);
  // Facing along the path: forward is the direction of travel.
  EXPECT_GT(glm::dot(cart.forward(), path.direction_at(path.position)), 0.999f);

  // Distance covered over a stretch matches the speed (arc length, not spline parameter).
  const Vec3 before = cart.position();
  run(0.1f);
  // Six frames cover one unit of path. At radius 20 the straight distance between the ends is
  // almost the same as the arc.
  EXPECT_NEAR(glm::distance(before, cart.position()), 1.0f, 0.02f);

  const float start = path.position;
  // The cast drops the fraction, so one more frame makes sure that at least a full lap is covered.
  const int lap_frames = int(len / 10.0f / kDt) + 1;
  for (int i = 0; i < lap_frames; ++i) e.frame(kDt);
  const float expected = std::fmod(start + float(lap_frames) * kDt * 10.0f, len);
  EXPECT_NEAR(path.position, expected, 0.01f) << "past one lap it wraps";
  EXPECT_LT(path.position, len);

  path.on = false;
  // Switched off, the follower must leave both the object and its own position as they are.
  const Vec3 parked = cart.position();
  run(0.5f);
  EXPECT_EQ(cart.position(), parked);
  EXPECT_NEAR(path.position, expected, 0.01f);
}

TEST_F(AnimTest, PathFollowerStopsAtTheEndOfAnOpenPath) {
  GameObject& car = scene().create("CutVehicle");
  auto& path = car.add_component<PathFollower>();
  path.points = {Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(30, 0, 0)};
  path.closed = false;
  path.speed = 8.0f;
  EXPECT_NEAR(path.path_length(), 30.0f, 0.01f);
  run(1.5f);
  // 1.5 s at 8 units a second is 12, which lies in the second, longer segment; the speed must not
  // change with the spacing of the points.
  EXPECT_NEAR(car.position().x, 12.0f, 0.05f);
  EXPECT_NEAR(car.position().z, 0.0f, 1e-4f);
  run(5.0f);
  // 6.5 s would carry it to 52, so the position is held at the path's length of 30.
  EXPECT_FLOAT_EQ(path.position, 30.0f);
  EXPECT_NEAR(car.position().x, 30.0f, 1e-3f);

  // Points changed at run time: the path follows the new ones.
  path.points = {Vec3(0, 0, 0), Vec3(0, 0, 5)};
  path.position = 1.0f;
  // With no speed the follower still places the object, so position 1 on the new path of length 5
  // puts it at (0, 0, 1), facing along z.
  path.speed = 0.0f;
  run(kDt);
  EXPECT_NEAR(glm::distance(car.position(), Vec3(0, 0, 1)), 0.0f, 1e-3f);
  EXPECT_GT(glm::dot(car.forward(), Vec3(0, 0, 1)), 0.999f);
}

TEST_F(AnimTest, EveryKindOfChangeToThePointsIsFollowedAtOnce) {
  // The follower builds its length table once and keeps it until the points say they changed: after
  // each change it must answer as a follower that never saw the old points.
  struct Case {
    const char* name;
    std::function<void(PathPoints&)> change;
  };
  const std::vector<Case> cases = {
      {"push_back", [](PathPoints& p) { p.push_back(Vec3(10, 0, 20)); }},
      {"emplace_back", [](PathPoints& p) { p.emplace_back(10.0f, 0.0f, 25.0f); }},
      {"a list",
       [](PathPoints& p) {
         p = {Vec3(0, 0, 0), Vec3(0, 0, 4)};
       }},
      {"a vector",
       [](PathPoints& p) {
         p = std::vector<Vec3>{Vec3(0, 0, 0), Vec3(6, 0, 0)};
       }},
      {"another path's points",
       [](PathPoints& p) {
         const PathPoints other{Vec3(0, 0, 0), Vec3(0, 7, 0)};
         p = other;
       }},
      {"cleared, then one point",
       [](PathPoints& p) {
         p.clear();
         p.push_back(Vec3(1, 2, 3));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = scene().create("Walker");
    auto& path = o.add_component<PathFollower>();
    path.closed = false;
    path.points = {Vec3(0, 0, 0), Vec3(10, 0, 0)};
    ASSERT_NEAR(path.path_length(), 10.0f, 1e-3f);  // the table is built
    c.change(path.points);
    auto& fresh = scene().create("Fresh").add_component<PathFollower>();
    fresh.closed = false;
    fresh.points = path.points.values();
    EXPECT_EQ(path.path_length(), fresh.path_length());
    EXPECT_NE(path.path_length(), 10.0f);
    EXPECT_EQ(path.point_at(3.0f), fresh.point_at(3.0f));
  }
}

// The follower remembers where along its table it last looked: what it answers must not depend on
// what it was asked before. Asked in every order (creeping on, backwards, leaps, round the wrap,
// right on its samples, on a repeated point), it answers as a follower asked nothing before.
TEST_F(AnimTest, PathFollowerAnswersTheSameWhateverItWasAskedBefore) {
  const std::vector<Vec3> points = {Vec3(0, 0, 0),  Vec3(10, 0, 0),  Vec3(10, 0, 0),
                                    Vec3(14, 0, 9), Vec3(-3, 0, 20), Vec3(-8, 0, 4)};
  GameObject& car = scene().create("Traffic");
  auto& path = car.add_component<PathFollower>();
  path.points = points;
  const float len = path.path_length();
  std::vector<float> asks;
  for (float d = 0.0f; d < 12.0f; d += 0.21f) asks.push_back(d);  // creeping on
  for (float d = 12.0f; d > 2.0f; d -= 0.37f) asks.push_back(d);  // backwards
  for (float d : {40.0f, 1.0f, len - 0.01f, len + 0.5f, -0.5f, len * 0.5f, 0.0f, len}) asks.push_back(d);
  for (int k = 0; k <= 30; ++k) asks.push_back(len * float(k) / 30.0f);
  for (float d : asks) {
    GameObject& fresh_obj = scene().create("Fresh");
    auto& fresh = fresh_obj.add_component<PathFollower>();
    fresh.points = points;
    const Vec3 p = path.point_at(d), q = fresh.point_at(d);
    EXPECT_EQ(p.x, q.x) << "at " << d;
    EXPECT_EQ(p.z, q.z) << "at " << d;
    EXPECT_EQ(path.direction_at(d), fresh.direction_at(d)) << "at " << d;
    engine().destroy(fresh_obj);
  }
}

}  // namespace
}  // namespace ks
