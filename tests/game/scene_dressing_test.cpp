// Scene dressing: texture scrollers, draw distances, hover outline, followers, clip round, tiger mirror,
// deer stretch, cutscene signal targets, limb goals, waypoint loop, spinning markers, drop shadow, UV
// animation, chase-camera preset and the frame-rate overlay.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render_components.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Rotate_GameobjctInput.h"
#include "game/scene_dressing/AnimationPlayer.h"
#include "game/scene_dressing/Animationtexture.h"
#include "game/scene_dressing/EditorPath.h"
#include "game/scene_dressing/FPSCounter.h"
#include "game/scene_dressing/ManGEtIMElINES.h"
#include "game/scene_dressing/ManageTigerAnimatiions.h"
#include "game/scene_dressing/MoveObjctSmothly.h"
#include "game/scene_dressing/MovePathScript.h"
#include "game/scene_dressing/MovePlayerFoot.h"
#include "game/scene_dressing/MovePlayerHands.h"
#include "game/scene_dressing/Offset_Change.h"
#include "game/scene_dressing/OuterGlowEffect.h"
#include "game/scene_dressing/RCC_CameraConfig.h"
#include "game/scene_dressing/RotateCheckpoint.h"
#include "game/scene_dressing/Shadow.h"
#include "game/scene_dressing/TouchDetector.h"
#include "game/scene_dressing/layer_culling.h"
#include "game/scene_dressing/manage_deer_animations.h"
#include "game/scene_dressing/offset_side_road.h"
#include "game/scene_dressing/water_movment.h"
#include "vehicle/follow_camera.h"

namespace ks {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class DressingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    e.load_scene_now(e.register_scene("Dressing", [](Scene&) {}));
  }
  void TearDown() override {
    device::reset();
    log_set_stderr(true);
  }
  GameObject& make(const std::string& name, GameObject* parent = nullptr) {
    return e.active_scene()->create(name, parent);
  }
  void frame() {
    e.input().begin_frame();
    e.frame(kDt);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  int warnings_saying(std::string_view text) const {
    int n = 0;
    for (const LogLine& l : log_lines()) n += l.level == LogLevel::Warning && l.text == text;
    return n;
  }
  /// A clip that moves nothing and lasts `seconds`.
  static AnimClip timed_clip(std::string name, float seconds) {
    AnimClip c;
    c.name = std::move(name);
    c.keys = {AnimKey{0.0f, Vec3(0.0f), Quat(1, 0, 0, 0), Vec3(1.0f)},
              AnimKey{seconds, Vec3(0.0f), Quat(1, 0, 0, 0), Vec3(1.0f)}};
    return c;
  }
  Engine e;
};

float angle_deg(Quat a, Quat b) { return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b))); }

// --------------------------------------------------------------------------------- texture scrollers

TEST_F(DressingTest, ScrollersSlideTheirOwnCopyOfTheMaterialByTheClock) {
  struct Case {
    const char* name;
    float speed;
    TextureScroller& (*add)(GameObject&);
  };
  const Case cases[] = {
      {"Offset_Change", 0.5f, [](GameObject& o) -> TextureScroller& { return o.add_component<Offset_Change>(); }},
      {"offset_side_road", 0.5f, [](GameObject& o) -> TextureScroller& { return o.add_component<offset_side_road>(); }},
      {"water_movment", 0.01f, [](GameObject& o) -> TextureScroller& { return o.add_component<water_movment>(); }},
  };
  auto shared = std::make_shared<Material>(Vec4(0.3f));
  GameObject& other = make("Untouched_Surface");
  other.add_component<MeshRenderer>(MeshShape::Plane, shared);
  std::vector<std::pair<const Case*, MeshRenderer*>> scrollers;
  for (const Case& c : cases) {
    GameObject& o = make(c.name);
    auto& r = o.add_component<MeshRenderer>(MeshShape::Plane, shared);
    EXPECT_FLOAT_EQ(c.add(o).scrollSpeed, c.speed) << c.name;
    scrollers.emplace_back(&c, &r);
  }
  make("No_Renderer").add_component<Offset_Change>();  // must not fail

  frames(90);
  const double t = e.time().time;
  for (const auto& [c, r] : scrollers) {
    SCOPED_TRACE(c->name);
    EXPECT_NEAR(r->shared_material(0)->texture_offset_of("_MainTex").x, float(t * c->speed), 1e-5f);
    EXPECT_FLOAT_EQ(r->shared_material(0)->texture_offset_of("_MainTex").y, 0.0f);
  }
  EXPECT_EQ(shared->texture_offset, Vec2(0.0f)) << "the shared material (and every surface painted with it) stays put";
}

