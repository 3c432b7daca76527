// The car's trigger and collision handling: every tag, the station scenes and their timings, the
// finish by level and mode, the speed threshold, and what a hit costs.
#include <gtest/gtest.h>

#include "engine/animation.h"
#include "engine/path_follower.h"
#include "game/scene_dressing/manage_deer_animations.h"
#include "tests/game/level_fixture.h"

namespace ks::test {
namespace {

// Feeds the car's trigger and collision handlers with volumes and collisions built by hand, then
// advances time to watch the delayed effects. drive() comes first in each test: it stores the
// level and mode, starts the level and fills gm, car and col, which the other helpers and checks
// use. Tests that loop over levels call it again per round, which replaces those pointers. Two
// tests give the car a speed instead and let the physics raise the event, which proves that the
// handlers are really connected.
class CarEventsTest : public LevelTest {
 protected:
  // In parking mode the garage cars' parent is hidden, so the car driven there is one outside it:
  // the selected car is moved out of the garage, as a parking scene places its own car.
  Game_Manager& drive(int level, bool parking = false) {
    choice.level = level;
    // The flag is written for both modes, so a parking run cannot carry over into a later driving
    // run.
    set_flag(saved_keys::ParkingMode, parking ? 1 : 0);
    Game_Manager& g = start();
    gm = &g;
    car = g.Vehicle_Selected.get();
    if (parking) {
      car->set_parent(nullptr);
      car->set_active(true);
    }
    col = g.selected_collision();
    return g;
  }
  // Only the other object and its collider are filled in; the remaining fields keep their
  // defaults.
  Collision hit_by(GameObject& other) {
    Collision c;
    c.other = &other;
    c.collider = other.get_component<Collider>();
    return c;
  }
  // The view is a component two levels below Rcc_camera. The stations switch off just this
  // component, whereas a completed level hides the whole rig.
  Camera* chase_view() const { return gm->Rcc_camera->child(0)->child(0)->get_component<Camera>(); }
  bool boost_interactable() const { return gm->RaceBtnRcc->get_component<Button>()->interactable; }
  float drag() const { return car->get_component<Rigidbody>()->drag(); }

