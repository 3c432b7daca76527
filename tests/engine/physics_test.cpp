#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"

namespace ks {
namespace {

// Writes every contact callback it gets as "<event>:<other's tag>".
struct Recorder : Component {
  // Borrowed, not owned: the vector must outlive every step that can still deliver a callback to
  // this component.
  std::vector<std::string>* out = nullptr;
  std::function<void(Recorder&, Collider&)> on_enter;
  explicit Recorder(std::vector<std::string>* o) : out(o) {}
  void on_trigger_enter(Collider& other) override {
    out->push_back("enter:" + other.object().tag());
    // Runs after the entry is written, so the event is on record even when the hook destroys this
    // very object.
    if (on_enter) on_enter(*this, other);
  }
  void on_trigger_stay(Collider& other) override { out->push_back("stay:" + other.object().tag()); }
  void on_trigger_exit(Collider& other) override { out->push_back("exit:" + other.object().tag()); }
  void on_collision_enter(const Collision& c) override { out->push_back("hit:" + c.other->tag()); }
};

int count(const std::vector<std::string>& v, const std::string& s) { return int(std::count(v.begin(), v.end(), s)); }

class PhysicsTest : public ::testing::Test {
 protected:
  // Done in the constructor because TriggerTest builds and steps its scene in its own constructor,
  // which runs before SetUp would.
  PhysicsTest() { log_set_stderr(false); }
  ~PhysicsTest() override { log_reset(); }

  GameObject& make(const std::string& name, Vec3 pos, const std::string& tag = "Untagged") {
    GameObject& o = eng.create_object(name);
    o.set_position(pos);
    o.set_tag(tag);
    return o;
  }
  GameObject& ground() {
    // The box is 1 m high and centred at y = -0.5, so its top face lies at y = 0 and a unit box
    // rests with its centre at 0.5. Having no Rigidbody makes it static.
    GameObject& g = make("Ground", Vec3(0, -0.5f, 0), "ground");
    g.add_component<BoxCollider>(Vec3(100, 1, 100));
    return g;
  }
  void step(int n = 1) {
    // A frame exactly as long as the fixed delta holds one physics step, so n frames are n steps.
    for (int i = 0; i < n; ++i) eng.frame(GameTime::kFixedDelta);
  }

  // Members are built in this order and destroyed in reverse, so the world is created after the
  // engine and goes before it.
  Engine eng;
  PhysicsWorld world;
};

// ---------------------------------------------------------------------------------------------
// Bodies
// ---------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, DragDampsVelocityByTheStepRule) {
  struct Case {
    float drag;
    bool angular;
  };
  const Case cases[] = {{0.01f, false}, {10.0f, false}, {100.0f, false}, {0.01f, true}, {10.0f, true}, {100.0f, true}};
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "drag " << c.drag << (c.angular ? " angular" : " linear"));
    GameObject& o = make("Body", Vec3(x, 10, 0));
    x += 10;
    o.add_component<SphereCollider>(0.5f);
    auto& rb = o.add_component<Rigidbody>();
    rb.set_use_gravity(false);
    // Cleared first so that a default angular drag cannot add to the one under test.
    rb.set_angular_drag(0.0f);
    if (c.angular) {
      rb.set_angular_drag(c.drag);
      rb.set_angular_velocity(Vec3(0, 4, 0));
    } else {
      rb.set_drag(c.drag);
      rb.set_velocity(Vec3(0, 0, 4));
    }
    const int steps = 7;
    step(steps);
    // Each step divides the speed by 1 + drag * dt. With drag 10 and a step of 0.02 s that is 1.2,
    // so 4 falls to about 1.12 after 7 steps. With drag 100 the divisor is 3: the speed shrinks
    // towards zero but does not change sign.
    const double expect = 4.0 * std::pow(1.0 / (1.0 + c.drag * GameTime::kFixedDelta), steps);
    const float got = c.angular ? rb.angular_velocity().y : rb.velocity().z;
    EXPECT_NEAR(got, expect, 1e-4 * 4.0);
    // Takes the finished body out of the simulation before the next case.
    o.set_active(false);
  }
}

