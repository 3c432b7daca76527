// The dressing as a player meets it in "Game_Play": the deer's stretch, the cutscene cars pulling up,
// waypoint traffic, spinning markers, the cars' own camera views and hover outline, the frame-rate
// overlay, and a knocked-over street light that falls instead of vanishing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/device.h"

#include "engine/animation.h"
#include "engine/render_components.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Rotate_GameobjctInput.h"
#include "game/Basic_Game_Temp/Game_Scripts/Vehicle_collision.h"
#include "game/scene_dressing/FPSCounter.h"
#include "game/scene_dressing/ManGEtIMElINES.h"
#include "game/scene_dressing/MoveObjctSmothly.h"
#include "game/scene_dressing/MovePathScript.h"
#include "game/scene_dressing/OuterGlowEffect.h"
#include "game/scene_dressing/RCC_CameraConfig.h"
#include "game/scene_dressing/Shadow.h"
#include "game/scene_dressing/layer_culling.h"
#include "game/scene_dressing/manage_deer_animations.h"
#include "game/scene_dressing/water_movment.h"
#include "tests/scenes/level_fixture.h"
#include "vehicle/follow_camera.h"

namespace ks::test {
namespace {

using DressedLevels = LevelScene;

template <class T>
std::vector<T*> components_under(GameObject& root) {
  std::vector<T*> out;
  root.get_components_in_children(out, true);
  return out;
}

Game_Manager& drive_off(LevelScene& t, int level, int vehicle = 1) {
  Game_Manager& g = t.open(level, vehicle);
  g.Skip();
  g.EnterVehicleFun();
  g.SeatBletMnage();
  t.frames(2);
  return g;
}

TEST_F(DressedLevels, TheDeerCrossesTheSameStretchAgainAndAgainOnLevel34) {
  drive_off(*this, 34);
  GameObject* deer = eng.find_path("//Deer");
  ASSERT_NE(deer, nullptr);
  deer->set_active(true);
  auto* walk = deer->get_component<PathFollower>();
  ASSERT_NE(walk, nullptr);
  EXPECT_FALSE(walk->closed) << "an open stretch that starts again";
  float furthest = 0.0f, last = 0.0f, min_x = 1e9f, max_x = -1e9f;
  int restarts = 0;
  for (int i = 0; i < 60 * 20; ++i) {
    frames(1);
    furthest = std::max(furthest, walk->position);
    restarts += walk->position < last;
    last = walk->position;
    min_x = std::min(min_x, deer->position().x);
    max_x = std::max(max_x, deer->position().x);
  }
  EXPECT_LT(furthest, manage_deer_animations::kStretch + 0.2f);
  EXPECT_GE(restarts, 2);
  EXPECT_LT(min_x, -4.0f);
  EXPECT_GT(max_x, 4.0f) << "each walk takes it across the road";
  GameObject* shadow = eng.find_path("//Shadow");
  EXPECT_NE(shadow, nullptr) << "shadows leave their owners and stand at the top of the scene";
}

TEST_F(DressedLevels, Level2sCutsceneHurriesTheTrafficAndStopsEachCarsWheelsAsItPullsUp) {
  Game_Manager& g = open(2, 1);
  auto signals = components_under<ManGEtIMElINES>(level_root(2));
  ASSERT_EQ(signals.size(), 1u);
  ManGEtIMElINES& m = *signals[0];
  ASSERT_EQ(m.TyresAll.size(), 4u);
  ASSERT_EQ(m.TyresAll2.size(), 4u);
  ASSERT_TRUE(m.VehiclesScrpt);
  PathFollower& traffic = *m.VehiclesScrpt.get();
  auto spinning = [](const std::vector<Ref<Rotate_GameobjctInput>>& ws) {
    int n = 0;
    for (const auto& w : ws) n += w->enabled();
    return n;
  };
  run(1.0f);
  EXPECT_EQ(spinning(m.TyresAll), 4);
  EXPECT_FLOAT_EQ(traffic.speed, 3.0f);
  run(1.5f);
  EXPECT_FLOAT_EQ(traffic.speed, 10.0f);
  run(3.0f);  // 5.5 s: the first car has pulled up
  EXPECT_EQ(spinning(m.TyresAll), 0);
  EXPECT_EQ(spinning(m.TyresAll2), 4);
  // Each car's wheels stop close to when the car itself stands.
  for (const auto* list : {&m.TyresAll, &m.TyresAll2}) {
    GameObject& car = *(*list)[0]->object().parent();
    PathFollower& f = *car.get_component<PathFollower>();
    EXPECT_NEAR(f.position, f.path_length(), 3.0f) << car.name();
  }
  run(0.5f);
  EXPECT_EQ(spinning(m.TyresAll2), 0);
  (void)g;
}

TEST_F(DressedLevels, TheCutsceneCarsLeaveWithTheOpeningWhenItIsSkipped) {
  Game_Manager& g = open(2, 1);
  ManGEtIMElINES& m = *components_under<ManGEtIMElINES>(level_root(2)).at(0);
  GameObject& car = *m.TyresAll.at(0)->object().parent();
  run(1.0f);
  EXPECT_TRUE(car.active_in_hierarchy()) << "in the opening's shot";
  g.Skip();
  frames(2);
  EXPECT_FALSE(car.active_in_hierarchy()) << "no car left standing with its wheels turning";
  EXPECT_TRUE(m.TyresAll[0]->enabled()) << "the skipped opening sent no signal";
}

TEST_F(DressedLevels, WaypointCarsDriveTheirLoopOnTheServiceRoad) {
  open(1, 1);
  auto cars = components_under<MovePathScript>(level_root(1));
  ASSERT_EQ(cars.size(), 2u);
  std::vector<std::vector<int>> seen(cars.size());
  for (size_t i = 0; i < cars.size(); ++i) seen[i].push_back(cars[i]->currentWayPointID);
  for (int f = 0; f < 60 * 120; ++f) {
    frames(1);
    for (size_t i = 0; i < cars.size(); ++i)
      if (seen[i].back() != cars[i]->currentWayPointID) seen[i].push_back(cars[i]->currentWayPointID);
  }
  for (size_t i = 0; i < cars.size(); ++i) {
    SCOPED_TRACE(cars[i]->object().name());
    EXPECT_GE(seen[i].size(), 4u) << "round the waypoints";
    EXPECT_LT(std::abs(cars[i]->object().position().x + 34.0f), 3.0f) << "still on its road";
  }
}

TEST_F(DressedLevels, CheckpointMarkersSpinAndCamerasCullTheDressingLayers) {
  Game_Manager& g = drive_off(*this, 32);
  GameObject* marker = level_root(32).find_in_subtree("RotateCheckpoint");
  ASSERT_NE(marker, nullptr);
  ASSERT_TRUE(marker->active_in_hierarchy()) << "the first checkpoint shows";
  const Quat before = marker->local_rotation();
  frames(10);
  EXPECT_GT(glm::degrees(glm::angle(glm::inverse(before) * marker->local_rotation())), 15.0f);
  GameObject* cam = g.Rcc_camera->find_child("Arm/Camera");
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->get_component<Camera>()->layer_cull_distances[layer_culling::kDetailLayer], 20.0f);
}

TEST_F(DressedLevels, EachCarBringsItsOwnChaseView) {
  struct Case {
    int level, vehicle;
    float distance, height;
  };
  // Garage cars 0 and 4 are the hatchback and the van; level 4 drives the jeep, level 8 the ambulance.
  const Case cases[] = {{0, 0, 6.0f, 2.3f}, {0, 4, 7.8f, 3.0f}, {4, 0, 7.0f, 2.8f}, {8, 0, 8.5f, 3.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << ", car " << c.vehicle);
    Game_Manager& g = drive_off(*this, c.level, c.vehicle);
    auto* preset = car().find_child("RCC_CameraConfig")->get_component<RCC_CameraConfig>();
    ASSERT_NE(preset, nullptr);
    FollowCamera* cam = g.Rcc_camera->get_component<FollowCamera>();
    EXPECT_EQ(preset->RCCAMERA.get(), cam) << "taken from the level controller's chase camera";
    EXPECT_FLOAT_EQ(cam->distance, c.distance);
    EXPECT_FLOAT_EQ(cam->height, c.height);
  }
}

TEST_F(DressedLevels, PointingAtTheCarOutlinesItsBodyAndLeavingGivesItsPaintBack) {
  drive_off(*this, 0);
  auto* glow = car().get_component<OuterGlowEffect>();
  ASSERT_NE(glow, nullptr);
  MeshRenderer& body = *car().get_component<MeshRenderer>();
  const auto paint = body.shared_material(0);
  ASSERT_TRUE(car().find_op_owner("EnableOutline")->call_op("EnableOutline"));
  EXPECT_EQ(body.shared_material(0), glow->outlineMaterial);
  EXPECT_GT(glow->outlineMaterial->outline_width(), 0.0f);
  EXPECT_EQ(glow->outlineMaterial->color, paint->color) << "the outline keeps the car's colour";
  ASSERT_TRUE(car().find_op_owner("DisableOutline")->call_op("DisableOutline"));
  EXPECT_EQ(body.shared_material(0), paint);
}

TEST_F(DressedLevels, TheDriverHoldsTheWheelAndHasFeetOnThePedals) {
  drive_off(*this, 0);
  frames(2);
  GameObject* driver = car().find_child("DriverObj");
  ASSERT_NE(driver, nullptr);
  const std::pair<const char*, const char*> limbs[] = {{"LeftHand", "leftHand"},
                                                       {"RightHand", "rightHand"},
                                                       {"LeftFoot", "Pedals/leftHand"},
                                                       {"RightFoot", "Pedals/rightHand"}};
  for (const auto& [bone, goal] : limbs) {
    SCOPED_TRACE(bone);
    GameObject* b = driver->find_in_subtree(bone);
    GameObject* g = car().find_child(goal);
    ASSERT_TRUE(b && g);
    EXPECT_LT(glm::length(b->position() - g->position()), 1e-3f);
  }
}

TEST_F(DressedLevels, F1ShowsTheFrameRateOverlayWithItsNumbers) {
  open(0, 1);
  GameObject& holder = at("//fpsHolder");
  EXPECT_FALSE(holder.active_self());
  eng.input().begin_frame();
  eng.input().set_key(Key::F1, true);
  eng.frame(1.0f / 60.0f);
  eng.input().set_key(Key::F1, false);
  frames(2);
  ASSERT_TRUE(holder.active_self());
  auto* fps = holder.get_component<FPSCounter>();
  EXPECT_NEAR(fps->fps, 60.0f, 0.1f);
  EXPECT_FALSE(fps->FPSDisplay->text.empty());
  EXPECT_EQ(fps->RAMDisplayMBs->text, FPSCounter::megabytes_text(device::memory_mb()));
}

TEST_F(DressedLevels, AKnockedStreetLightFallsOverInsteadOfVanishing) {
  drive_off(*this, 5);
  GameObject* light = nullptr;
  std::function<void(GameObject&)> find = [&](GameObject& o) {
    if (!light && o.compare_tag("streetlight")) light = &o;
    for (auto& c : o.children()) find(*c);
  };
  find(level_root(5));
  ASSERT_NE(light, nullptr);
  car().get_component<Vehicle_collision>()->on_trigger_enter(*light->get_component<Collider>());
  GameObject* copy = eng.find_path("//streetlightinst(Clone)");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->active_in_hierarchy());
  GameObject* pole = copy->find_child("Falling_Pole");
  ASSERT_NE(pole, nullptr);
  run(2.0f);
  EXPECT_GT(glm::degrees(std::acos(glm::clamp(glm::dot(pole->up(), Vec3(0, 1, 0)), -1.0f, 1.0f))), 45.0f) << "toppled";
}

TEST_F(DressedLevels, TheHelicopterKeepsUpWithTheAmbulanceAndWatchesIt) {
  drive_off(*this, 8, 0);
  auto helis = components_under<MoveObjctSmothly>(level_root(8));
  ASSERT_EQ(helis.size(), 1u);
  GameObject& heli = helis[0]->object();
  place_car(car().position() + Vec3(0, 0, 30), 60.0f);
  run(6.0f);
  EXPECT_LT(glm::length(heli.position() - (at("//Player_Car_Effects").position() + helis[0]->offset)), 3.0f);
  const Vec3 to_car = glm::normalize(car().position() - heli.position());
  EXPECT_GT(glm::dot(heli.forward(), to_car), 0.98f);
}

TEST_F(DressedLevels, WaterRipplesDriftOnTheNewDrivingLevels) {
  open(30, 1);
  auto pools = components_under<water_movment>(level_root(30));
  ASSERT_GE(pools.size(), 2u);
  run(2.0f);
  for (water_movment* w : pools) EXPECT_GT(w->rend->shared_material(0)->texture_offset.x, 0.0f);
}

}  // namespace
}  // namespace ks::test