TEST_F(DressingTest, LayerCullingGivesTheThreeDressingLayersTheirDistances) {
  GameObject& o = make("Camera");
  auto& cam = o.add_component<Camera>();
  cam.layer_cull_distances.fill(99.0f);
  o.add_component<layer_culling>();
  frame();
  for (int layer = 0; layer < 32; ++layer) {
    const float want = layer == 10 ? 170.0f : layer == 11 ? 40.0f : layer == 12 ? 20.0f : 0.0f;
    EXPECT_FLOAT_EQ(cam.layer_cull_distances[size_t(layer)], want) << "layer " << layer;
  }
}

// ------------------------------------------------------------------------------------ hover outline

TEST_F(DressingTest, HoverOutlineSwapsMaterialsOnlyWhenItHasAnOutlineMaterial) {
  for (const bool with_outline : {true, false}) {
    SCOPED_TRACE(with_outline);
    auto body = std::make_shared<Material>(Vec4(0.8f, 0.1f, 0.1f, 1));
    GameObject& o = make("Garage_Car");
    auto& r = o.add_component<MeshRenderer>(MeshShape::Box, body);
    auto& glow = o.add_component<OuterGlowEffect>();
    std::shared_ptr<Material> outline = with_outline ? std::make_shared<Material>() : nullptr;
    glow.outlineMaterial = outline;
    frame();
    if (outline) {
      EXPECT_EQ(outline->outline_color(), Vec4(0, 1, 1, 1));
      EXPECT_FLOAT_EQ(outline->outline_width(), 0.05f);
    }
    EXPECT_EQ(glow.originalMaterial, body);

    glow.on_pointer_enter({});
    EXPECT_EQ(r.shared_material(0), with_outline ? outline : body);
    glow.on_pointer_exit({});
    EXPECT_EQ(r.shared_material(0), body);
    // A keyboard focus reaches the same by name.
    ASSERT_TRUE(glow.call_op("EnableOutline"));
    EXPECT_EQ(r.shared_material(0), with_outline ? outline : body);
    ASSERT_TRUE(glow.call_op("DisableOutline"));
    EXPECT_EQ(r.shared_material(0), body);
  }
}

// ---------------------------------------------------------------------------------------- followers

TEST_F(DressingTest, SmoothFollowerReachesAPointOneUnitAwayWithinAFifthOfASecondAndStays) {
  GameObject& target = make("Target");
  target.set_position({10.0f, 0.0f, 0.0f});
  GameObject& o = make("Follower");
  o.set_position({10.0f, 2.0f, -1.0f});
  auto& f = o.add_component<MoveObjctSmothly>();
  f.target = target;
  f.offset = {0.0f, 2.0f, 0.0f};  // the point followed is (10, 2, 0): 1 unit away
  ASSERT_FLOAT_EQ(f.speed, 5.0f);

  frames(6);  // 0.1 s: half way
  EXPECT_NEAR(o.position().z, -0.5f, 1e-4f);
  frames(6);  // 0.2 s
  EXPECT_EQ(o.position(), Vec3(10.0f, 2.0f, 0.0f)) << "lands exactly on the point";
  frames(30);
  EXPECT_EQ(o.position(), Vec3(10.0f, 2.0f, 0.0f));
}

TEST_F(DressingTest, SmoothFollowerWithoutTargetWarnsOnceAndStaysPut) {
  GameObject& o = make("Follower");
  o.set_position({1.0f, 2.0f, 3.0f});
  o.add_component<MoveObjctSmothly>();
  frames(20);
  EXPECT_EQ(o.position(), Vec3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(warnings_saying("Target is not assigned."), 1) << "not one line a frame";
}

TEST_F(DressingTest, WaypointLoopVisitsZeroOneTwoZeroSwitchingWithinReachDistance) {
  GameObject& path_obj = make("Route");
  const Vec3 points[] = {{0, 0, 10}, {10, 0, 10}, {10, 0, 0}};
  for (int i = 0; i < 3; ++i) make("Waypoint_" + std::to_string(i), &path_obj).set_position(points[i]);
  auto& path = path_obj.add_component<EditorPath>();
  path.take_children();
  ASSERT_EQ(path.path_objs.size(), 3u);

  GameObject& car = make("Waypoint_Car");
  auto& m = car.add_component<MovePathScript>();
  m.PathFollow = path;
  m.speed = 6.0f;
  ASSERT_FLOAT_EQ(m.reachDisance, 1.0f);
  std::vector<int> visited{m.currentWayPointID};
  for (int i = 0; i < 60 * 12 && visited.size() < 5; ++i) {
    const int aimed = m.currentWayPointID;
    const float d = glm::length(points[aimed] - car.position());
    frame();
    if (m.currentWayPointID != aimed) {
      visited.push_back(m.currentWayPointID);
      EXPECT_LE(d, m.reachDisance) << "switched while still " << d << " away";
    }
  }
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1}));
  frames(20);  // the turn towards the waypoint aimed at settles
  EXPECT_GT(glm::dot(car.forward(), glm::normalize(points[m.currentWayPointID] - car.position())), 0.5f);
}