TEST_F(PhysicsTest, BodyAddedAtRunTimeFallsAndLandsWithOneHit) {
  ground();
  GameObject& box = make("Crate", Vec3(0, 3, 0));
  box.add_component<BoxCollider>(Vec3(1));
  std::vector<std::string> log;
  box.add_component<Recorder>(&log);
  step(10);
  EXPECT_FLOAT_EQ(box.position().y, 3.0f) << "without a body a collider is static";

  box.add_component<Rigidbody>();
  step(10);
  EXPECT_LT(box.position().y, 2.9f);
  step(150);  // lands, then rests for a long while
  // Resting height is half the crate above the ground's top face at y = 0.
  EXPECT_NEAR(box.position().y, 0.5f, 0.05f);
  EXPECT_EQ(count(log, "hit:ground"), 1) << "a pair touching for many steps enters once";
}

TEST_F(PhysicsTest, KinematicAndFrozenBodiesHoldStill) {
  ground();
  struct Case {
    const char* name;
    std::function<void(Rigidbody&)> setup;
    Vec3 push;
  };
  const Case cases[] = {
      {"kinematic", [](Rigidbody& rb) { rb.set_kinematic(true); }, Vec3(0)},
      {"frozen", [](Rigidbody& rb) { rb.set_constraints(Freeze::All); }, Vec3(0)},
      {"frozen, pushed", [](Rigidbody& rb) { rb.set_constraints(Freeze::All); }, Vec3(3, 3, 3)},
      {"kinematic, pushed", [](Rigidbody& rb) { rb.set_kinematic(true); }, Vec3(3, 3, 3)},
  };
  float x = -20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = make(c.name, Vec3(x, 4, 0));
    x += 5;
    o.set_rotation(euler_deg(10, 20, 30));
    const Quat start_rot = o.rotation();
    o.add_component<BoxCollider>(Vec3(1));
    auto& rb = o.add_component<Rigidbody>();
    c.setup(rb);
    // Lets the body enter the simulation with its settings before it is pushed.
    step(1);
    rb.set_velocity(c.push);
    rb.add_force(c.push * 100.0f);
    rb.add_torque(c.push * 100.0f);
    step(60);
    // x has already moved on to the next case, so x - 5 is where this one started.
    EXPECT_NEAR(glm::length(o.position() - Vec3(x - 5, 4, 0)), 0.0f, 1e-4f);
    // The absolute value is needed because a quaternion and its negative describe the same
    // rotation.
    EXPECT_NEAR(std::fabs(glm::dot(o.rotation(), start_rot)), 1.0f, 1e-5f);
  }
}

TEST_F(PhysicsTest, MovingABodyWhileAddingAColliderTeleportsIt) {
  GameObject& o = make("Crate", Vec3(0, 5, 0));
  o.add_component<BoxCollider>(Vec3(1));
  auto& rb = o.add_component<Rigidbody>();
  rb.set_use_gravity(false);
  step(2);
  // The object is moved and its body rebuilt before the same step. The rebuild has to start from
  // the new place; taking the body's last simulated position would put the crate back at x = 0.
  o.set_position(Vec3(20, 5, 0));
  o.add_component<SphereCollider>(0.5f, Vec3(0, 1, 0));  // the body is rebuilt in the same step
  step(1);
  EXPECT_NEAR(o.position().x, 20.0f, 1e-4f);
  auto hit = physics::raycast(Vec3(20, 20, 0), Vec3(0, -1, 0), 50.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &o);
  // The sphere's centre is 1 m above the body at y = 5 and its radius is 0.5, so its top is at
  // 6.5. A hit at 5.5 would mean that the ray met only the box.
  EXPECT_NEAR(hit->point.y, 6.5f, 1e-3f) << "the new child shape sits on the body where it was put";
}