  Game_Manager* gm = nullptr;
  GameObject* car = nullptr;
  Vehicle_collision* col = nullptr;
};

// ------------------------------------------------------------------------------------ finish

TEST_F(CarEventsTest, ParkingFinishCompletesFourAndAHalfSecondsLater) {
  drive(12, true);
  Collider& finish = volume("Finish");
  // Everything up to the first run() happens within this call: engine off, boost button locked,
  // finish hidden, drag raised and the confetti shown.
  col->on_trigger_enter(finish);
  EXPECT_FALSE(controller(gm->Vehicle_Selected)->engine_running());
  EXPECT_FALSE(boost_interactable());
  EXPECT_FALSE(finish.object().active_self());
  EXPECT_FLOAT_EQ(drag(), 10.0f);
  EXPECT_TRUE(is_shown(gm->Before_Finish_Confiti));
  EXPECT_TRUE(is_shown(gm->Before_Finishtxt));
  run(0.15f);
  EXPECT_TRUE(is_shown(gm->Rcc_convas));
  // The driving controls are still visible at 0.15 s and gone at 0.25 s, so hiding them is a short
  // delayed step of its own.
  run(0.1f);
  EXPECT_FALSE(is_shown(gm->Rcc_convas));
  // The total is now 4.35 s. The next 0.2 s pass the 4.5 s mark, where the level completes and the
  // finish decorations go away.
  run(4.1f);
  EXPECT_FALSE(is_shown(gm->Complete_Panel));
  run(0.2f);
  EXPECT_TRUE(is_shown(gm->Complete_Panel));
  EXPECT_FALSE(is_shown(gm->Before_Finish_Confiti));
  EXPECT_FALSE(is_shown(gm->Before_Finishtxt));
  EXPECT_FALSE(is_shown(gm->Rcc_camera));
}

TEST_F(CarEventsTest, DrivingFinishCelebratesOnLevels29To39AndWaitsForThePlayer) {
  // 29 and 39 are the two ends of the celebrating range, and 28 and 40 are their neighbours just
  // outside it.
  for (int level : {28, 29, 39, 40}) {
    SCOPED_TRACE(level);
    drive(level);
    // Shown first, so that the later check proves the finish swaps it for the other exit button.
    show(gm->ExitVehicleBtn);
    Collider& finish = volume("Finish");
    GameObject& flag = eng.active_scene()->create("Flag", &finish.object());
    GameObject& dancers = eng.active_scene()->create("Dancers", &finish.object());
    std::vector<Animator*> anims;
    for (int i = 0; i < 4; ++i) {
      auto& a = eng.active_scene()->create("Dancer" + std::to_string(i), &dancers).add_component<Animator>();
      // The idle state is added first and is where the animator rests, so a dancer that was not
      // told to dance still reports it.
      a.add_state("idle", AnimClip{});
      a.add_state("dance", AnimClip{});
      anims.push_back(&a);
    }
    // The list is measured by its growth, so entries it may already hold do not matter.
    const size_t before = col->DancersFinishANimtr.size();
    col->on_trigger_enter(finish);
    const bool celebration = level == 29 || level == 39;
    EXPECT_EQ(is_shown(gm->FireworksParticles), celebration);
    EXPECT_EQ(finish.object().active_self(), celebration);
    // active_self reads an object's own switch. Without a celebration the finish object is
    // switched off as a whole, so the flag below it still reports true.
    EXPECT_EQ(flag.active_self(), !celebration);
    // In a celebration the finish object has to stay active for its dancers, so its collider is
    // switched off instead. Otherwise the object goes and the collider keeps its setting.
    EXPECT_EQ(finish.enabled(), !celebration);
    EXPECT_EQ(col->DancersFinishANimtr.size(), before + (celebration ? 4 : 0));
    for (Animator* a : anims) EXPECT_EQ(a->current_state_name(), celebration ? "dance" : "idle");
    EXPECT_TRUE(is_shown(gm->ExitVehicleBtnFinish));
    EXPECT_FALSE(is_shown(gm->ExitVehicleBtn));
    // Longer than the 4.5 s after which a parking finish completes, so a completion on the same
    // delay would show up here.
    run(6.0f);
    EXPECT_FALSE(is_shown(gm->Complete_Panel)) << "a driving level completes only when the player steps out";
  }
}

// ---------------------------------------------------------------------------- station scenes

TEST_F(CarEventsTest, FuelStationHoldsTheCarForFourSeconds) {
  drive(25);
  // The car's height differs from the volume's on purpose: 1.25 against 7. The expected position
  // takes x and z from the station but keeps the car's own 1.25.
  car->set_position(Vec3(3.0f, 1.25f, 4.0f));
  Collider& fuel = volume("fuel", Vec3(20.0f, 7.0f, 30.0f));
  fuel.object().set_rotation(euler_deg(0.0f, 90.0f, 0.0f));
  auto& mesh = fuel.object().add_component<MeshRenderer>(MeshShape::Box);
  GameObject& station_cam = eng.active_scene()->create("FuelCamera", &fuel.object());
  GameObject& attendant = eng.active_scene()->create("Attendant", &fuel.object());
  // Both start hidden, so finding them active afterwards shows that the arrival switched them on.
  station_cam.set_active(false);
  attendant.set_active(false);

  col->on_trigger_enter(fuel);
  EXPECT_EQ(car->position(), Vec3(20.0f, 1.25f, 30.0f));
  // This is the rotation left over between car and station. Less than a thousandth of a radian
  // means that the car was turned to match the volume.
  EXPECT_LT(glm::angle(car->rotation() * glm::inverse(fuel.object().rotation())), 1e-3f);
  EXPECT_FALSE(fuel.enabled());
  EXPECT_FALSE(mesh.enabled());
  EXPECT_FALSE(boost_interactable());
  EXPECT_FLOAT_EQ(drag(), 100.0f);
  EXPECT_FALSE(chase_view()->enabled());
  EXPECT_TRUE(is_shown(gm->FuelFillImgLvl1));
  EXPECT_TRUE(station_cam.active_self());
  EXPECT_TRUE(attendant.active_self());
  // The handler keeps the two children it found, the camera from the first place and the attendant
  // from the second, so the order in which they are created above matters.
  EXPECT_EQ(col->CameraFuelvl1.get(), &station_cam);
  EXPECT_EQ(col->ChrectrFuelvl1.get(), &attendant);

  // The scene still holds at 3.9 s. At 4.1 s the view, the controls and the boost button are back
  // and the drag has dropped from 100 to 0.01.
  run(3.9f);
  EXPECT_TRUE(station_cam.active_self());
  run(0.2f);
  EXPECT_FALSE(station_cam.active_self());
  EXPECT_FALSE(attendant.active_self());
  EXPECT_FLOAT_EQ(drag(), 0.01f);
  EXPECT_TRUE(chase_view()->enabled());
  EXPECT_TRUE(is_shown(gm->Rcc_convas));
  EXPECT_FALSE(is_shown(gm->FuelFillImgLvl1));
  EXPECT_TRUE(boost_interactable());
}

TEST_F(CarEventsTest, PoliceCheckStopsTheCarAtItsPointThenLetsItGo) {
  drive(25);
  show(gm->Rcc_convas);
  Collider& police = volume("policechk", Vec3(50.0f, 0.0f, 0.0f));
  // The stop point is created first, ahead of the camera and the officer, and the handler tells
  // the three children apart.
  GameObject& stop = eng.active_scene()->create("StopPoint", &police.object());
  stop.set_local_position(Vec3(0.0f, 0.5f, 3.0f));
  stop.set_rotation(euler_deg(0.0f, 45.0f, 0.0f));
  GameObject& cam = eng.active_scene()->create("PoliceCamera", &police.object());
  GameObject& officer = eng.active_scene()->create("Officer", &police.object());

  col->on_trigger_enter(police);
  // Here the car takes the whole position of the stop point, height included, unlike at the fuel
  // station, where it keeps its own height.
  EXPECT_EQ(car->position(), stop.position());
  EXPECT_FLOAT_EQ(drag(), 30.0f);
  EXPECT_FALSE(chase_view()->enabled());
  EXPECT_TRUE(is_shown(gm->Policechkinglvl2));
  EXPECT_EQ(col->CameraFuelvl2.get(), &cam);
  EXPECT_EQ(col->ChrectrFuelvl2.get(), &officer);
  EXPECT_FALSE(police.enabled());
  // The controls disappear about one second after the stop: still shown at 0.9 s, hidden at 1.1 s.
  run(0.9f);
  EXPECT_TRUE(is_shown(gm->Rcc_convas));
  run(0.2f);
  EXPECT_FALSE(is_shown(gm->Rcc_convas));
  // The total is 4.9 s and the scene still holds. It has ended at 5.1 s, so this stop lasts about
  // a second longer than the one for fuel.
  run(3.8f);
  EXPECT_TRUE(cam.active_self());
  run(0.2f);
  EXPECT_FALSE(cam.active_self());
  EXPECT_FALSE(officer.active_self());
  EXPECT_FLOAT_EQ(drag(), 0.01f);
  EXPECT_TRUE(chase_view()->enabled());
  EXPECT_TRUE(is_shown(gm->Rcc_convas));
  EXPECT_FALSE(is_shown(gm->Policechkinglvl2));
  EXPECT_TRUE(boost_interactable());
}

// ---------------------------------------------------------------------------- knocked over

TEST_F(CarEventsTest, ElectricBoxesFallAndGoTogetherFourSecondsAfterTheFirst) {
  drive(25);
  GameObject& box1 = eng.active_scene()->create("Box1");
  GameObject& box2 = eng.active_scene()->create("Box2");
  // The volume belongs to the box given as the last argument. The handler receives the volume, yet
  // it is the box that gets the rigidbody and is later hidden.
  Collider& v1 = volume("electric box", Vec3(0.0f, 50.0f, 0.0f), &box1);
  Collider& v2 = volume("electric box", Vec3(10.0f, 50.0f, 0.0f), &box2);
  col->on_trigger_enter(v1);
  EXPECT_FALSE(v1.enabled());
  EXPECT_NE(box1.get_component<Rigidbody>(), nullptr);
  run(2.0f);
  col->on_trigger_enter(v2);
  EXPECT_EQ(col->Hited_Obj.size(), 2u);
  // Now 3.9 s after the first box and 1.9 s after the second. At 4.1 s both go, although the
  // second has been down for only 2.1 s, because one timer clears the whole list.
  run(1.9f);
  EXPECT_TRUE(box1.active_self());
  EXPECT_TRUE(box2.active_self());
  run(0.2f);
  EXPECT_FALSE(box1.active_self());
  EXPECT_FALSE(box2.active_self());
  EXPECT_EQ(col->Hited_Obj.size(), 2u);  // the list keeps them
}

TEST_F(CarEventsTest, StreetLightIsReplacedByAFallingCopyForFourSeconds) {
  Game_Manager& g = drive(25);
  Collider& light = volume("streetlight", Vec3(7.0f, 0.0f, 9.0f));
  light.object().set_rotation(euler_deg(0.0f, 30.0f, 0.0f));
  col->on_trigger_enter(light);
  EXPECT_FALSE(light.object().active_self());
  EXPECT_EQ(col->strretlighthit.get(), &light.object());
  GameObject* copy = eng.find_path("//StreetLightTemplate(Clone)");
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->active_in_hierarchy()) << "the template is hidden; its copy is shown, or nothing falls";
  EXPECT_EQ(copy->position(), light.object().position());
  EXPECT_LT(glm::angle(copy->rotation() * glm::inverse(light.object().rotation())), 1e-3f);
  run(3.9f);
  EXPECT_NE(eng.find_path("//StreetLightTemplate(Clone)"), nullptr);
  run(0.2f);
  EXPECT_EQ(eng.find_path("//StreetLightTemplate(Clone)"), nullptr);
  (void)g;
}

// ------------------------------------------------------------------------------- speed check

TEST_F(CarEventsTest, SpeedCheckThresholdIsNinetyKmh) {
  struct Case {
    float kmh;
    bool above;  // the lowest reading above kmh
    bool followed;
    const char* message;
  };
  // The limit itself still passes: exactly 90 is followed, while the smallest readable speed above
  // it is not. The third row exists for that closest step, and the fourth for an ordinary value
  // just over.
  const Case cases[] = {{0.0f, false, true, "All Good You Are Doing Well"},
                        {90.0f, false, true, "All Good You Are Doing Well"},
                        {90.0f, true, false, "Please Drive Under 50KMPH"},
                        {90.1f, false, false, "Please Drive Under 50KMPH"},
                        {140.0f, false, false, "Please Drive Under 50KMPH"}};
  drive(25);
  Collider& check = volume("speed", Vec3(0.0f, 100.0f, 0.0f));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kmh << (c.above ? " and a hair" : ""));
    const float read = set_speed(gm->Vehicle_Selected, c.kmh, c.above);
    // If 90 could not be read back exactly, the second row would no longer test the boundary.
    if (c.kmh == 90.0f && !c.above) {
      EXPECT_EQ(read, 90.0f) << "90 km/h itself is readable";
    }
    col->on_trigger_enter(check);
    const ObjRef& banner = c.followed ? gm->Rule_Followd_img : gm->Rule_Not_Followd_img;
    const ObjRef& other = c.followed ? gm->Rule_Not_Followd_img : gm->Rule_Followd_img;
    EXPECT_TRUE(is_shown(banner));
    EXPECT_FALSE(is_shown(other));
    // The coloured background has to agree with the banner: green with the followed one, red with
    // the other.
    EXPECT_EQ(is_shown(gm->GREEN_BGIMG), c.followed);
    EXPECT_EQ(is_shown(gm->RED_BGIMG), !c.followed);
    EXPECT_EQ(message_of(banner), c.message);
    EXPECT_EQ(gm->WarningNum, choice.warnings) << "speeding costs no warning";
    // Besides checking that the banner goes away, this clears the screen before the next speed is
    // tried.
    run(4.1f);
    EXPECT_FALSE(is_shown(banner));
  }
}

