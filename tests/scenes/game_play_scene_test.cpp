// "Game_Play" built from the shipped levels: every level sets up as its kind asks, the layout the
// gameplay components count on is there, and the walking phase, the parking car and the stations
// that the scene itself wires (checkpoints, the railway, celebrations, the deer) work in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/RotationAround_Gameobject.h"
#include "game/Basic_Game_Temp/Game_Scripts/TPS_Collison.h"
#include "game/Basic_Game_Temp/Game_Scripts/Vehicle_collision.h"
#include "game/stations/Checkpoint_Manager.h"
#include "game/stations/Trailerattch.h"
#include "game/stations/train_manage.h"
#include "scenes/game_play/pieces.h"
#include "tests/scenes/level_fixture.h"
#include "vehicle/follow_camera.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/walking_character.h"

namespace ks::test {
namespace {

// Levels 0 to 24 and 29 to 34 are offered; 25 to 28 exist in the numbering but are passed over.
bool offered(int n) { return n <= 24 || (n >= 29 && n <= 34); }

// Walks depth first, the root included, and does not look at whether objects are active, so it
// also finds volumes in levels that are switched off. The lambda is held in a std::function
// because it calls itself.
std::vector<GameObject*> all_tagged(GameObject& root, std::string_view tag) {
  std::vector<GameObject*> out;
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (o.compare_tag(tag)) out.push_back(&o);
    for (auto& c : o.children()) walk(*c);
  };
  walk(root);
  return out;
}

using GamePlayLevels = LevelScene;

TEST_F(GamePlayLevels, EveryLevelSetsUpAsItsKindAsksAndOpensIntoItsFirstPhase) {
  for (int n = 0; n < int(levels().levels.size()); ++n) {
    if (!offered(n)) continue;
    SCOPED_TRACE("level " + std::to_string(n));
    log_reset();
    Game_Manager& g = open(n, 1);
    EXPECT_EQ(warnings_in_log(), 0) << (log_lines().empty() ? "" : log_lines().back().text);
    EXPECT_EQ(g.Level_Number, n);
    EXPECT_EQ(g.WarningNum, levels().levels[size_t(n)].WarningNum) << "the level file's warnings for this level";
    for (size_t i = 0; i < g.Levels.size(); ++i) EXPECT_EQ(g.Levels[i]->active_self(), int(i) == n) << "level " << i;
    GameObject& expected_car = n == 4   ? *g.Vehicle_Jeep_Lvl5.get()
                               : n == 8 ? *g.Vehicle_Ambulance_Lvl9.get()
                                        : *g.Vehicles_GP[1].get();
    EXPECT_EQ(&car(), &expected_car);
    EXPECT_TRUE(car().active_in_hierarchy()) << "the level's car is out, in the parking mode too";
    EXPECT_LT(glm::length(car().position() - g.Starting_point[size_t(n)]->position()), 0.5f);
    EXPECT_EQ(all_tagged(level_root(n), "Finish").size(), 1u) << "one finish volume";
    const bool cutscene = n <= 9 || n >= 29;
    if (cutscene) {
      ASSERT_NE(g.All_Level_Cutscenes[size_t(n)].get(), nullptr);
      EXPECT_TRUE(g.All_Level_Cutscenes[size_t(n)]->is_playing());
    }
    const bool at_once = n >= 9 && n <= 19;
    EXPECT_EQ(g.Rcc_camera->active_self(), at_once) << "the chase camera waits for the walk, except on 9-19";
    EXPECT_EQ(g.TPS_ALLOBJ->active_self(), !cutscene && !at_once) << "no cutscene: the walking phase at once";

    // Past the opening: driving levels walk, parking levels drive.
    run(7.0f);
    EXPECT_TRUE(g.CutScneEnded);
    EXPECT_EQ(g.TPS_ALLOBJ->active_self(), !(n >= 10 && n <= 19));
    EXPECT_TRUE(g.LevelObAfterCutScne[size_t(n)]->active_self());
    EXPECT_EQ(warnings_in_log(), 0) << (log_lines().empty() ? "" : log_lines().back().text);
  }
}

TEST_F(GamePlayLevels, TheLayoutTheComponentsCountOnIsThere) {
  Game_Manager& g = open(0);
  // The garage under one parent (the parking mode hides it whole), the special cars elsewhere.
  GameObject* garage = g.Vehicles_GP[0]->parent();
  ASSERT_NE(garage, nullptr);
  EXPECT_EQ(garage->name(), "Vehicles_GP");
  ASSERT_GE(g.Vehicles_GP.size(), 5u);
  std::vector<GameObject*> cars;
  for (auto& v : g.Vehicles_GP) {
    // The parking mode hides the garage by switching off this one parent, so a car placed
    // elsewhere would stay visible.
    EXPECT_EQ(v->parent(), garage);
    cars.push_back(v.get());
  }
  EXPECT_NE(g.Vehicle_Jeep_Lvl5->parent(), garage);
  EXPECT_NE(g.Vehicle_Ambulance_Lvl9->parent(), garage);
  cars.push_back(g.Vehicle_Jeep_Lvl5.get());
  cars.push_back(g.Vehicle_Ambulance_Lvl9.get());
  std::vector<std::string_view> presets;
  for (GameObject* c : cars) {
    SCOPED_TRACE(c->name());
    EXPECT_TRUE(c->compare_tag("Player"));
    auto* vc = c->get_component<VehicleController>();
    ASSERT_NE(vc, nullptr);
    presets.push_back(vc->setup().name);
    EXPECT_FALSE(vc->can_control()) << "the seat belt gives control";
    auto* coll = c->get_component<Vehicle_collision>();
    ASSERT_NE(coll, nullptr);
    ASSERT_TRUE(coll->DriverObj);
    EXPECT_EQ(coll->DriverObj->parent(), c);
    GameObject* board = c->find_child("RccVehicle");
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->compare_tag("RccVehicle"));
    EXPECT_EQ(board->layer(), kBoardingLayer);
    // Leaving the car puts the character at this first child, so it must exist on every car, not
    // just the garage ones.
    EXPECT_NE(board->child(0), nullptr) << "where the character steps out";
    EXPECT_EQ(vc->brake_lamps.size(), 1u);
    EXPECT_EQ(vc->indicator_left_lamps.size(), 1u);
  }
  // std::unique only notices equal neighbours, so the names are sorted first. If it returns the
  // end, no name was repeated.
  std::sort(presets.begin(), presets.end());
  EXPECT_EQ(std::unique(presets.begin(), presets.end()), presets.end()) << "every car handles its own way";
  // Two head lamps for each car, the jeep and the ambulance included: five garage cars and two
  // special ones make 14.
  EXPECT_EQ(g.HeadLightsALL.size(), cars.size() * 2);
  for (auto& h : g.HeadLightsALL) EXPECT_EQ(h->get_component<Light>()->type, LightType::Spot);