TEST_F(PhysicsTest, FrozenAxesKeepTheOthersFree) {
  GameObject& o = make("Slider", Vec3(0, 5, 0));
  o.add_component<SphereCollider>(0.5f);
  auto& rb = o.add_component<Rigidbody>();
  // The flags combine as bits: one position axis and all rotation are held, leaving X and Z free.
  rb.set_constraints(Freeze::PositionY | Freeze::Rotation);
  step(1);
  rb.set_velocity(Vec3(2, 0, 0));
  // 50 steps of 0.02 s are one second, so 2 m/s gives about 2 m.
  step(50);
  EXPECT_FLOAT_EQ(o.position().y, 5.0f) << "gravity does not move a frozen axis";
  EXPECT_NEAR(o.position().x, 2.0f, 0.05f);
}

TEST_F(PhysicsTest, KinematicBodyFollowsItsObjectAndPushes) {
  ground();
  GameObject& pusher = make("Pusher", Vec3(-3, 0.5f, 0));
  pusher.add_component<BoxCollider>(Vec3(1));
  pusher.add_component<Rigidbody>().set_kinematic(true);
  GameObject& crate = make("Crate", Vec3(0, 0.5f, 0));
  crate.add_component<BoxCollider>(Vec3(1));
  crate.add_component<Rigidbody>();
  step(20);
  // 100 moves of 0.05 m carry the pusher from -3 to 2, which puts its front face at 2.5. The crate
  // started at 0 and has to be ahead of that face.
  for (int i = 0; i < 100; ++i) {
    pusher.set_position(pusher.position() + Vec3(0.05f, 0, 0));
    step();
  }
  EXPECT_NEAR(pusher.position().x, 2.0f, 1e-4f);
  EXPECT_GT(crate.position().x, 2.5f) << "the kinematic body moved through where the crate was";
}

// ---------------------------------------------------------------------------------------------
// Triggers
// ---------------------------------------------------------------------------------------------

class TriggerTest : public PhysicsTest {
 protected:
  // A ball flying along +X at 5 m/s through a 2 m trigger box at the origin.
  TriggerTest() : volume(make("Zone", Vec3(0, 1, 0), "speed")), ball(make("Ball", Vec3(-3, 1, 0), "Player")) {
    volume.add_component<BoxCollider>(Vec3(2, 2, 2), Vec3(0), true);
    ball.add_component<SphereCollider>(0.25f);
    body = &ball.add_component<Rigidbody>();
    body->set_use_gravity(false);
    ball.add_component<Recorder>(&ball_log);
    volume.add_component<Recorder>(&zone_log);
    step(1);
    body->set_velocity(Vec3(5, 0, 0));
  }
  GameObject& volume;
  GameObject& ball;
  Rigidbody* body = nullptr;
  std::vector<std::string> ball_log, zone_log;
};

TEST_F(TriggerTest, EnterStayExitArriveInOrderOnBothSides) {
  // 60 steps at 0.1 m each take the ball from -3 to 3, well clear of the far side, so the exit is
  // included.
  step(60);
  ASSERT_FALSE(ball_log.empty());
  EXPECT_EQ(ball_log.front(), "enter:speed");
  EXPECT_EQ(ball_log.back(), "exit:speed");
  EXPECT_EQ(count(ball_log, "enter:speed"), 1);
  EXPECT_EQ(count(ball_log, "exit:speed"), 1);
  // 2.5 m of overlap at 5 m/s is about 25 steps: one enter, one exit, stays between.
  EXPECT_NEAR(count(ball_log, "stay:speed"), 23, 2);
  for (size_t i = 1; i + 1 < ball_log.size(); ++i) EXPECT_EQ(ball_log[i], "stay:speed");
  // Equal lengths mean that each event the ball received had a counterpart on the zone.
  ASSERT_EQ(zone_log.size(), ball_log.size());
  EXPECT_EQ(zone_log.front(), "enter:Player");
}

TEST_F(TriggerTest, RetaggedVolumeIsSeenWithItsNewTag) {
  step(60);
  // Changed while nothing overlaps. The way back must report the new tag, so the name may not be
  // remembered from the first pass.
  volume.set_tag("stop");
  body->set_velocity(Vec3(-5, 0, 0));
  step(60);
  EXPECT_EQ(count(ball_log, "enter:speed"), 1);
  EXPECT_EQ(count(ball_log, "enter:stop"), 1);
  EXPECT_EQ(ball_log.back(), "exit:stop");
}