// ------------------------------------------------------------------------------------- clip round

TEST_F(DressingTest, ClipRoundPlaysEachClipAfterThePreviousHasFinished) {
  GameObject& o = make("Windmill");
  auto& anim = o.add_component<LegacyAnimation>();
  auto& p = o.add_component<AnimationPlayer>();
  p.animationClips = {timed_clip("turn", 0.3f), timed_clip("pause", 0.2f), timed_clip("back", 0.25f)};
  std::vector<std::string> order;
  std::string playing;
  for (int i = 0; i < 60 * 3 && order.size() < 6; ++i) {
    frame();
    for (const AnimClip& c : p.animationClips)
      if (anim.is_playing(c.name) && c.name != playing) {
        playing = c.name;
        order.push_back(c.name);
      }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"turn", "pause", "back", "turn", "pause", "back"}));
  EXPECT_TRUE(anim.has_clip("turn") && anim.has_clip("pause") && anim.has_clip("back"));
}

TEST_F(DressingTest, ClipRoundWithoutClipsOrPlayerDoesNothing) {
  GameObject& a = make("Empty_List");
  a.add_component<LegacyAnimation>();
  auto& empty = a.add_component<AnimationPlayer>();
  GameObject& b = make("No_Player");
  auto& lone = b.add_component<AnimationPlayer>();
  lone.animationClips = {timed_clip("turn", 0.1f)};
  frames(10);
  EXPECT_EQ(empty.currentAnimationIndex, 0);
  EXPECT_EQ(lone.currentAnimationIndex, 0);
}

// ----------------------------------------------------------------------------------- animals

TEST_F(DressingTest, TigerMirrorsIdleAndLocomotionAndIgnoresOtherStates) {
  GameObject& keeper = make("Keeper");
  auto& ca = keeper.add_component<Animator>();
  for (const char* s : {"Idle", "Locomotion", "Wave"}) ca.add_state(s, timed_clip(s, 1.0f));
  GameObject& tiger = make("Tiger");
  auto& ta = tiger.add_component<Animator>();
  for (const char* s : {"sit", "idle", "walk"}) ta.add_state(s, timed_clip(s, 1.0f));
  auto& m = tiger.add_component<ManageTigerAnimatiions>();
  m.TigerAnimator = ta;
  m.ChrecterAnimator = ca;
  struct Case {
    const char* character;
    const char* tiger_before;
    const char* tiger_after;
  };
  const Case cases[] = {
      {"Idle", "sit", "idle"}, {"Locomotion", "sit", "walk"}, {"Wave", "sit", "sit"}, {"Wave", "walk", "walk"}};
  frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.character);
    ca.play(c.character);
    ta.play(c.tiger_before);
    frame();
    EXPECT_EQ(ta.current_state_name(), c.tiger_after);
  }
}

TEST_F(DressingTest, DeerWalksTheSameFortyFiveMetresAgainAndAgainUntilHit) {
  GameObject& deer = make("Deer");
  auto& f = deer.add_component<PathFollower>();
  f.points = {{0, 0, 0}, {60, 0, 0}};
  f.closed = false;
  f.speed = 6.0f;
  auto& anim = deer.add_component<LegacyAnimation>();
  AnimClip run = timed_clip("run", 0.5f);
  run.loop = true;
  anim.set_clip(run);
  auto& d = deer.add_component<manage_deer_animations>();
  d.ThisDollycrt = f;
  d.DeerAnimation = anim;
  d.Deathclip = timed_clip("death", 0.5f);
  d.Deathclip.channels = kAnimRotation;  // the fall turns the body where it stands

  float furthest = 0.0f;
  int restarts = 0;
  float last = 0.0f;
  for (int i = 0; i < 60 * 20; ++i) {
    frame();
    furthest = std::max(furthest, f.position);
    restarts += f.position < last;
    last = f.position;
  }
  EXPECT_LT(furthest, 45.0f + 6.0f * kDt * 1.01f) << "never further than one frame's walk past 45";
  EXPECT_GE(restarts, 2);

  ASSERT_TRUE(d.call_op("DeathDear"));
  EXPECT_FALSE(f.on);
  EXPECT_TRUE(anim.is_playing("death"));
  const Vec3 at = deer.position();
  frames(30);
  EXPECT_EQ(deer.position(), at);
}