// ----------------------------------------------------------------------- other triggers

TEST_F(CarEventsTest, TrafficCarAndCoinPlayTheirSounds) {
  drive(25);
  Collider& traffic = volume("Car");
  Collider& coin = volume("coin", Vec3(5.0f, 0.0f, 0.0f));
  col->on_trigger_enter(traffic);  // without the audio service: silent, nothing breaks
  sounds();
  col->on_trigger_enter(traffic);
  col->on_trigger_enter(coin);
  EXPECT_FALSE(coin.object().active_self());
  EXPECT_TRUE(gm->coinparticles->is_playing());
  // The first pass by the traffic car came before sounds() and left no trace, so hit_one appears
  // once although the handler ran twice for that car.
  EXPECT_EQ(impacts->played(), (std::vector<std::string>{"hit_one", "coin"}));
  EXPECT_TRUE(traffic.object().active_self());
}

TEST_F(CarEventsTest, CoinPickedUpByDrivingThroughIt) {
  drive(25);
  sounds();
  settle();
  car->set_position(Vec3(0.0f, 0.0f, 0.0f));
  GameObject& coin = volume("coin", Vec3(0.0f, 0.0f, 12.0f)).object();
  body(gm->Vehicle_Selected)->set_velocity(Vec3(0.0f, 0.0f, 10.0f));
  // At 10 m/s the car has covered about 5 m of the 12 m to the coin. After another 1.5 s it would
  // be near 20 m, so it has passed through the coin.
  run(0.5f);
  EXPECT_TRUE(coin.active_self());
  run(1.5f);
  EXPECT_FALSE(coin.active_self());
  EXPECT_EQ(impacts->played(), (std::vector<std::string>{"coin"}));
}