  // The boarding volumes meet the walking character only.
  for (int layer = 0; layer < kLayerCount; ++layer)
    EXPECT_EQ(physics::layers_collide(kBoardingLayer, layer), layer == kWalkerLayer) << "layer " << layer;

  // Chase camera: the view on the first child's first child, the orbit of the failed view waiting.
  ASSERT_NE(g.Rcc_camera->get_component<FollowCamera>(), nullptr);
  // The orbit component is already on the camera but must start disabled; the deer test expects it
  // enabled once the level has failed.
  EXPECT_FALSE(g.Rcc_camera->get_component<RotationAround_Gameobject>()->enabled());
  EXPECT_NE(g.Rcc_camera->child(0)->child(0)->get_component<Camera>(), nullptr);

  // Walking phase: [0] the controls' canvas (its first child hidden at the finish exit), [1] the
  // camera rig (its first child the camera), and the character with its trigger.
  GameObject& tps = *g.TPS_ALLOBJ.get();
  EXPECT_NE(tps.child(0)->get_component<Canvas>(), nullptr);
  EXPECT_NE(tps.child(0)->child(0), nullptr);
  EXPECT_NE(tps.child(1)->child(0)->get_component<Camera>(), nullptr);
  std::vector<TPS_Collison*> feel;
  g.TPS_PLAYER->get_components_in_children(feel, true);
  EXPECT_EQ(feel.size(), 1u);

  EXPECT_TRUE(g.streetlightinst && g.streetlightinst->template_builder());
  EXPECT_TRUE(g.FuelFillImgLvl1 && g.Policechkinglvl2 && g.FireworksParticles && g.coinparticles);
  EXPECT_TRUE(g.Rain_Particles && g.SnowPrticles && g.Fireflies && g.Rain_Skybox && g.Fog_Skybox && g.Night_Skybox);
  EXPECT_TRUE(g.Train_GatesLvl3 && g.TrafficLightCamera);
}