// ---------------------------------------------------------------------------- cutscene signals

TEST_F(DressingTest, CutsceneSignalsStopEachCarsWheelsOnTheirOwnAndHurryTheTraffic) {
  auto wheel = [&](const std::string& name) -> Rotate_GameobjctInput& {
    auto& r = make(name).add_component<Rotate_GameobjctInput>();
    r.rotation = {360.0f, 0.0f, 0.0f};
    return r;
  };
  GameObject& signals = make("ManGEtIMElINES");
  auto& m = signals.add_component<ManGEtIMElINES>();
  std::vector<Rotate_GameobjctInput*> first, second;
  for (int i = 0; i < 2; ++i) first.push_back(&wheel("Car1_Wheel_" + std::to_string(i)));
  for (int i = 0; i < 2; ++i) second.push_back(&wheel("Car2_Wheel_" + std::to_string(i)));
  for (auto* w : first) m.TyresAll.emplace_back(w);
  for (auto* w : second) m.TyresAll2.emplace_back(w);
  auto& traffic = make("Traffic").add_component<PathFollower>();
  traffic.points = {{0, 0, 0}, {0, 0, 500}};
  traffic.speed = 3.0f;
  m.VehiclesScrpt = traffic;

  auto spins = [&](const std::vector<Rotate_GameobjctInput*>& ws) {
    bool all = true;
    for (auto* w : ws) {
      const Quat before = w->object().local_rotation();
      frame();
      all = all && angle_deg(before, w->object().local_rotation()) > 1.0f;
    }
    return all;
  };
  auto still = [&](const std::vector<Rotate_GameobjctInput*>& ws) {
    bool all = true;
    for (auto* w : ws) {
      const Quat before = w->object().local_rotation();
      frame();
      all = all && w->object().local_rotation() == before;
    }
    return all;
  };
  EXPECT_TRUE(spins(first));
  EXPECT_TRUE(spins(second));
  ASSERT_TRUE(m.call_op("StopRotateTyres"));
  EXPECT_TRUE(still(first));
  EXPECT_TRUE(spins(second)) << "the second car drives on";
  ASSERT_TRUE(m.call_op("StopRotateTyres2"));
  EXPECT_TRUE(still(second));

  ASSERT_TRUE(m.call_op("SpeedVehiclesLvl3"));
  EXPECT_FLOAT_EQ(traffic.speed, 10.0f);
}

// ----------------------------------------------------------------------------------- limb goals

TEST_F(DressingTest, LimbGoalsGoOnTheirObjectsAtFullPositionWeightWhileAsked) {
  struct Case {
    const char* name;
    IkGoal left, right;
    void (*add)(GameObject&, GameObject*, GameObject*, bool);
  };
  const Case cases[] = {
      {"MovePlayerFoot", IkGoal::LeftFoot, IkGoal::RightFoot,
       [](GameObject& o, GameObject* l, GameObject* r, bool on) {
         auto& c = o.add_component<MovePlayerFoot>();
         c.Hands.leftHand = l;
         c.Hands.rightHand = r;
         c.shouldMoveHands = on;
       }},
      {"MovePlayerHands", IkGoal::LeftHand, IkGoal::RightHand,
       [](GameObject& o, GameObject* l, GameObject* r, bool on) {
         auto& c = o.add_component<MovePlayerHands>();
         c.Hands.leftHand = l;
         c.Hands.rightHand = r;
         c.shouldMoveHands = on;
       }},
  };
  for (const Case& c : cases) {
    for (const bool on : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (on ? " on" : " off"));
      GameObject& pedal_l = make("Pedal_L");
      pedal_l.set_position({-0.2f, 0.3f, 0.8f});
      pedal_l.set_rotation(euler_deg(30.0f, 0.0f, 0.0f));
      GameObject& pedal_r = make("Pedal_R");
      pedal_r.set_position({0.2f, 0.3f, 0.8f});
      GameObject& driver = make("Driver");
      auto& a = driver.add_component<Animator>();
      a.add_state("Sit", timed_clip("Sit", 1.0f));
      c.add(driver, &pedal_l, &pedal_r, on);
      frame();
      frame();
      EXPECT_FLOAT_EQ(a.ik_position_weight(c.left), on ? 1.0f : 0.0f);
      EXPECT_FLOAT_EQ(a.ik_position_weight(c.right), on ? 1.0f : 0.0f);
      EXPECT_FLOAT_EQ(a.ik_rotation_weight(c.left), 0.0f) << "rotation weights are not set here";
      if (on) {
        EXPECT_EQ(a.ik_position(c.left), pedal_l.position());
        EXPECT_EQ(a.ik_position(c.right), pedal_r.position());
        EXPECT_LT(angle_deg(a.ik_rotation(c.left), pedal_l.rotation()), 0.01f);
      }
    }
  }
}