TEST_F(TriggerTest, DisabledVolumeLeavesSilentlyAndReentersFresh) {
  // 25 steps of 0.1 m bring the ball from -3 to -0.5.
  step(25);  // inside
  ASSERT_EQ(count(ball_log, "enter:speed"), 1);
  volume.get_component<BoxCollider>()->set_enabled(false);
  // Covers the steps in which a late exit could still arrive; after that the log must not grow at
  // all, so stays have ended too.
  step(2);
  EXPECT_EQ(count(ball_log, "exit:speed"), 0) << "disabling while overlapping gives no exit";
  const size_t quiet = ball_log.size();
  step(2);
  EXPECT_EQ(ball_log.size(), quiet);
  // The ball is still inside, near x = -0.1. The overlap counts as a new one and gives a second
  // enter rather than resuming with a stay.
  volume.get_component<BoxCollider>()->set_enabled(true);
  step(1);
  EXPECT_EQ(ball_log.back(), "enter:speed");
  EXPECT_EQ(count(ball_log, "enter:speed"), 2);
}

TEST_F(TriggerTest, ChangesInsideTheirOwnCallbackAreSafe) {
  struct Case {
    const char* name;
    std::function<void(Recorder&, Collider&)> act;
  };
  const Case cases[] = {
      {"destroy own object", [](Recorder& r, Collider&) { engine().destroy(r.object()); }},
      {"hide own object", [](Recorder& r, Collider&) { r.object().set_active(false); }},
      {"destroy own collider",
       [](Recorder& r, Collider&) { engine().destroy_component(*r.object().get_component<Collider>()); }},
      {"destroy own body",
       [](Recorder& r, Collider&) { engine().destroy_component(*r.object().get_component<Rigidbody>()); }},
      {"destroy the other", [](Recorder&, Collider& other) { engine().destroy(other.object()); }},
      {"hide the other", [](Recorder&, Collider& other) { other.object().set_active(false); }},
      {"add a body to the other", [](Recorder&, Collider& other) { other.object().add_component<Rigidbody>(); }},
  };
  float z = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    z += 10;
    GameObject& zone = make("Zone", Vec3(0, 1, z), "speed");
    zone.add_component<BoxCollider>(Vec3(2), Vec3(0), true);
    GameObject& b = make("Ball", Vec3(-2, 1, z), "Player");
    b.add_component<SphereCollider>(0.25f);
    auto& rb = b.add_component<Rigidbody>();
    rb.set_use_gravity(false);
    std::vector<std::string> log;
    b.add_component<Recorder>(&log).on_enter = c.act;
    step(1);
    rb.set_velocity(Vec3(5, 0, 0));
    step(40);
    EXPECT_EQ(count(log, "enter:speed"), 1);
  }
}

TEST_F(PhysicsTest, TriggerOnAChildOfABodyReportsToTheBodyObjectAndFollowsIt) {
  GameObject& zone = make("Zone", Vec3(0, 1, 10), "fuel");
  zone.add_component<BoxCollider>(Vec3(4, 2, 2), Vec3(0), true);
  // The car has a body but no collider of its own, so any event it hears must have come through
  // the child's sensor.
  GameObject& car = make("Car", Vec3(0, 1, 0), "Player");
  auto& rb = car.add_component<Rigidbody>();
  rb.set_use_gravity(false);
  GameObject& sensor = eng.persistent_scene().create("Sensor", &car);
  sensor.add_component<BoxCollider>(Vec3(1), Vec3(0), true);
  std::vector<std::string> car_log, sensor_log;
  car.add_component<Recorder>(&car_log);
  sensor.add_component<Recorder>(&sensor_log);
  step(1);
  rb.set_velocity(Vec3(0, 0, 10));
  // 80 steps at 0.2 m each reach z = 16, beyond the zone that spans 9 to 11. Both shapes are
  // triggers, and the pair still reports.
  step(80);
  EXPECT_EQ(count(car_log, "enter:fuel"), 1);
  EXPECT_EQ(count(sensor_log, "enter:fuel"), 1);
  EXPECT_EQ(count(car_log, "exit:fuel"), 1);
}