TEST_F(GamePlayLevels, StationVolumesCarryThePiecesTheCarsHandlerTakesByPosition) {
  Game_Manager& g = open(0);
  int fuel = 0, police = 0, finishes = 0, people = 0, boxes = 0;
  // Every level is searched, though only level 0 is open, since the children can be reached
  // whether or not they are active.
  for (size_t n = 0; n < g.Levels.size(); ++n) {
    GameObject& root = *g.Levels[n].get();
    for (GameObject* v : all_tagged(root, "fuel")) {
      ++fuel;
      // The order of the children is the contract: camera first, then the attendant. A police
      // check has one more in front: stop point, camera, officer.
      EXPECT_NE(v->child(0)->get_component<Camera>(), nullptr) << v->path();
      EXPECT_NE(v->child(1)->find_child("Body"), nullptr) << "the attendant";
    }
    for (GameObject* v : all_tagged(root, "policechk")) {
      ++police;
      EXPECT_TRUE(v->child(0)->components().empty()) << "the stop point is a bare placement";
      EXPECT_NE(v->child(1)->get_component<Camera>(), nullptr);
      EXPECT_NE(v->child(2)->find_child("Body"), nullptr) << "the officer";
    }
    for (GameObject* f : all_tagged(root, "Finish")) {
      // Only levels from 29 on have dancers at the finish. With one finish in each of 29 to 34,
      // the count below must be exactly 6.
      if (n < 29) continue;
      ++finishes;
      ASSERT_NE(f->child(1), nullptr) << f->path();
      ASSERT_GE(f->child(1)->child_count(), 4u);
      for (size_t d = 0; d < 4; ++d) EXPECT_TRUE(f->child(1)->child(d)->get_component<Animator>()->has_state("dance"));
    }
    for (GameObject* p : all_tagged(root, "People")) {
      ++people;
      // The tag sits on a child volume, while the animator that plays the fall is on its parent.
      // The electric boxes are built the same way, with the collider on the parent.
      EXPECT_TRUE(p->parent()->get_component<Animator>()->has_state("death")) << p->path();
    }
    for (GameObject* v : all_tagged(root, "electric box")) {
      ++boxes;
      EXPECT_NE(v->parent()->get_component<BoxCollider>(), nullptr) << "the box that falls";
    }
  }
  // Without these totals the loops above would pass on levels that had no such volumes at all.
  EXPECT_GE(fuel, 2);
  EXPECT_GE(police, 2);
  EXPECT_EQ(finishes, 6);
  EXPECT_GE(people, 5);
  EXPECT_GE(boxes, 3);

  auto* hitch = g.Vehicle_Jeep_Lvl5->get_component<Trailerattch>();
  ASSERT_NE(hitch, nullptr);
  EXPECT_EQ(hitch->Jeep_Lvl5.get(), g.Vehicle_Jeep_Lvl5.get());
  EXPECT_EQ(hitch->Trailer_Lvl5->parent(), g.Vehicle_Jeep_Lvl5.get()) << "towed behind the jeep";
  EXPECT_TRUE(hitch->Awrws_Pick && hitch->Awrwa_Drop && hitch->Cut_Scene_Jeep_Lvl5 && hitch->colider_trailer);
  EXPECT_NE(tagged(*hitch->Awrwa_Drop.get(), "Finish"), nullptr) << "the drop-off holds the finish";
}

// ------------------------------------------------------------------------------- walking phase

