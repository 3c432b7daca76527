/*
 * Drives a walking character through a real engine loop at 60 frames a second and checks where it
 * goes, how fast, which gait it reports and where its camera ends up. The fixture builds a ground,
 * a camera object and a walker with body, capsule, figure and animator; tests then feed keys
 * through hold() or place objects directly and read the results back. Input mapping is also tested
 * without stepping frames, by calling read_walk_input() on a bare Input or after sending pointer
 * events to an on-screen stick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "vehicle/walking_character.h"

namespace ks {
namespace {

// Heading in degrees about the vertical: 0 faces +z, 90 faces +x, and the result lies within
// -180..180.
float yaw_of(const GameObject& o) { return glm::degrees(std::atan2(o.forward().x, o.forward().z)); }

class WalkerTest : public ::testing::Test {
 protected:
  WalkerTest() {
    log_set_stderr(false);
    GameObject& g = eng.create_object("Ground");
    // The box is 1 m thick and centred at -0.5, so its top is y = 0, the level the walker's feet
    // stand on.
    g.add_component<BoxCollider>(Vec3(400, 1, 400), Vec3(0, -0.5f, 0));
    cam = &eng.create_object("Walk_Camera");
    person = &eng.create_object("Walker");
    auto& rb = person->add_component<Rigidbody>();
    rb.set_mass(70.0f);
    rb.set_constraints(Freeze::Rotation);
    // The centre is half the 1.8 m height, which puts the bottom of the capsule at the object's
    // origin: position() is where the feet are.
    person->add_component<CapsuleCollider>(0.32f, 1.8f, 1, Vec3(0, 0.9f, 0));
    walker = &person->add_component<WalkingCharacter>();
    walker->camera = cam->handle();
    build_figure(*person->scene(), *person, FigureLook{});
    anim = &person->add_component<Animator>();
    add_walker_states(*anim);
    person->set_position({0, 0.02f, 0});
  }
  ~WalkerTest() override { log_reset(); }

  // Steps whole frames with the keys down, then releases them, so a following call starts with
  // none held. The frame count is rounded, not cut: 1/60 s times 60 can land just under 1 and must
  // still give one frame.
  void hold(std::initializer_list<Key> keys, float seconds) {
    const int frames = int(std::lround(seconds * 60.0f));
    for (int i = 0; i < frames; ++i) {
      eng.input().begin_frame();
      for (Key k : keys) eng.input().set_key(k, true);
      eng.frame(1.0f / 60.0f);
    }
    eng.input().begin_frame();
    for (Key k : keys) eng.input().set_key(k, false);
  }
  void idle(float seconds) { hold({}, seconds); }

  Engine eng;
  PhysicsWorld world;
  GameObject* cam = nullptr;
  GameObject* person = nullptr;
  WalkingCharacter* walker = nullptr;
  Animator* anim = nullptr;
};

struct WalkCase {
  const char* name;
  std::vector<Key> keys;
  float camera_yaw;
  Vec3 direction;  // expected way of travel, world axes
  float speed;     // m/s once under way
  // Compared with both walker->gait() and the animator's state name, so the two have to use the
  // same strings.
  const char* gait;
};

TEST_F(WalkerTest, KeysWalkAndRunInTheCamerasFrameAndTheFigureFacesItsWay) {
  const WalkCase cases[] = {
      {"forward", {Key::W}, 0.0f, {0, 0, 1}, 2.2f, "Walk"},
      {"arrow back", {Key::Down}, 0.0f, {0, 0, -1}, 2.2f, "Walk"},
      {"right", {Key::D}, 0.0f, {1, 0, 0}, 2.2f, "Walk"},
      {"run forward", {Key::Up, Key::LeftShift}, 0.0f, {0, 0, 1}, 5.5f, "Run"},
      {"forward, camera turned right", {Key::W}, 90.0f, {1, 0, 0}, 2.2f, "Walk"},
      {"left, camera turned round", {Key::A}, 180.0f, {1, 0, 0}, 2.2f, "Walk"},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one walker, so place, heading and speed are reset and it stands for 18
    // frames before the start point is taken; otherwise one case's motion would leak into the
    // next.
    person->set_position({0, 0.02f, 0});
    person->set_rotation(Quat(1, 0, 0, 0));
    person->get_component<Rigidbody>()->set_velocity(Vec3(0.0f));
    cam->set_rotation(glm::angleAxis(glm::radians(c.camera_yaw), Vec3(0, 1, 0)));
    idle(0.3f);
    std::vector<Key> keys = c.keys;
    const Vec3 from = person->position();
    const int frames = 90;
    // Stepped by hand instead of with hold(), because speed and gait must be read while the keys
    // are still down. 90 frames are 1.5 s, enough to get up to speed.
    for (int i = 0; i < frames; ++i) {
      eng.input().begin_frame();
      for (Key k : keys) eng.input().set_key(k, true);
      eng.frame(1.0f / 60.0f);
    }
    Vec3 moved = person->position() - from;
    // Only travel over the ground counts; settling in height would tilt the direction. A dot
    // product above 0.99 allows about 8 degrees of error.
    moved.y = 0.0f;
    EXPECT_GT(glm::dot(glm::normalize(moved), c.direction), 0.99f) << "moved " << moved.x << ", " << moved.z;
    EXPECT_NEAR(walker->speed(), c.speed, 0.15f);
    EXPECT_EQ(walker->gait(), c.gait);
    EXPECT_EQ(anim->current_state_name(), c.gait);
    const float want_yaw = glm::degrees(std::atan2(c.direction.x, c.direction.z));
    // remainder() takes the short way round: a yaw of -179 against a wanted 180 differs by -359,
    // which becomes 1 degree.
    EXPECT_NEAR(std::fabs(std::remainder(yaw_of(*person) - want_yaw, 360.0f)), 0.0f, 1.0f) << "faces where it walks";
    eng.input().begin_frame();
    for (Key k : keys) eng.input().set_key(k, false);
  }
}

TEST_F(WalkerTest, LettingGoStopsWithinAStrideAndStandsIdle) {
  hold({Key::W, Key::LeftShift}, 1.5f);
  // Fatal on failure, since the stopping checks below mean nothing unless it was running. Carrying
  // on at that speed would cover over 5 m in the second that follows, against the 1.5 m allowed.
  ASSERT_GT(walker->speed(), 5.0f);
  const Vec3 at = person->position();
  idle(1.0f);
  EXPECT_LT(walker->speed(), 0.05f);
  EXPECT_LT(glm::length(person->position() - at), 1.5f) << "it slows at its acceleration, no sliding on";
  EXPECT_EQ(anim->current_state_name(), "Idle");
  EXPECT_NEAR(person->up().y, 1.0f, 1e-4f) << "rotation is frozen: it never tips over";
}

TEST_F(WalkerTest, ScriptedInputTakesOverFromTheDevicesUntilCleared) {
  WalkInput in;
  in.move = {0.0f, 1.0f};
  in.run = true;
  walker->set_scripted_input(in);
  hold({Key::S}, 1.0f);  // the keys say back; the script says forward
  // Sign and size both matter: obeying S would give a negative z, and walking at 2.2 m/s for a
  // second would barely pass 2 m.
  EXPECT_GT(person->position().z, 2.0f);
  EXPECT_EQ(walker->gait(), "Run");
  walker->clear_scripted_input();
  idle(0.5f);
  EXPECT_EQ(walker->gait(), "Idle");
}

TEST_F(WalkerTest, ControllerStickWalksAndRunsWhenPushedFar) {
  struct StickCase {
    float x, y;
    bool run;
    Vec2 move;
  };
  // Stick y is negative when pushed forward, so it flips sign in move. Past the dead zone the
  // value is passed on unscaled: 0.5 stays 0.5 and walks, full deflection runs.
  const StickCase cases[] = {{0.1f, -0.1f, false, {0, 0}},  // inside the dead zone
                             {0.0f, -0.5f, false, {0, 0.5f}},
                             {0.0f, -1.0f, true, {0, 1.0f}},
                             {1.0f, 0.0f, true, {1.0f, 0}}};
  Input in;
  in.set_pad_connected(true);
  for (const StickCase& c : cases) {
    in.set_pad_axis(PadAxis::LeftX, c.x);
    in.set_pad_axis(PadAxis::LeftY, c.y);
    const WalkInput w = read_walk_input(in, nullptr);
    EXPECT_NEAR(w.move.x, c.move.x, 1e-5f);
    EXPECT_NEAR(w.move.y, c.move.y, 1e-5f);
    EXPECT_EQ(w.run, c.run);
  }
  // The stick still stands at x = 1 from the last case, so -1 shows that the key replaces it;
  // adding the two would give 0.
  in.set_key(Key::A, true);
  EXPECT_EQ(read_walk_input(in, nullptr).move, Vec2(-1, 0)) << "keys come before the stick";
}

TEST_F(WalkerTest, OnScreenStickFollowsTheFingerWithinItsRadiusAndCentresOnRelease) {
  UiSystem ui;
  GameObject& canvas = ui::make_canvas(*person->scene(), "Walk_Canvas");
  Image& base = ui::make_image(canvas, "Stick", {0.5f, 0.5f}, {0, 0}, {200, 200});
  auto& stick = base.object().add_component<WalkJoystick>();
  Image& knob = ui::make_image(base.object(), "Knob", {0.5f, 0.5f}, {0, 0}, {60, 60});
  stick.knob = knob.object().handle();
  stick.radius = 70.0f;
  const Vec2 c = base.screen_rect().center();
  // Radius and knob position are in canvas units while pointer events are in screen pixels, so
  // offsets are multiplied by the canvas scale.
  const float px = canvas.get_component<Canvas>()->scale_factor();

  PointerEvent e;
  // Screen y grows downwards, hence the minus for up. 35 of the 70 unit radius gives 0.5 on each
  // axis.
  e.position = c + Vec2(35.0f * px, -35.0f * px);  // up and right, half way out
  stick.on_pointer_down(e);
  EXPECT_NEAR(stick.value().x, 0.5f, 1e-3f);
  EXPECT_NEAR(stick.value().y, 0.5f, 1e-3f) << "up the screen is forward";
  EXPECT_NEAR(knob.object().local_position().x, 35.0f, 1e-2f);
  e.position = c + Vec2(0.0f, 300.0f * px);  // far below: clamped to the rim
  stick.on_drag(e);
  EXPECT_NEAR(glm::length(stick.value()), 1.0f, 1e-4f);
  EXPECT_LT(stick.value().y, -0.99f);
  const WalkInput w = read_walk_input(eng.input(), &stick);
  EXPECT_TRUE(w.run) << "the stick at its rim runs";
  stick.on_pointer_up(e);
  EXPECT_EQ(stick.value(), Vec2(0.0f));
  EXPECT_EQ(knob.object().local_position(), Vec3(0.0f));
}

TEST_F(WalkerTest, CameraSitsBehindAndSnapsWhenTheCharacterIsPlacedElsewhere) {
  auto& follow = cam->add_component<WalkingCamera>();
  follow.target = person->handle();
  person->set_rotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)));
  idle(0.1f);
  const Vec3 off = cam->position() - person->position();
  EXPECT_NEAR(off.x, -follow.distance, 0.05f) << "behind a character facing +x";
  EXPECT_NEAR(off.y, follow.height, 0.05f);
  // Allows the camera to tilt down by up to about 37 degrees.
  EXPECT_GT(cam->forward().x, 0.8f) << "looking at it";

  // Placed beside a car 40 m away: the camera does not fly there, it is there.
  person->set_position({0, 0.02f, 40});
  person->set_rotation(Quat(1, 0, 0, 0));
  // A single frame, so a camera that eased over the 40 m would still be far short of its place.
  idle(1.0f / 60.0f);
  EXPECT_NEAR(cam->position().z, 40.0f - follow.distance, 0.05f);
}

TEST_F(WalkerTest, AWallBehindTheCharacterPullsTheCameraInFrontOfIt) {
  auto& follow = cam->add_component<WalkingCamera>();
  follow.target = person->handle();
  // Clears bit 9 alone, so the wall, left on its own layer, still blocks the view.
  follow.obstruction_mask = ~(1u << 9);
  person->set_layer(9);  // the character's own body never blocks its camera
  GameObject& wall = eng.create_object("Wall");
  wall.set_position({0, 2, -2.5f});
  // 0.4 m thick around z = -2.5, so the near face is at -2.3, the limit checked below. The test
  // needs follow.distance to be larger than that.
  wall.add_component<BoxCollider>(Vec3(10, 4, 0.4f));
  idle(0.1f);
  EXPECT_GT(cam->position().z, -2.3f) << "in front of the wall, not behind it";
  EXPECT_LT(cam->position().z, -0.5f) << "still behind the character";
  wall.set_active(false);
  // Much longer than the 0.1 s given for pulling in, leaving the camera time to ease back out.
  idle(2.0f);
  EXPECT_NEAR(cam->position().z, -follow.distance, 0.1f) << "back out once the wall is gone";
}

}  // namespace
}  // namespace ks