// ----------------------------------------------------------------------------- markers, shadows

TEST_F(DressingTest, SpinningMarkerTurnsPerFrameAboutTheFirstAxisSet) {
  struct Case {
    bool x, y, z;
    Vec3 axis;
  };
  const Case cases[] = {{true, true, true, {1, 0, 0}},
                        {false, true, true, {0, 1, 0}},
                        {false, false, true, {0, 0, 1}},
                        {false, false, false, {0, 0, 0}}};
  for (const Case& c : cases) {
    GameObject& o = make("Checkpoint_Marker");
    auto& r = o.add_component<RotateCheckpoint>();
    r.rotateX = c.x;
    r.rotateY = c.y;
    r.rotateZ = c.z;
    frames(10);
    const Quat q = o.local_rotation();
    if (c.axis == Vec3(0.0f)) {
      EXPECT_EQ(q, Quat(1, 0, 0, 0));
    } else {
      EXPECT_NEAR(glm::degrees(glm::angle(q)), 20.0f, 0.01f) << "2 degrees a frame, ten frames";
      EXPECT_NEAR(std::abs(glm::dot(glm::axis(q), c.axis)), 1.0f, 1e-4f);
    }
  }
}

TEST_F(DressingTest, ShadowLeavesItsParentAndFollowsPositionAndHeadingOnly) {
  GameObject& car = make("Traffic_Car");
  GameObject& shadow = make("Shadow", &car);
  auto& s = shadow.add_component<Shadow>();
  s.target = car;
  s.offset = 0.05f;
  frame();
  EXPECT_EQ(shadow.parent(), nullptr);

  car.set_position({3.0f, 1.0f, -7.0f});
  car.set_rotation(euler_deg(20.0f, 70.0f, -15.0f));  // nose up, rolled, heading 70
  frame();
  EXPECT_NEAR(glm::length(shadow.position() - Vec3(3.0f, 1.05f, -7.0f)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::dot(shadow.up(), Vec3(0, 1, 0)), 1.0f, 1e-5f) << "lies flat";
  const Vec3 f = shadow.forward();
  EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), 70.0f, 8.0f) << "points the way the car heads";
  EXPECT_EQ(heading_only(Quat(0, 1, 0, 0)), Quat(1, 0, 0, 0)) << "upside down about x: no heading to keep";
}

TEST_F(DressingTest, UvAnimationAddsUpOnGameTimeAndWritesOnlyWhileTheRendererIsOn) {
  GameObject& o = make("Billboard");
  auto& r = o.add_component<MeshRenderer>(MeshShape::Quad);
  r.materials = {std::make_shared<Material>(), std::make_shared<Material>()};
  auto& a = o.add_component<Animationtexture>();
  a.matNum = 1;
  a.Animationspeed = {-0.5f, 0.25f};
  frames(60);
  EXPECT_NEAR(a.uvOffset.x, -0.5f, 1e-4f);
  EXPECT_NEAR(a.uvOffset.y, 0.25f, 1e-4f);
  EXPECT_EQ(r.shared_material(1)->texture_offset, a.uvOffset);
  EXPECT_EQ(r.shared_material(0)->texture_offset, Vec2(0.0f));

  e.set_time_scale(0.0f);
  frames(30);
  EXPECT_NEAR(a.uvOffset.x, -0.5f, 1e-4f) << "paused with the game";
  e.set_time_scale(1.0f);
  r.set_enabled(false);
  const Vec2 shown = r.shared_material(1)->texture_offset;
  frames(30);
  EXPECT_NEAR(a.uvOffset.x, -0.75f, 1e-4f);
  EXPECT_EQ(r.shared_material(1)->texture_offset, shown);

  a.matNum = 5;  // a slot the renderer does not have
  r.set_enabled(true);
  frame();
  EXPECT_EQ(r.materials.size(), 2u);
}