TEST_F(GamePlayLevels, WalkingUpToTheCarOffersIt_EnteringAndLeavingSwapThePhases) {
  Game_Manager& g = open(20);  // no cutscene: the walk starts at once
  ASSERT_TRUE(g.TPS_ALLOBJ->active_self());
  GameObject& walker = *g.TPS_PLAYER.get();
  EXPECT_LT(glm::length(walker.position() - g.TPSStarting_point[20]->position()), 0.1f);
  EXPECT_FALSE(g.EnterVehicleBtn->active_self());
  // The held key walks the character towards the car for two seconds. Releasing it and waiting a
  // little longer shows that the button stays while the character stands still.
  held = {Key::W};
  run(2.0f);
  held.clear();
  run(0.3f);
  EXPECT_TRUE(g.EnterVehicleBtn->active_self()) << "standing by the car";
  EXPECT_EQ(g.TriggerVehicle.get(), car().find_child("RccVehicle"));

  EXPECT_FALSE(g.SeatBletNotDone->active_self());
  // The click boards the car but leaves the belt open. Fastening it is a separate call, and the
  // car only obeys the keys after that.
  g.EnterVehicleBtn->get_component<Button>()->click();
  EXPECT_TRUE(g.SeatBletNotDone->active_self()) << "in the car with the belt open: the reminder shows";
  g.SeatBletMnage();
  EXPECT_FALSE(g.SeatBletNotDone->active_self());
  // The swap between walking and driving is checked after two frames, not straight after the
  // click.
  frames(2);
  EXPECT_FALSE(g.TPS_ALLOBJ->active_self());
  EXPECT_TRUE(g.Rcc_camera->active_self());
  EXPECT_EQ(g.Rcc_camera->get_component<FollowCamera>()->target(), car().get_component<VehicleController>());
  const float z0 = car().position().z;
  held = {Key::Up};
  run(2.0f);
  held.clear();
  EXPECT_GT(car().position().z - z0, 3.0f) << "keys drive the car once the chase camera is on";

  // Read before leaving, so the character is compared with the door's place at the moment of the
  // call.
  const Vec3 door = car().find_child("RccVehicle")->child(0)->position();
  g.ExitVehicleFun();
  EXPECT_LT(glm::length(walker.position() - door), 0.01f) << "out by the door";
  frames(2);
  EXPECT_TRUE(g.TPS_ALLOBJ->active_self());
  EXPECT_GT(walker.position().y, door.y - 0.1f) << "standing on the ground, not fallen through it";
}

TEST_F(GamePlayLevels, ParkingModeDrivesTheChosenGarageCarOutsideTheHiddenGarage) {
  Game_Manager& g = open(12, 3, Weather::Parking);
  ASSERT_TRUE(g.IsParkingMode);
  GameObject& sports = *g.Vehicles_GP[3].get();
  EXPECT_EQ(&car(), &sports);
  EXPECT_FALSE(eng.find_path("//Vehicles_GP")->active_self());
  // The car can only be active in the hierarchy while its garage is switched off if it has been
  // moved out from under that parent.
  EXPECT_TRUE(sports.active_in_hierarchy());
  EXPECT_EQ(g.Rcc_camera->get_component<FollowCamera>()->target(), sports.get_component<VehicleController>());
  EXPECT_EQ(g.HealthTxt->text, "04") << "the sports car's health";
  EXPECT_TRUE(g.SnowPrticles->object().active_self());
  EXPECT_EQ(RenderSettings::current().skybox, g.Fog_Skybox);
  // Without the belt the car has no control, so holding the key would not move it.
  g.SeatBletMnage();
  held = {Key::Up};
  run(1.5f);
  EXPECT_GT(sports.get_component<VehicleController>()->speed_kmh(), 5.0f);
}

// ------------------------------------------------------------------------ what the scene wires

TEST_F(GamePlayLevels, CheckpointsShowOneAtATimeAndMoveOnWhenTheCarReachesIt) {
  // The opening has to be skipped before boarding, and the frames let the driving phase begin
  // before the checkpoints are looked at.
  Game_Manager& g = open(32);
  g.Skip();
  g.EnterVehicleFun();
  frames(2);
  auto* cm = eng.find_path("//Checkpoint_Manager")->get_component<Checkpoint_Manager>();
  ASSERT_EQ(cm->CkChildNo, 5);
  // Gives the index only if exactly one checkpoint is active. Two at once give -2, which matches
  // no index and shows up in the failure message.
  auto shown_index = [&] {
    int shown = -1, count = 0;
    for (size_t i = 0; i < cm->CkPointChilds.size(); ++i)
      if (cm->CkPointChilds[i]->active_self()) shown = int(i), ++count;
    return count == 1 ? shown : -count;
  };
  EXPECT_EQ(shown_index(), 0);
  // Five checkpoints need four passes: reaching number i must show i + 1, up to the last one,
  // number 4.
  for (int i = 0; i < 4; ++i) {
    GameObject& next = *cm->CkPointChilds[size_t(i)].get();
    // The car starts 3 units before the checkpoint and faces along it. atan2 takes x first, so a
    // heading of 0 is along +z and 90 is along +x.
    place_car(next.position() - next.forward() * 3.0f + Vec3(0, 0.7f, 0), 20.0f,
              glm::degrees(std::atan2(next.forward().x, next.forward().z)));
    run(1.0f);
    EXPECT_EQ(shown_index(), i + 1) << "after reaching checkpoint " << i;
  }
}