TEST_F(CarEventsTest, UnknownTagDoesNothing) {
  drive(25);
  Collider& v = volume("Untagged");
  col->on_trigger_enter(v);
  EXPECT_TRUE(v.object().active_self());
  EXPECT_TRUE(v.enabled());
  EXPECT_TRUE(controller(gm->Vehicle_Selected)->engine_running());
}

// -------------------------------------------------------------------------------- collisions

TEST_F(CarEventsTest, FailedObstacleFailsAndStopsTheControlsTakingTouches) {
  // Both levels fail on the hit. Only on 34 does the deer also leave its path and play its death
  // clip.
  for (int level : {33, 34}) {
    SCOPED_TRACE(level);
    drive(level);
    GameObject& deer = eng.active_scene()->create("Deer");
    deer.set_tag("Failed");
    auto& path = deer.add_component<PathFollower>();
    auto& anim = deer.add_component<LegacyAnimation>();
    anim.add_clip(AnimClip{"walk", {AnimKey{}, AnimKey{1.0f}}, {}, true});
    auto& dd = deer.add_component<manage_deer_animations>();
    dd.Deathclip.name = "die";
    dd.Deathclip.keys = {AnimKey{}, AnimKey{2.0f}};
    // The deer's parts are wired by hand, since the handler reaches the path and the animation
    // through this component.
    dd.DeerAnimation = anim;
    dd.ThisDollycrt = path;
    col->on_collision_enter(hit_by(deer));
    // With raycasts no longer blocked, touches pass through the driving controls although they may
    // still be visible.
    EXPECT_FALSE(gm->Rcc_convas->get_component<CanvasGroup>()->blocks_raycasts);
    EXPECT_TRUE(gm->Rcc_camera->get_component<RotationAround_Gameobject>()->enabled());
    EXPECT_EQ(path.on, level != 34);
    EXPECT_EQ(anim.is_playing("die"), level == 34);
  }
}