// A traffic car: a kinematic body moved by its object every frame, with a volume on a child. The
// volume is bounded where the car is at each step, so it meets what lies ahead, asleep or static,
// and leaves it behind.
TEST_F(PhysicsTest, VolumeRidingAMovedKinematicCarMeetsRestingAndStaticThings) {
  struct Case {
    const char* what;
    bool dynamic;  // a crate that fell asleep on the ground, else a static stop zone
  };
  const Case cases[] = {{"a resting crate", true}, {"a static zone", false}};
  ground();
  float x = -20.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& thing = make("Thing", Vec3(x, 0.5f, 20), "thing");
    if (c.dynamic) {
      thing.add_component<BoxCollider>(Vec3(1));
      thing.add_component<Rigidbody>();
    } else {
      thing.add_component<BoxCollider>(Vec3(1), Vec3(0), true);
    }
    GameObject& car = make("Traffic_Car", Vec3(x, 0.8f, 0), "Traffic");
    car.add_component<Rigidbody>().set_kinematic(true);
    car.add_component<BoxCollider>(Vec3(1.8f, 1.2f, 4.0f), Vec3(0, 0.4f, 0));
    GameObject& volume = eng.persistent_scene().create("Car_Volume", &car);
    volume.set_tag("Car");
    volume.add_component<BoxCollider>(Vec3(2.6f, 1.8f, 5.0f), Vec3(0, 0.4f, 0), true);
    std::vector<std::string> log;
    volume.add_component<Recorder>(&log);
    step(200);  // the crate settles and sleeps meanwhile
    ASSERT_EQ(count(log, "enter:thing"), 0);
    // 10 m/s up the road, placed by the game each frame as a path follower does, 40 m in all.
    for (int i = 0; i < 240; ++i) {
      car.set_position_and_rotation(car.position() + Vec3(0, 0, 10.0f / 60.0f), car.rotation());
      eng.frame(1.0f / 60.0f);
    }
    EXPECT_EQ(count(log, "enter:thing"), 1);
    EXPECT_EQ(count(log, "exit:thing"), 1) << "the car ends 20 m past it";
    thing.set_active(false);
    car.set_active(false);
    x += 20.0f;
  }
}

// Volumes riding a moved kinematic car are placed where their own objects are, whichever way they
// hang off the car: checked against a free volume built at the same world placement.
TEST_F(PhysicsTest, RidingVolumeSitsWhereItsObjectIs) {
  struct Case {
    const char* how;
    Vec3 car_scale;
    Vec3 local_pos;
    Quat local_rot;
    bool grandchild;  // under a plain child of the car rather than on the child itself
  };
  const Case cases[] = {
      {"plain child", Vec3(1), Vec3(0), Quat(1, 0, 0, 0), false},
      {"plain child of a scaled car", Vec3(2, 1, 1.5f), Vec3(0), Quat(1, 0, 0, 0), false},
      {"child set off to the side", Vec3(1), Vec3(1.5f, 0, -0.5f), Quat(1, 0, 0, 0), false},
      {"child turned", Vec3(1), Vec3(0), euler_deg(0, 90, 0), false},
      {"plain grandchild", Vec3(1), Vec3(0), Quat(1, 0, 0, 0), true},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    GameObject& car = make("Traffic_Car", Vec3(x, 0.8f, 0), "Traffic");
    car.set_local_scale(c.car_scale);
    car.add_component<Rigidbody>().set_kinematic(true);
    car.add_component<BoxCollider>(Vec3(1.8f, 1.2f, 4.0f));
    GameObject* holder = &car;
    if (c.grandchild) holder = &eng.persistent_scene().create("Mount", &car);
    GameObject& volume = eng.persistent_scene().create("Car_Volume", holder);
    volume.set_local_position(c.local_pos);
    volume.set_local_rotation(c.local_rot);
    const Vec3 size(2.6f, 1.8f, 5.0f), center(0.2f, 0.4f, 1.0f);
    auto& box = volume.add_component<BoxCollider>(size, center, true);
    step(1);
    // Placed by the game between steps, as a path follower does: moved and turned.
    car.set_position_and_rotation(Vec3(x + 3.0f, 0.8f, 7.0f), euler_deg(0, 30, 0));
    step(1);
    GameObject& ref = make("Reference", volume.position());
    ref.set_rotation(volume.rotation());
    ref.set_local_scale(volume.lossy_scale());
    auto& ref_box = ref.add_component<BoxCollider>(size, center, true);
    world.flush();
    Vec3 mn, mx, ref_mn, ref_mx;
    box.bounds(mn, mx);
    ref_box.bounds(ref_mn, ref_mx);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(mn[i], ref_mn[i], 1e-4f) << "axis " << i;
      EXPECT_NEAR(mx[i], ref_mx[i], 1e-4f) << "axis " << i;
    }
    EXPECT_GT(mx.x - mn.x, 1.0f) << "a real box, not an empty one";
    car.set_active(false);
    ref.set_active(false);
    x += 30.0f;
  }
}