TEST_F(GamePlayLevels, TheRailwayGatesCloseWhileTheTrainIsNearTheRoad) {
  Game_Manager& g = open(2);
  g.Skip();
  frames(2);
  ASSERT_TRUE(g.Train_GatesLvl3->active_in_hierarchy()) << "shown when the opening ends";
  auto* gates = g.Train_GatesLvl3->get_component<train_manage>();
  auto* train = g.Train_GatesLvl3->find_child("Train")->get_component<PathFollower>();
  auto gate_states = [&] {
    return std::string(gates->GATEanimator1->current_state_name()) + "/" +
           std::string(gates->GATEanimator2->current_state_name());
  };
  // Far away at first: open. Then brought to 100 m before the crossing, coming at 18 m/s.
  train->position = 30.0f;
  run(0.5f);
  EXPECT_EQ(gate_states(), "Open/Open");
  const float crossing = train->path_length() * 0.25f;  // half way out on a to-and-fro path
  train->position = crossing - 100.0f;
  run(2.5f);
  EXPECT_EQ(gate_states(), "Closed/Closed") << "the train is within the crossing's zone";
  run(9.0f);
  EXPECT_EQ(gate_states(), "Open/Open") << "the train has gone";
}

TEST_F(GamePlayLevels, TheNewerLevelsFinishWithDancersAndFireworks) {
  Game_Manager& g = open(29);
  g.Skip();
  g.EnterVehicleFun();
  g.SeatBletMnage();
  frames(2);
  GameObject& fin = *tagged(level_root(29), "Finish");
  place_car(fin.position() - fin.forward() * 4.0f + Vec3(0, 0.7f, 0), 20.0f,
            glm::degrees(std::atan2(fin.forward().x, fin.forward().z)));
  run(1.0f);
  EXPECT_TRUE(g.FireworksParticles->active_self());
  EXPECT_FALSE(fin.child(0)->active_self()) << "the arch goes";
  EXPECT_TRUE(fin.active_self()) << "the volume stays for its dancers";
  for (size_t d = 0; d < 4; ++d)
    EXPECT_EQ(fin.child(1)->child(d)->get_component<Animator>()->current_state_name(), "dance");
  EXPECT_TRUE(g.ExitVehicleBtnFinish->active_self());
}

TEST_F(GamePlayLevels, TheDeerRunsOnceTheCarComesAndHittingItFailsTheLevel) {
  Game_Manager& g = open(34);
  g.Skip();
  g.EnterVehicleFun();
  g.SeatBletMnage();
  frames(2);
  GameObject* deer = eng.find_path("//Deer");
  ASSERT_NE(deer, nullptr);
  EXPECT_FALSE(deer->active_self());
  GameObject& crossing = *deer->parent();
  // The car is set down 5 units before the crossing and 2 to the side, near enough to release the
  // deer but out of its way.
  place_car(crossing.position() + Vec3(2, 0.7f, -5), 30.0f);
  run(0.5f);
  ASSERT_TRUE(deer->active_self());
  // The deer must move more than 2 units in the half second that follows, so merely becoming
  // visible does not count as running.
  const Vec3 was = deer->position();
  run(0.5f);
  EXPECT_GT(glm::length(deer->position() - was), 2.0f) << "it runs its path";
  // The deer has moved on, so the car is aimed using its present position, 4 units behind it along
  // z.
  place_car(deer->position() + Vec3(0, 0.7f, -4), 30.0f);
  run(1.0f);
  EXPECT_TRUE(g.Rcc_camera->get_component<RotationAround_Gameobject>()->enabled()) << "the failed view";
  // Failing has two steps: the camera starts to orbit within the first second, while the panel is
  // only expected after a further 6.5 s.
  run(6.5f);
  EXPECT_TRUE(g.Failed_Panel->active_self());
}

}  // namespace
}  // namespace ks::test