TEST_F(CarEventsTest, PedestrianFallsIsRetaggedAndFailsOnlyLevel31AfterTheOpening) {
  struct Case {
    int level;
    bool opening_over;
    bool fails;
  };
  // Failing needs both conditions at once, so each of the other two rows drops one of them: the
  // opening still running on 31, or the opening over on 30.
  const Case cases[] = {{31, true, true}, {31, false, false}, {30, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << " " << c.opening_over);
    drive(c.level);
    sounds();
    // Set after drive(), which starts the level and assigns gm.
    gm->CutScneEnded = c.opening_over;
    GameObject& crowd = eng.active_scene()->create("Crowd");
    auto& anim = crowd.add_component<Animator>();
    anim.add_state("walk", AnimClip{});
    anim.add_state("death", AnimClip{});
    // The animator sits on the crowd and the hit lands on the person below it, so the handler has
    // to look upwards to play the death state.
    GameObject& person = eng.active_scene()->create("Person", &crowd);
    person.set_tag("People");
    col->on_collision_enter(hit_by(person));
    EXPECT_EQ(anim.current_state_name(), "death");
    EXPECT_NE(person.get_component<Rigidbody>(), nullptr);
    EXPECT_EQ(person.tag(), "stop");
    EXPECT_EQ(impacts->played().back(), "people_one");
    EXPECT_EQ(gm->Rcc_camera->get_component<RotationAround_Gameobject>()->enabled(), c.fails);
    // Touching the body again is no pedestrian hit any more.
    col->on_collision_enter(hit_by(person));
    // The tag is now "stop", so the second hit matches no pedestrian rule and the list still holds
    // the single sound from the first.
    EXPECT_EQ(impacts->played().size(), 1u);
    // A handle can be asked whether its object still exists. The person is destroyed about 4 s
    // after the hit, and the plain reference must not be used after that.
    const ObjectHandle h = person.handle();
    run(3.9f);
    EXPECT_TRUE(h.is_valid());
    run(0.2f);
    EXPECT_FALSE(h.is_valid());
    // Removes the sound service so that the next round's sounds() starts with empty records; the
    // frame lets the removal take effect.
    eng.destroy(SoundsManager::instance->object());
    frame();
  }
}