// Static colliders and free volumes are looked at only when the game moved one of them: a change of
// any kind after a long quiet spell still reaches the step right after it.
TEST_F(PhysicsTest, StaticVolumeMovedAfterAQuietSpellMeetsARestingCrateAtOnce) {
  struct Case {
    const char* how;
    std::function<void(GameObject& mount, GameObject& zone, BoxCollider& box)> move;
  };
  const Case cases[] = {
      {"its own object moved",
       [](GameObject&, GameObject& zone, BoxCollider&) { zone.set_local_position(Vec3(0, 0.5f, -8.0f)); }},
      {"the object it hangs on moved",
       [](GameObject& mount, GameObject&, BoxCollider&) { mount.set_position(mount.position() - Vec3(0, 0, 8.0f)); }},
      {"its centre moved", [](GameObject&, GameObject&, BoxCollider& box) { box.set_center(Vec3(0, 0, -8.0f)); }},
  };
  ground();
  float x = -40.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    GameObject& crate = make("Crate", Vec3(x, 0.5f, 0), "crate");
    crate.add_component<BoxCollider>(Vec3(1));
    auto& rb = crate.add_component<Rigidbody>();
    std::vector<std::string> log;
    crate.add_component<Recorder>(&log);
    // The zone hangs 8 m beside the crate, on a mount of its own.
    GameObject& mount = make("Mount", Vec3(x, 0, 8.0f));
    GameObject& zone = eng.persistent_scene().create("Zone", &mount);
    zone.set_local_position(Vec3(0, 0.5f, 0));
    zone.set_tag("zone");
    auto& box = zone.add_component<BoxCollider>(Vec3(2), Vec3(0), true);
    step(200);
    ASSERT_TRUE(rb.is_sleeping()) << "the crate settled";
    ASSERT_EQ(count(log, "enter:zone"), 0);
    log.clear();
    c.move(mount, zone, box);
    step(1);
    EXPECT_EQ(count(log, "enter:zone"), 1) << "the very next step";
    step(1);
    EXPECT_EQ(count(log, "stay:zone"), 1);
    crate.set_active(false);
    mount.set_active(false);
    x += 20.0f;
  }
}