// ---------------------------------------------------------------------------------- camera preset

TEST_F(DressingTest, CameraPresetWritesItsDistanceAndHeightEachTimeItIsEnabled) {
  GameObject& rig = make("Rcc_camera");
  auto& cam = rig.add_component<FollowCamera>();
  GameObject& preset = make("RCC_CameraConfig");
  preset.set_active(false);
  auto& cfg = preset.add_component<RCC_CameraConfig>();
  cfg.RCCAMERA = cam;
  preset.set_active(true);
  EXPECT_FLOAT_EQ(cam.distance, 10.0f);
  EXPECT_FLOAT_EQ(cam.height, 5.0f);

  cam.distance = 15.0f;  // the trailer coupling moves it back
  cam.height = 3.0f;
  preset.set_active(false);
  cfg.distance = 7.0f;
  preset.set_active(true);
  EXPECT_FLOAT_EQ(cam.distance, 7.0f);
  EXPECT_FLOAT_EQ(cam.height, 5.0f);
  cfg.height = 2.5f;
  ASSERT_TRUE(cfg.call_op("SetCameraSettings"));
  EXPECT_FLOAT_EQ(cam.height, 2.5f);
}

// ---------------------------------------------------------------------------- frame-rate overlay

TEST_F(DressingTest, MemoryTextsGiveWholeGigabytesAndTheMegabytesPast) {
  struct Case {
    int mb;
    const char* gb;
    const char* mbs;
  };
  const Case cases[] = {{4096, "4.0 G", "4096 M"}, {3584, "3.512 G", "3584 M"}, {1000, "0.1000 G", "1000 M"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mb);
    device::set_memory_mb(c.mb);
    GameObject& o = make("FPS_Holder");
    GameObject& canvas = ui::make_canvas(o, "Canvas");
    auto& fps = o.add_component<FPSCounter>();
    fps.FPSDisplay = &ui::make_text(canvas, "FPSDisplay", {0, 1}, {0, 0}, {100, 30}, "", 20);
    fps.RAMDisplayGBs = &ui::make_text(canvas, "RAMDisplayGBs", {0, 1}, {0, -30}, {100, 30}, "", 20);
    fps.RAMDisplayMBs = &ui::make_text(canvas, "RAMDisplayMBs", {0, 1}, {0, -60}, {100, 30}, "", 20);
    frame();
    EXPECT_EQ(fps.RAMDisplayGBs->text, c.gb);
    EXPECT_EQ(fps.RAMDisplayMBs->text, c.mbs);
    EXPECT_NEAR(fps.fps, 60.0f, 0.01f);
    EXPECT_NEAR(std::stof(fps.FPSDisplay->text), fps.fps, 0.001f);
  }
}

TEST_F(DressingTest, FourFingerTapTogglesTheOverlayThreeOrFiveDoNot) {
  GameObject& holder = make("FPS_Holder");
  holder.set_active(false);
  make("TouchDetector").add_component<TouchDetector>().fpsHolder = holder;
  struct Case {
    int fingers;
    bool all_new;
    bool toggles;
  };
  const Case cases[] = {{3, true, false}, {5, true, false}, {4, false, false}, {4, true, true}, {4, true, true}};
  bool shown = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fingers << " fingers, all new: " << c.all_new);
    // One finger already down before the others when not all are new.
    e.input().begin_frame();
    if (!c.all_new) e.input().set_touch(0, {10, 10}, TouchPhase::Began);
    e.frame(kDt);
    e.input().begin_frame();
    for (int i = c.all_new ? 0 : 1; i < c.fingers; ++i)
      e.input().set_touch(i, {100.0f + 50.0f * float(i), 300}, TouchPhase::Began);
    e.frame(kDt);
    if (c.toggles) shown = !shown;
    EXPECT_EQ(holder.active_self(), shown);
    e.input().begin_frame();
    for (int i = 0; i < c.fingers; ++i) e.input().set_touch(i, {100.0f + 50.0f * float(i), 300}, TouchPhase::Ended);
    e.frame(kDt);
  }
  e.input().begin_frame();
  e.input().set_key(Key::F1, true);
  e.frame(kDt);
  EXPECT_EQ(holder.active_self(), !shown) << "F1 on the desktop";
  e.input().set_key(Key::F1, false);
}

}  // namespace
}  // namespace ks