TEST_F(CarEventsTest, HitObstacleCostsHealthVibratesAndSoundsTheAlarm) {
  // Parking mode is needed for the crash sound checked below, which plays there in addition to the
  // alarm.
  drive(12, true);
  sounds();
  GameObject& wall = eng.active_scene()->create("Wall");
  wall.set_tag("hit");
  col->on_collision_enter(hit_by(wall));
  EXPECT_TRUE(is_shown(gm->RED_BGIMG));
  EXPECT_EQ(col->Vehicle_Health, choice.health - 1);
  // The remaining health is written with two digits, so 2 reads "02".
  EXPECT_EQ(text_of(gm->HealthTxt), "02");
  EXPECT_EQ(count_logged("vibrate"), 1);
  EXPECT_EQ(impacts->played(), (std::vector<std::string>{"alarm"}));
  EXPECT_EQ(effects->played(), (std::vector<std::string>{"crash"}));  // every parking collision
  col->on_collision_enter(hit_by(wall));                              // it fires on every collision
  // There is no pause between hits: a second contact right after the first costs another point.
  EXPECT_EQ(col->Vehicle_Health, choice.health - 2);
  run(4.1f);
  EXPECT_FALSE(is_shown(gm->RED_BGIMG));
}

TEST_F(CarEventsTest, CrashSoundOnlyInParkingMode) {
  // The post has no special tag, so what decides about the crash sound is the mode and not what
  // was hit.
  for (bool parking : {false, true}) {
    SCOPED_TRACE(parking);
    drive(25, parking);
    sounds();
    GameObject& post = eng.active_scene()->create("Post");
    col->on_collision_enter(hit_by(post));
    EXPECT_EQ(effects->played().size(), parking ? 1u : 0u);
    eng.destroy(SoundsManager::instance->object());
    frame();
  }
}

TEST_F(CarEventsTest, ObstacleHitByDrivingIntoIt) {
  drive(12, true);
  settle();
  car->set_position(Vec3(0.0f, 0.0f, 0.0f));
  GameObject& wall = eng.active_scene()->create("Wall");
  wall.set_tag("hit");
  // The wall's centre is 8 m ahead, which the car covers in under a second at 10 m/s, so the 1.5 s
  // run includes the impact.
  wall.set_position(Vec3(0.0f, 0.0f, 8.0f));
  wall.add_component<BoxCollider>(Vec3(6.0f, 3.0f, 1.0f));
  body(gm->Vehicle_Selected)->set_velocity(Vec3(0.0f, 0.0f, 10.0f));
  run(1.5f);
  // Exactly one point is lost, so staying in contact with the wall does not count as further hits.
  EXPECT_EQ(col->Vehicle_Health, choice.health - 1);
}

TEST_F(CarEventsTest, DriverFigureHiddenWhenTheCarStarts) {
  drive(25);
  // No event is sent here: starting the level is enough to hide the figure.
  EXPECT_FALSE(is_shown(col->DriverObj));
}

}  // namespace
}  // namespace ks::test