// A collision's record describes the step it begins, while other pairs go on touching: a crate
// dropped again and again hits the ground each time with the push that stops that fall.
TEST_F(PhysicsTest, EachCollisionEnterCarriesItsOwnImpact) {
  struct Hits : Component {
    std::vector<Collision> hits;
    void on_collision_enter(const Collision& c) override { hits.push_back(c); }
  };
  ground();
  // Resting all along: its pair with the ground stays and never enters again.
  GameObject& resting = make("Resting", Vec3(5, 0.5f, 0), "resting");
  resting.add_component<BoxCollider>(Vec3(1));
  resting.add_component<Rigidbody>();
  auto& resting_hits = resting.add_component<Hits>();
  GameObject& crate = make("Crate", Vec3(0, 0.5f, 0), "crate");
  crate.add_component<BoxCollider>(Vec3(1));
  auto& rb = crate.add_component<Rigidbody>();
  rb.set_mass(10.0f);
  auto& hits = crate.add_component<Hits>().hits;
  step(60);
  ASSERT_EQ(resting_hits.hits.size(), 1u);
  hits.clear();
  const float drops[] = {4.0f, 1.0f, 2.0f};  // heights of the crate's bottom above the ground
  for (float h : drops) {
    SCOPED_TRACE(h);
    crate.set_position(Vec3(0, 0.5f + h, 0));
    rb.set_velocity(Vec3(0));
    hits.clear();
    step(int(std::sqrt(2.0f * h / 9.81f) / GameTime::kFixedDelta) + 15);
    ASSERT_EQ(hits.size(), 1u);
    const Collision& c = hits.front();
    EXPECT_EQ(c.other->tag(), "ground");
    const float fall_speed = std::sqrt(2.0f * 9.81f * h);
    EXPECT_NEAR(c.impulse / rb.mass(), fall_speed, 0.25f * fall_speed) << "what stopped this fall";
    EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f) << "from the ground towards the crate";
    EXPECT_NEAR(c.point.y, 0.0f, 0.1f);
    EXPECT_NEAR(c.point.x, 0.0f, 0.55f);
    EXPECT_LT(std::fabs(c.relative_velocity.y), fall_speed) << "after this step's push";
  }
  EXPECT_EQ(resting_hits.hits.size(), 1u);
}

TEST_F(PhysicsTest, EventsNeedABodyOnOneSideKinematicIncluded) {
  GameObject& zone = make("Zone", Vec3(0), "zone");
  zone.add_component<BoxCollider>(Vec3(2), Vec3(0), true);
  // Shared by the wall and the lift, so a single "enter:zone" means that just one of them was
  // told. All three shapes overlap from the start.
  std::vector<std::string> log;
  GameObject& wall = make("Wall", Vec3(0.5f, 0, 0), "wall");
  wall.add_component<BoxCollider>(Vec3(1));
  wall.add_component<Recorder>(&log);
  GameObject& lift = make("Lift", Vec3(0, 0, 0.5f), "lift");
  lift.add_component<BoxCollider>(Vec3(1));
  lift.add_component<Rigidbody>().set_kinematic(true);
  lift.add_component<Recorder>(&log);
  step(3);
  EXPECT_EQ(count(log, "enter:zone"), 1) << "only the kinematic body, not the static wall";
  EXPECT_EQ(count(log, "hit:wall"), 0) << "kinematic against static is no collision";
}

// ---------------------------------------------------------------------------------------------
// Compound bodies, queries, layers, scale
// ---------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, ChildCollidersFormOneBodyAndReportTheirOwnPairs) {
  std::vector<std::string> ground_log;
  ground().add_component<Recorder>(&ground_log);
  GameObject& cart = make("Cart", Vec3(0, 2, 0), "cart");
  auto& rb = cart.add_component<Rigidbody>();
  (void)rb;
  std::vector<std::string> cart_log, left_log;
  cart.add_component<Recorder>(&cart_log);
  GameObject& left = eng.persistent_scene().create("Left", &cart);
  left.set_local_position(Vec3(-1, 0, 0));
  left.add_component<BoxCollider>(Vec3(0.5f));
  left.add_component<Recorder>(&left_log);
  GameObject& right = eng.persistent_scene().create("Right", &cart);
  right.set_local_position(Vec3(1, 0, 0));
  right.add_component<BoxCollider>(Vec3(0.5f));
  step(120);
  // The child boxes are 0.5 m high and level with the cart's origin, so the cart comes to rest
  // 0.25 above the ground.
  EXPECT_NEAR(cart.position().y, 0.25f, 0.05f);
  EXPECT_NEAR(left.position().x, -1.0f, 0.05f) << "children ride on the body";
  // Two child colliders touch the ground: two pairs, each entering once; the body's object hears both.
  EXPECT_EQ(count(cart_log, "hit:ground"), 2);
  EXPECT_EQ(count(left_log, "hit:ground"), 1);
  EXPECT_EQ(count(ground_log, "hit:cart"), 2) << "a hit on a child collider is a hit on the body's object";
}

TEST_F(PhysicsTest, RaycastSeesSolidsTriggersOnRequestAndHonoursLayers) {
  GameObject& zone = make("Zone", Vec3(0, 0, 3));
  zone.add_component<BoxCollider>(Vec3(2), Vec3(0), true);
  GameObject& marker = make("Marker", Vec3(0, 0, 6));
  marker.set_layer(kIgnoreRaycastLayer);
  marker.add_component<BoxCollider>(Vec3(2));
  GameObject& wall = make("Wall", Vec3(0, 0, 10));
  wall.set_layer(8);
  wall.set_local_scale(Vec3(1, 1, 4));
  wall.add_component<BoxCollider>(Vec3(1));

  // The ray passes the zone because it is a trigger and the marker because of its layer, then
  // meets the wall. The wall is centred at 10 and scaled to 4 m deep, so its near face is at 8.
  auto hit = physics::raycast(Vec3(0), Vec3(0, 0, 1), 50.0f);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->object, &wall);
  EXPECT_NEAR(hit->distance, 8.0f, 1e-3f) << "the wall is 4 m deep from its scale";
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);

  auto with_triggers = physics::raycast(Vec3(0), Vec3(0, 0, 1), 50.0f, kDefaultRaycastLayers, true);
  ASSERT_TRUE(with_triggers);
  EXPECT_EQ(with_triggers->object, &zone);
  // Starts at z = 4.5, past the zone that ends at 4, so the first shape ahead is the marker. The
  // full mask includes the layer that the default leaves out.
  auto everything = physics::raycast(Vec3(0, 0, 4.5f), Vec3(0, 0, 1), 50.0f, kAllLayers);
  ASSERT_TRUE(everything);
  EXPECT_EQ(everything->object, &marker);
  // Taking out bit 8 drops the wall, the last shape the default ray could hit.
  EXPECT_FALSE(physics::raycast(Vec3(0), Vec3(0, 0, 1), 50.0f, kDefaultRaycastLayers & ~(1u << 8)));
  // A length of 7 stops short of the wall's face at 8.
  EXPECT_FALSE(physics::raycast(Vec3(0), Vec3(0, 0, 1), 7.0f));
}

TEST_F(PhysicsTest, LayerMatrixLetsBodiesPassThrough) {
  GameObject& g = ground();
  g.set_layer(9);
  GameObject& ghost = make("Ghost", Vec3(0, 2, 0));
  ghost.set_layer(8);
  ghost.add_component<BoxCollider>(Vec3(1));
  ghost.add_component<Rigidbody>();
  GameObject& solid = make("Solid", Vec3(5, 2, 0));
  solid.add_component<BoxCollider>(Vec3(1));
  solid.add_component<Rigidbody>();
  physics::set_layer_collision(8, 9, false);
  // Asked with the layers swapped, because the setting must hold for the pair in either order.
  EXPECT_FALSE(physics::layers_collide(9, 8));
  step(80);
  // Below -2 the ghost is clear of the ground, whose underside is at -1. The solid crate on the
  // default layer shows that the ground still holds others.
  EXPECT_LT(ghost.position().y, -2.0f);
  EXPECT_NEAR(solid.position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, MeshAndCapsuleShapes) {
  // A static two-triangle floor and a capsule body standing on it.
  GameObject& floor = make("Floor", Vec3(0));
  // The indices wind both triangles so that their normals point up, towards the capsule that lands
  // on them.
  floor.add_component<MeshCollider>(std::vector<Vec3>{{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                    std::vector<int>{0, 2, 1, 0, 3, 2});
  GameObject& pill = make("Pill", Vec3(0, 3, 0));
  // Radius 0.3, full height 1.8 with the caps included, along axis 1, which is Y. Half the height
  // gives the resting centre of 0.9.
  pill.add_component<CapsuleCollider>(0.3f, 1.8f, 1);
  // Rotation is frozen so the capsule cannot topple, which would bring its centre down to about
  // its radius.
  pill.add_component<Rigidbody>().set_constraints(Freeze::Rotation);
  step(100);
  EXPECT_NEAR(pill.position().y, 0.9f, 0.05f);
}

}  // namespace
}  // namespace ks
