// The classic level controller: set-up by level and mode, the opening sequence, the walking phase,
// the seat belt, banners, warnings, health, completion with the unlock rule, failure, pause and the
// panel buttons, and the advert hooks and rewarded actions with and without their collaborators.
#include <gtest/gtest.h>

#include "game/Basic_Game_Temp/Game_Scripts/TPS_Collison.h"
#include "tests/game/level_fixture.h"

namespace ks::test {
namespace {

using Kind = ControlSettings::ControlKind;

// ------------------------------------------------------------------------------------- set-up

struct SetupCase {
  const char* name;
  int level;
  bool parking;
  // Vehicle 1 is chosen in every row, so "Car1" is the plain result. Levels 4 and 8 replace the
  // choice with a car of their own.
  const char* car;
  bool cutscene;        // the level's cutscene object shown
  bool walking;         // TPS_ALLOBJ shown
  bool controls;        // Rcc_convas and Rcc_camera shown
  bool cutscene_ended;  // CutScneEnded
};

class SetupTest : public LevelTest, public ::testing::WithParamInterface<SetupCase> {};

// Checks the state just after start(), before a cutscene has had time to end.
TEST_P(SetupTest, ChoosesCarAndOpeningByLevelAndMode) {
  const SetupCase& c = GetParam();
  choice.level = c.level;
  choice.vehicle = 1;
  if (c.parking) set_flag(saved_keys::ParkingMode, 1);
  Game_Manager& gm = start();

  // A fatal check, since the lines below go through this reference.
  ASSERT_TRUE(gm.Vehicle_Selected);
  EXPECT_EQ(gm.Vehicle_Selected->name(), c.car);
  EXPECT_EQ(gm.Vehicle_Selected->position(), gm.Starting_point[size_t(c.level)]->position());
  // Rotations are compared by the angle left between them, in radians, which allows for rounding.
  EXPECT_LT(glm::angle(gm.Vehicle_Selected->rotation() * glm::inverse(gm.Starting_point[size_t(c.level)]->rotation())),
            1e-3f);
  EXPECT_EQ(gm.IsParkingMode, c.parking);
  EXPECT_EQ(is_shown(gm.All_Level_Cutscenes[size_t(c.level)]->object()), c.cutscene);
  EXPECT_EQ(is_shown(gm.TPS_ALLOBJ), c.walking);
  EXPECT_EQ(is_shown(gm.Rcc_convas), c.controls);
  EXPECT_EQ(is_shown(gm.Rcc_camera), c.controls);
  EXPECT_EQ(gm.CutScneEnded, c.cutscene_ended);
  EXPECT_TRUE(is_shown(gm.Levels[size_t(c.level)]));
  // Exactly one level object may be on show. A second one would put two levels' contents in the
  // world together.
  for (int i = 0; i < kLevelCount; ++i) {
    if (i != c.level) {
      EXPECT_FALSE(is_shown(gm.Levels[size_t(i)])) << "level " << i;
    }
  }
  // Driving: the walking character starts at the level's point and the car is shown.
  if (!c.parking) {
    EXPECT_EQ(gm.TPS_PLAYER->position(), gm.TPSStarting_point[size_t(c.level)]->position());
    EXPECT_TRUE(gm.Vehicle_Selected->active_in_hierarchy());
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, SetupTest,
                         ::testing::Values(
                             //        name            lvl parking car          cut    walk   ctrl   ended
                             SetupCase{"Driving0", 0, false, "Car1", true, false, false, false},
                             SetupCase{"Jeep4", 4, false, "Jeep", true, false, false, false},
                             SetupCase{"Ambulance8", 8, false, "Ambulance", true, false, false, false},
                             // Level 9 runs both set-ups: cutscene playing and driving shown at once.
                             SetupCase{"BothSetups9", 9, false, "Car1", true, false, true, true},
                             SetupCase{"Immediate15", 15, false, "Car1", false, true, true, true},
                             SetupCase{"Walking25", 25, false, "Car1", false, true, false, true},
                             SetupCase{"Cutscene29", 29, false, "Car1", true, false, false, false},
                             SetupCase{"Cutscene39", 39, false, "Car1", true, false, false, false},
                             SetupCase{"NoCutscene28", 28, false, "Car1", false, true, false, true},
                             SetupCase{"Parking12", 12, true, "Car1", false, false, true, true},
                             SetupCase{"ParkingJeep4", 4, true, "Jeep", false, false, true, false},
                             // Outside 9-19 a parking level keeps the scene's own controls and camera.
                             SetupCase{"Parking25", 25, true, "Car1", false, false, true, false}),
                         [](const ::testing::TestParamInfo<SetupCase>& i) { return std::string(i.param.name); });

TEST_F(LevelTest, ParkingSetUpShowsHealthHidesGarageAndBoostAndDressesTheWeather) {
  struct Case {
    int level;
    int health;
    const char* text;
    // Pointers to members let each row name the effect and the sky it expects. They are applied to
    // the current manager and fixture inside the loop.
    Ref<ParticleSystem> Game_Manager::*effect;
    std::shared_ptr<Material> LevelTest::*sky;
  };
  const Case cases[] = {
      {11, 3, "03", &Game_Manager::Rain_Particles, &LevelTest::rain_sky},
      {12, 12, "012", &Game_Manager::SnowPrticles, &LevelTest::fog_sky},
      {13, 0, "00", &Game_Manager::Fireflies, &LevelTest::night_sky},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // The sky is a global setting, so without this reset a case could pass on the sky left by the
    // one before it.
    RenderSettings::reset();
    choice.level = c.level;
    choice.health = c.health;
    set_flag(saved_keys::ParkingMode, 1);
    Game_Manager& gm = start();
    EXPECT_EQ(text_of(gm.HealthTxt), c.text);
    // The text sits on a panel of its own, and it is this parent that set-up shows.
    EXPECT_TRUE(gm.HealthTxt->object().parent()->active_self());
    EXPECT_FALSE(gm.Vehicles_GP[0]->parent()->active_self());
    EXPECT_FALSE(is_shown(gm.Nos_Button_AD));
    EXPECT_FALSE(is_shown(gm.Nos_Button_Use));
    // Fetched and checked for null first, because the lines below use it directly.
    ParticleSystem* effect = (gm.*c.effect).get();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->object().active_in_hierarchy());
    EXPECT_TRUE(effect->is_playing());
    EXPECT_EQ(RenderSettings::current().skybox, this->*c.sky);
  }
}

TEST_F(LevelTest, MenuNumbersAreTakenOnlyWhenTheAudioServiceExists) {
  // The menu's numbers (7 and 2) differ from the scene's (1 and 0), so the level and car that come
  // out show which source was used.
  Main_Menu::levelNum = 7;
  Main_Menu::Vehicle_no = 2;
  choice.level = 1;
  choice.vehicle = 0;
  {
    Game_Manager& gm = load();
    EXPECT_FALSE(gm.UseMainMEnulvls);
    EXPECT_EQ(gm.Level_Number, 1);
    EXPECT_EQ(gm.Vehicle_Selected->name(), "Car0");
  }
  sounds();
  music->volume = 0.7f;
  // Now that the audio service exists, the menu's choice replaces the scene's. Set-up also turns
  // the music down from 0.7 to 0.
  Game_Manager& gm = load();
  EXPECT_TRUE(gm.UseMainMEnulvls);
  EXPECT_EQ(gm.Level_Number, 7);
  EXPECT_EQ(gm.Vehicle_Number, 2);
  EXPECT_EQ(gm.Vehicle_Selected->name(), "Car2");
  EXPECT_FLOAT_EQ(music->volume, 0.0f);
}

TEST_F(LevelTest, LevelBeyondTheArraysIsLoggedNotFatal) {
  // Both numbers lie past their arrays. Set-up must log each missing entry and go on, which leaves
  // no car selected.
  choice.level = 45;
  choice.vehicle = 9;
  Game_Manager& gm = start();
  EXPECT_FALSE(gm.Vehicle_Selected);
  EXPECT_TRUE(logged("no entry 9 in Vehicles_GP"));
  EXPECT_TRUE(logged("no entry 45 in Starting_point"));
  EXPECT_TRUE(logged("no entry 45 in Levels"));
  // These three normally work on the selected car or the level's points. With neither present they
  // must still return, and no points may be added.
  gm.Complete_Fun();
  gm.HealthShow();
  gm.Faild_Fun();
  EXPECT_TRUE(logged("no entry 45 in Total_Points"));
  EXPECT_EQ(points(), 0);
}

TEST_F(LevelTest, StartShowsTheSwitchedOnBannersAndLogsEntry) {
  adscalling& sw = switches();
  // Lower case on purpose: banner 1 must stay hidden below, although its switch looks as if it
  // were on.
  sw.right_banner = "true";  // only exactly "True" counts
  AdGateway& gw = ads();
  // Shown before the level loads, to prove that the start hides what was already up and does not
  // merely add its own banners.
  gw.ShowBanner(2);
  // load() leaves the first frame to the test, so time and sound can be disturbed before the
  // manager starts.
  load();
  // Whatever stopped time or sound between set-up and the first frame, the level starts running.
  eng.set_time_scale(0.0f);
  audio::set_paused(true);
  frame();
  EXPECT_FLOAT_EQ(eng.time_scale(), 1.0f);
  EXPECT_FALSE(audio::paused());
  EXPECT_TRUE(gw.banner_shown(0));
  EXPECT_FALSE(gw.banner_shown(1));
  EXPECT_FALSE(gw.banner_shown(2));  // every banner hidden first
  EXPECT_TRUE(gw.banner_shown(3));
  EXPECT_TRUE(eng.never_sleep);
  EXPECT_TRUE(logged("analytics: USER ENTERED IN GAMEPLAY"));
}

TEST_F(LevelTest, DrivingSetUpHidesCarButtonsAndHealthParkingLeavesTheButtons) {
  // Shows the buttons and the health panel beforehand. Without that, the checks for "hidden" could
  // pass just because the scene had them off.
  dress = [](Game_Manager& gm) {
    for (const ObjRef* o : {&gm.EnterVehicleBtn, &gm.ExitVehicleBtn, &gm.ExitVehicleBtnFinish}) show(*o);
    gm.HealthTxt->object().parent()->set_active(true);
  };
  for (bool parking : {false, true}) {
    SCOPED_TRACE(parking);
    set_flag(saved_keys::ParkingMode, parking ? 1 : 0);
    choice.level = 25;
    Game_Manager& gm = load();
    // Expected to equal the parking flag: driving set-up hides the objects (false), while parking
    // at level 25 leaves them as the hook above set them (true).
    EXPECT_EQ(is_shown(gm.EnterVehicleBtn), parking);
    EXPECT_EQ(is_shown(gm.ExitVehicleBtn), parking);
    EXPECT_EQ(is_shown(gm.ExitVehicleBtnFinish), parking);
    EXPECT_EQ(gm.HealthTxt->object().parent()->active_self(), parking);
  }
}

TEST_F(LevelTest, NightFlagSwitchesHeadlightsOnAtSetUp) {
  for (int night : {0, 1}) {
    SCOPED_TRACE(night);
    set_flag(saved_keys::Night, night);
    Game_Manager& gm = load();
    for (const ObjRef& beam : gm.HeadLightsALL) EXPECT_EQ(is_shown(beam), night == 1);
    // The two buttons swap with the beams. The one that turns the lights on is offered while they
    // are off, and the other while they are on.
    EXPECT_EQ(is_shown(gm.HeadLightOn), night == 0);
    EXPECT_EQ(is_shown(gm.HeadLightOff), night == 1);
  }
}

// ------------------------------------------------------------------------ opening sequence

TEST_F(LevelTest, LevelNineCutsceneEndHidesDrivingAgainAndStartsWalking) {
  adscalling& sw = switches();
  ads();
  choice.level = 9;
  // The run below lasts 2.2 s, just long enough for the cutscene to end by itself.
  choice.cutscene_seconds = 2.0f;
  Game_Manager& gm = start();
  EXPECT_TRUE(is_shown(gm.Rcc_convas));
  // Level 9 sets up driving during its cutscene, so the chase camera already follows the car here.
  // The end of the cutscene must then take the controls and camera away again.
  EXPECT_EQ(gm.chase_camera()->target(), controller(gm.Vehicle_Selected));
  run(2.2f);
  EXPECT_FALSE(is_shown(gm.All_Level_Cutscenes[9]->object()));
  EXPECT_TRUE(is_shown(gm.TPS_ALLOBJ));
  EXPECT_FALSE(is_shown(gm.Rcc_convas));
  EXPECT_FALSE(is_shown(gm.Rcc_camera));
  EXPECT_TRUE(is_shown(gm.Train_GatesLvl3));
  EXPECT_TRUE(is_shown(gm.LevelObAfterCutScne[9]));
  EXPECT_EQ(count_logged("ads: ShowInterstitialWithLoading"), 1);
  // Nobody pressed skip. The natural end of a cutscene logs the same event, once.
  EXPECT_EQ(count_logged("analytics: USER CLICKED SKIP CUT SCENE BUTTON"), 1);
  (void)sw;
}

TEST_F(LevelTest, CutsceneEndInterstitialNeedsItsSwitchAndTheGateway) {
  struct Case {
    bool holder;
    const char* value;
    bool gateway;
    int expected;
  };
  const Case cases[] = {
      {true, "True", true, 1}, {true, "False", true, 0}, {false, "", true, 0}, {true, "True", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.holder << " " << c.value << " " << c.gateway);
    log_reset();
    log_set_stderr(false);
    AdGateway::destroy();
    GameObject* holder = nullptr;
    if (c.holder) {
      adscalling& sw = switches();
      sw.cutseen_end_interstital = c.value;
      holder = &sw.object();
    }
    if (c.gateway) ads();
    choice.level = 2;
    choice.cutscene_seconds = 1.0f;
    start();
    run(1.2f);
    EXPECT_EQ(count_logged("ads: ShowInterstitialWithLoading"), c.expected);
    if (holder) eng.destroy(*holder);
    frame();
  }
}

TEST_F(LevelTest, SkipButtonOnlyLogsTheEvent) {
  choice.level = 2;
  Game_Manager& gm = start();
  // The operation takes an object as its argument. The cast gives the null pointer that type, so
  // that it is not taken for another kind of argument.
  ASSERT_TRUE(gm.call_op("SkitpCut_Scene", static_cast<GameObject*>(nullptr)));
  EXPECT_TRUE(logged("analytics: USER CLICKED SKIP CUT SCENE BUTTON"));
  // The cutscene plays on: this operation neither ends it nor starts the walking phase.
  EXPECT_FALSE(gm.CutScneEnded);
  EXPECT_TRUE(is_shown(gm.All_Level_Cutscenes[2]->object()));
}

// ----------------------------------------------------------------------------- walking phase

TEST_F(LevelTest, WalkingCharacterPicksTheCarItStandsBy) {
  choice.level = 25;
  Game_Manager& gm = start();
  GameObject& character = *gm.TPS_PLAYER.get();
  // The walking character needs a collider and a body before physics can report that it touches a
  // car. The body is kinematic because the test places it by hand.
  character.add_component<CapsuleCollider>(0.4f, 1.8f);
  character.add_component<Rigidbody>().set_kinematic(true);
  character.add_component<TPS_Collison>();
  GameObject& other_car = *gm.Vehicles_GP[2].get();
  other_car.set_active(true);
  other_car.set_position(Vec3(100.0f, 0.0f, 100.0f));
  // Starts far from every car, so the first check proves that the button is hidden without
  // contact.
  character.set_position(Vec3(300.0f, 0.0f, 300.0f));
  run(0.1f);
  EXPECT_FALSE(is_shown(gm.EnterVehicleBtn));

  // 1.8 units beside the car, which is close enough to touch its "Boarding" child.
  character.set_position(Vec3(101.8f, 0.0f, 100.0f));
  run(0.1f);
  EXPECT_TRUE(is_shown(gm.EnterVehicleBtn));
  // The car was chosen by touch alone. It replaces the one picked at set-up, and later calls act
  // on it.
  EXPECT_EQ(gm.Vehicle_Selected.get(), &other_car);
  EXPECT_EQ(gm.TriggerVehicle->name(), "Boarding");

  character.set_position(Vec3(300.0f, 0.0f, 300.0f));
  run(0.1f);
  EXPECT_FALSE(is_shown(gm.EnterVehicleBtn));
  EXPECT_EQ(gm.Vehicle_Selected.get(), &other_car);  // the last car touched stays chosen
}

TEST_F(LevelTest, EnteringAndLeavingTheCarSwapsWalkingAndDriving) {
  // Two levels, because the traffic light camera belongs to level 33 only. Level 25 proves that it
  // stays off elsewhere.
  for (int level : {25, 33}) {
    SCOPED_TRACE(level);
    choice.level = level;
    Game_Manager& gm = start();
    GameObject& boarding = *gm.Vehicle_Selected->find_child("Boarding");
    // Set by hand here. In play it is the contact with the car that fills it in, as the test above
    // shows.
    gm.TriggerVehicle = boarding;
    Vehicle_collision& vc = *gm.selected_collision();
    EXPECT_FALSE(is_shown(vc.DriverObj));  // hidden when the car's component starts

    gm.EnterVehicleFun();
    EXPECT_TRUE(is_shown(gm.FadeImg));
    EXPECT_FALSE(is_shown(gm.EnterVehicleBtn));
    EXPECT_TRUE(is_shown(gm.ExitVehicleBtn));
    EXPECT_FALSE(is_shown(gm.TPS_ALLOBJ));
    EXPECT_TRUE(is_shown(gm.Rcc_camera));
    EXPECT_TRUE(is_shown(gm.Rcc_convas));
    // Drag is what holds a car in place: 0.01 lets it roll while driven, and 10 below keeps it
    // still once the driver has left.
    EXPECT_FLOAT_EQ(body(gm.Vehicle_Selected)->drag(), 0.01f);
    EXPECT_FALSE(boarding.active_self());
    EXPECT_TRUE(is_shown(vc.DriverObj));
    EXPECT_EQ(is_shown(gm.TrafficLightCamera), level == 33);

    // The car moves between entering and leaving, so the character must step out where the car is
    // now and not where it was boarded.
    gm.Vehicle_Selected->set_position(Vec3(50.0f, 0.0f, 50.0f));
    gm.ExitVehicleFun();
    EXPECT_TRUE(boarding.active_self());
    // The first child of the boarding object marks the spot and the direction for stepping out.
    EXPECT_EQ(gm.TPS_PLAYER->position(), boarding.child(0)->position());
    EXPECT_LT(glm::angle(gm.TPS_PLAYER->rotation() * glm::inverse(boarding.child(0)->rotation())), 1e-3f);
    EXPECT_FLOAT_EQ(body(gm.Vehicle_Selected)->drag(), 10.0f);
    EXPECT_FALSE(is_shown(gm.ExitVehicleBtn));
    EXPECT_TRUE(is_shown(gm.TPS_ALLOBJ));
    EXPECT_FALSE(is_shown(gm.Rcc_camera));
    EXPECT_FALSE(is_shown(gm.Rcc_convas));
    EXPECT_FALSE(is_shown(vc.DriverObj));
    EXPECT_FALSE(is_shown(gm.TrafficLightCamera));
  }
}

TEST_F(LevelTest, LeavingTheCarAtTheFinishCelebratesThenCompletes) {
  choice.level = 33;
  // Far longer than the test runs, so the end of the cutscene cannot switch objects during the
  // celebration.
  choice.cutscene_seconds = 100.0f;
  Game_Manager& gm = start();
  gm.TriggerVehicle = gm.Vehicle_Selected->find_child("Boarding");
  gm.EnterVehicleFun();
  // Shown first, so that the check for it being hidden means something.
  show(gm.ExitVehicleBtnFinish);
  gm.FinishExitVehicleFun();
  GameObject* model = gm.TPS_ALLOBJ->child(0)->child(0);
  GameObject* tps_cam = gm.TPS_ALLOBJ->child(1)->child(0);
  // Only the character's model is hidden. The walking objects stay on because their camera films
  // the first part.
  EXPECT_FALSE(model->active_self());
  EXPECT_TRUE(is_shown(gm.TPS_ALLOBJ));
  EXPECT_FALSE(is_shown(gm.Rcc_camera));
  EXPECT_FALSE(is_shown(gm.ExitVehicleBtnFinish));
  EXPECT_FALSE(is_shown(gm.TrafficLightCamera));

  // The first change is due at 4 s: nothing yet at 3.9 s, done by 4.1 s. The second wait is also 4
  // s, and the run to 8.1 s takes in the end of the confetti and the completed panel.
  run(3.9f);
  EXPECT_TRUE(tps_cam->active_self());
  run(0.2f);
  EXPECT_FALSE(tps_cam->active_self());
  EXPECT_TRUE(is_shown(gm.Rcc_camera));
  EXPECT_TRUE(is_shown(gm.Before_Finish_Confiti));
  EXPECT_TRUE(is_shown(gm.Before_Finishtxt));
  EXPECT_FALSE(is_shown(gm.Complete_Panel));
  run(4.0f);
  EXPECT_FALSE(is_shown(gm.Before_Finish_Confiti));
  EXPECT_TRUE(is_shown(gm.Complete_Panel));
  EXPECT_FALSE(is_shown(gm.Rcc_camera));
  EXPECT_FALSE(is_shown(gm.TPS_ALLOBJ));
}

// ------------------------------------------------------------------------------------ car aids

TEST_F(LevelTest, SeatBeltGivesControlAndStartsTheMusic) {
  // The round without sound goes first, because the audio service stays once sounds() has made it.
  for (bool with_sound : {false, true}) {
    SCOPED_TRACE(with_sound);
    if (with_sound) sounds();
    choice.level = 25;
    Game_Manager& gm = start();
    VehicleController* car = controller(gm.Vehicle_Selected);
    // The car cannot be driven until the belt is fastened, so this is the state every later change
    // is measured against.
    EXPECT_FALSE(car->can_control());
    gm.SeatBletMnage();
    EXPECT_TRUE(car->can_control());
    EXPECT_FALSE(is_shown(gm.SeatBletNotDone));
    EXPECT_TRUE(is_shown(gm.SeatBltDone));
    if (with_sound) {
      EXPECT_EQ(music->clip->name, "gp_music");
      EXPECT_FLOAT_EQ(music->volume, 1.0f);
    }
    // The "done" picture stays for 3 s, checked at 2.9 s and 3.1 s. After that neither belt
    // picture is left.
    run(2.9f);
    EXPECT_TRUE(is_shown(gm.SeatBltDone));
    run(0.2f);
    EXPECT_FALSE(is_shown(gm.SeatBltDone));
    EXPECT_FALSE(is_shown(gm.SeatBletNotDone));
  }
}

TEST_F(LevelTest, HornNeedsTheAudioService) {
  Game_Manager& gm = start();
  gm.Play_Car_Horngp();  // silent, and nothing breaks
  sounds();
  gm.Play_Car_Horngp();
  // Must be fatal, as back() on an empty list is undefined.
  ASSERT_FALSE(impacts->played().empty());
  EXPECT_EQ(impacts->played().back(), "horn");
}

// --------------------------------------------------------------------- rule banner, warnings

TEST_F(LevelTest, BannerHidesFourSecondsAfterTheFirstOfTwoCalls) {
  choice.level = 25;
  Game_Manager& gm = start();
  gm.show_rule_banner(true);
  gm.Rule_Imges_OFF();
  run(2.0f);
  // False shows the red pair and hides the green one, so the two kinds of banner are not on screen
  // together.
  gm.show_rule_banner(false);
  gm.set_rule_text(false, "second");
  gm.Rule_Imges_OFF();
  EXPECT_TRUE(is_shown(gm.Rule_Not_Followd_img));
  EXPECT_TRUE(is_shown(gm.RED_BGIMG));
  EXPECT_FALSE(is_shown(gm.Rule_Followd_img));
  EXPECT_FALSE(is_shown(gm.GREEN_BGIMG));
  EXPECT_EQ(message_of(gm.Rule_Not_Followd_img), "second");
  run(1.9f);
  EXPECT_TRUE(is_shown(gm.Rule_Not_Followd_img));
  run(0.2f);  // 4 s after the first call: its sequence hides the second banner too
  EXPECT_FALSE(is_shown(gm.Rule_Not_Followd_img));
  EXPECT_FALSE(is_shown(gm.RED_BGIMG));
  // Shown at 4.1 s without a sequence of its own, so only the one begun at 2 s can hide it.
  gm.show_rule_banner(true);
  run(2.0f);  // the second call's sequence ends now and hides this third banner early
  EXPECT_FALSE(is_shown(gm.Rule_Followd_img));
}

TEST_F(LevelTest, WarningsRunOutIntoFailure) {
  struct Case {
    int warnings;
    int fails_at;
  };
  // The last row starts with no warnings left. It fails on the first call, just as a start of 1
  // does.
  for (const Case c : {Case{1, 1}, Case{3, 3}, Case{0, 1}}) {
    SCOPED_TRACE(c.warnings);
    choice.warnings = c.warnings;
    Game_Manager& gm = start();
    // The orbiting camera is the visible sign of failure: it is off at the start and turned on,
    // aimed at the car, by the failure sequence.
    auto* orbit = gm.Rcc_camera->get_component<RotationAround_Gameobject>();
    for (int i = 1; i <= c.fails_at; ++i) {
      EXPECT_FALSE(orbit->enabled()) << "after " << i - 1 << " warnings";
      gm.WarningFunMange();
    }
    EXPECT_TRUE(orbit->enabled());
    EXPECT_EQ(orbit->target.get(), gm.Vehicle_Selected.get());
  }
}

// -------------------------------------------------------------------------------------- health

TEST_F(LevelTest, HealthCountsDownToExactlyZero) {
  struct Case {
    int start;
    const char* after_hit;
    bool fails;
  };
  // Only arriving at exactly 0 fails the level. A start of 1 goes to 0 and fails, while a start of
  // 0 goes to -1 and does not. The text then reads "0-1", a "0" put before the number.
  const Case cases[] = {{3, "02", false}, {1, "00", true}, {0, "0-1", false}, {12, "011", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    choice.health = c.start;
    set_flag(saved_keys::ParkingMode, 1);
    choice.level = 12;
    Game_Manager& gm = start();
    gm.HealthShow();
    EXPECT_EQ(text_of(gm.HealthTxt), c.after_hit);
    EXPECT_EQ(gm.selected_collision()->Vehicle_Health, c.start - 1);
    EXPECT_EQ(gm.Rcc_camera->get_component<RotationAround_Gameobject>()->enabled(), c.fails);
    // Two additions after one hit end one above the start: 3 goes to 2 and then 4, shown as "04".
    // They work even in the case that has already failed.
    gm.Health_Add();
    gm.Health_Add();
    EXPECT_EQ(gm.selected_collision()->Vehicle_Health, c.start + 1);
    EXPECT_EQ(text_of(gm.HealthTxt), "0" + std::to_string(c.start + 1));
  }
}

// ---------------------------------------------------------------------------------- completion

TEST_F(LevelTest, CompletionAddsPointsAndRaisesTheBlockCounter) {
  struct Case {
    int level;
    bool rewarded;
    int mode1, mode2, mode3;
    int want1, want2, want3;
  };
  const Case cases[] = {
      {3, false, 6, 1, 1, 6, 1, 1},                                    // an older level of the block
      {5, false, 6, 1, 1, 7, 1, 1},                                    // the highest unlocked one
      {19, false, 1, 10, 1, 1, 11, 1},                                 // not capped at 10
      {20, false, 1, 1, 1, 1, 1, 2},   {34, false, 1, 1, 1, 1, 1, 1},  // 30 and above raise nothing
      {5, true, 6, 1, 1, 6, 1, 1},                                     // a rewarded level unlocks nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << (c.rewarded ? " rewarded" : ""));
    prefs->set_int(saved_keys::Mode1, c.mode1);
    prefs->set_int(saved_keys::Mode2, c.mode2);
    prefs->set_int(saved_keys::Mode3, c.mode3);
    prefs->set_int(saved_keys::Points, 250);
    Main_Menu::IsFrom_Rewarded = c.rewarded;
    choice.level = c.level;
    choice.points[size_t(c.level)] = 40;
    Game_Manager& gm = start();
    show(gm.Rcc_convas);
    gm.Complete_Fun();
    EXPECT_EQ(points(), 290);
    EXPECT_EQ(text_of(gm.points_text), "40");
    EXPECT_EQ(text_of(gm.Total_Points_text), "290");
    EXPECT_EQ(prefs->get_int(saved_keys::Mode1), c.want1);
    EXPECT_EQ(prefs->get_int(saved_keys::Mode2), c.want2);
    EXPECT_EQ(prefs->get_int(saved_keys::Mode3), c.want3);
    EXPECT_EQ(is_shown(gm.Next_Button), !c.rewarded);
    EXPECT_TRUE(is_shown(gm.Complete_Panel));
    EXPECT_TRUE(is_shown(gm.Complete_Other_Obj));
    EXPECT_FALSE(is_shown(gm.Rcc_convas));
    EXPECT_FALSE(is_shown(gm.Rcc_camera));
    EXPECT_TRUE(logged("analytics: LEVEL COMPLETED FUNCTION CALLED"));
  }
}

TEST_F(LevelTest, CompletedPanelStopsTimeHalfASecondLater) {
  switches();
  AdGateway& gw = ads();
  Game_Manager& gm = start();
  gm.Complete_Fun();
  EXPECT_EQ(count_logged("ads: ShowInterstitialWithLoading"), 1);
  // The interstitial is asked for at once, but the banner and the stop wait 0.5 s: nothing at 0.45
  // s, both by 0.55 s.
  run(0.45f);
  EXPECT_FLOAT_EQ(eng.time_scale(), 1.0f);
  EXPECT_FALSE(gw.banner_shown(2));
  run(0.1f);
  EXPECT_FLOAT_EQ(eng.time_scale(), 0.0f);
  EXPECT_TRUE(gw.banner_shown(2));
}

// ------------------------------------------------------------------------------------- failure

TEST_F(LevelTest, FailureShowsThePanelSixSecondsLaterThenCrawls) {
  switches();
  AdGateway& gw = ads();
  choice.level = 25;
  Game_Manager& gm = start();
  gm.TriggerVehicle = gm.Vehicle_Selected->find_child("Boarding");
  gm.EnterVehicleFun();
  // Turned on so that the loss of control can be seen. A car starts this level without it.
  controller(gm.Vehicle_Selected)->set_can_control(true);
  gm.Faild_Fun();
  // Stronger than the 10 of a parked car, so a failed car is braked hard.
  EXPECT_FLOAT_EQ(body(gm.Vehicle_Selected)->drag(), 15.0f);
  EXPECT_FALSE(is_shown(gm.Rcc_convas));
  EXPECT_FALSE(is_shown(gm.ExitVehicleBtn));
  EXPECT_FALSE(controller(gm.Vehicle_Selected)->can_control());
  auto* orbit = gm.Rcc_camera->get_component<RotationAround_Gameobject>();
  EXPECT_TRUE(orbit->enabled());
  EXPECT_EQ(orbit->target.get(), gm.Vehicle_Selected.get());

  // The panel is due 6 s after the failure: checked at 5.9 s and again at 6.1 s.
  run(5.9f);
  EXPECT_FALSE(is_shown(gm.Failed_Panel));
  run(0.2f);
  EXPECT_TRUE(is_shown(gm.Failed_Panel));
  EXPECT_FALSE(is_shown(gm.Rcc_camera));
  // Time crawls and does not stop, because the next step is itself timed in game time and could
  // not arrive at a scale of 0.
  EXPECT_FLOAT_EQ(eng.time_scale(), 0.01f);
  EXPECT_EQ(count_logged("ads: ShowInterstitialWithLoading"), 1);
  // The rectangle banner and the full stop come 0.5 s of game time later: 50 s at 0.01.
  run(45.0f);
  EXPECT_FALSE(gw.banner_shown(2));
  EXPECT_FLOAT_EQ(eng.time_scale(), 0.01f);
  run(6.0f);
  EXPECT_TRUE(gw.banner_shown(2));
  EXPECT_FLOAT_EQ(eng.time_scale(), 0.0f);
}

TEST_F(LevelTest, EveryFailureReportRunsItsOwnSequence) {
  switches();
  ads();
  choice.level = 25;
  Game_Manager& gm = start();
  gm.Faild_Fun();
  run(0.3f);
  gm.Faild_Fun();
  // 6.1 s after the first report its panel is up. The second report came at 0.3 s, so its panel is
  // due at 6.3 s of game time.
  run(5.8f);
  EXPECT_EQ(count_logged("ads: ShowInterstitialWithLoading"), 1);
  run(1.0f);  // at 0.01 this is a hundredth of a second: the second sequence is still waiting
  EXPECT_EQ(count_logged("ads: ShowInterstitialWithLoading"), 1);
  // 0.35 s of game time: the second panel comes before the first sequence's banner stops time.
  run(35.0f);
  EXPECT_EQ(count_logged("ads: ShowInterstitialWithLoading"), 2);
}

// -------------------------------------------------------------------- pause and panel buttons

TEST_F(LevelTest, PauseStopsTimeAndResumeRestartsIt) {
  switches();
  AdGateway& gw = ads();
  Game_Manager& gm = start();
  gm.Paused_Fun();
  EXPECT_TRUE(is_shown(gm.Pause_Panel));
  // Pausing also waits before it stops time, so the run must go a little beyond half a second.
  run(0.6f);
  EXPECT_FLOAT_EQ(eng.time_scale(), 0.0f);
  EXPECT_TRUE(gw.banner_shown(2));
  // Called while time stands still. Resuming must take effect within the call, because nothing
  // timed in game time could run yet.
  gm.GP_Buttons_Fun("Resume");
  EXPECT_FLOAT_EQ(eng.time_scale(), 1.0f);
  EXPECT_FALSE(is_shown(gm.Pause_Panel));
  EXPECT_FALSE(gw.banner_shown(2));
  EXPECT_EQ(count_logged("ads: ShowInterstitialWithLoading"), 2);  // pause, then resume
}

TEST_F(LevelTest, PanelButtonsLeaveOrReloadTheLevel) {
  struct Case {
    const char* button;
    std::vector<std::string_view> flags;  // saved environment flags set to 1
    std::vector<std::string> scenes;
    bool next_level;
  };
  const Case cases[] = {
      {"Home", {}, {"Main_Menu"}, false},
      {"Next", {}, {"Main_Menu"}, true},
      {"Restart", {saved_keys::Day}, {"Game_Play", "Game_Play_DayE"}, false},
      {"Restart", {saved_keys::Night}, {"Game_Play", "Game_Play_NightE"}, false},
      {"Restart", {saved_keys::ParkingMode}, {"Game_Play", "Game_Play_Parking"}, false},
      // More than one flag: "Day" is tested first, then "Night", then "ParkingMode".
      {"Restart",
       {saved_keys::ParkingMode, saved_keys::Night, saved_keys::Day},
       {"Game_Play", "Game_Play_DayE"},
       false},
      {"Restart", {saved_keys::ParkingMode, saved_keys::Night}, {"Game_Play", "Game_Play_NightE"}, false},
      {"Restart", {}, {"Game_Play"}, false},
      {"home", {}, {"Game_Play"}, false},  // the comparison is exact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " " << c.flags.size() << " flags, first "
                                    << (c.flags.empty() ? "-" : c.flags[0]));
    for (auto key : {saved_keys::Day, saved_keys::Night, saved_keys::ParkingMode}) set_flag(key, 0);
    for (std::string_view f : c.flags) set_flag(f, 1);
    Main_Menu::IsNextLevel = false;
    Game_Manager& gm = start();
    VehicleController* car = gm.selected_controller();
    ASSERT_TRUE(gm.call_op("GP_Buttons_Fun", std::string(c.button)));
    if (std::string_view(c.button) == "Home" || std::string_view(c.button) == "Next") {
      EXPECT_FALSE(car->engine_running());
    }
    frame();
    EXPECT_EQ(loaded_scenes(), c.scenes);
    EXPECT_EQ(Main_Menu::IsNextLevel, c.next_level);
  }
}

TEST_F(LevelTest, PanelInterstitialsFollowTheirSwitches) {
  struct Case {
    const char* button;
    std::string adscalling::*sw;
  };
  // Each button has its own switch, named by a pointer to the member so that one loop can set them
  // all.
  const Case cases[] = {{"Home", &adscalling::home_Button_interstital},
                        {"Restart", &adscalling::retry_Button_interstital},
                        {"Resume", &adscalling::resume_Button_interstital}};
  for (const Case& c : cases) {
    for (const char* value : {"True", "False"}) {
      SCOPED_TRACE(testing::Message() << c.button << " " << value);
      // Starts the count afresh, so the number below is for this round alone.
      log_reset();
      log_set_stderr(false);
      adscalling& sw = switches();
      sw.*c.sw = value;
      ads();
      Game_Manager& gm = start();
      gm.GP_Buttons_Fun(c.button);
      EXPECT_EQ(count_logged("ads: ShowInterstitialWithLoading"), std::string_view(value) == "True" ? 1 : 0);
      frame();
      // The holder survives the scene change that the button may cause, so it is destroyed by
      // hand. The frame after it completes that before the next round makes a new holder.
      eng.destroy(sw.object());
      frame();
    }
  }
}

TEST_F(LevelTest, AdvertHooksAskOnlyWithSwitchAndGateway) {
  struct Case {
    const char* op;
    std::string adscalling::*sw;
  };
  const Case cases[] = {{"Win_Interstital", &adscalling::complete_panel_interstital},
                        {"Pause_Interstital", &adscalling::pause_button_interstital},
                        {"Failed_Interstital", &adscalling::failed_panel_interstital},
                        {"Next_Interstital", &adscalling::next_Button_interstital}};
  Game_Manager& gm = start();
  // Without the gateway and without a switch holder: nothing at all.
  for (const Case& c : cases) ASSERT_TRUE(gm.call_op(c.op));
  // Counts every line that starts with the advert prefix, not only interstitials, so other kinds
  // of advert are ruled out too.
  EXPECT_EQ(count_logged("ads: "), 0);
  adscalling& sw = switches();
  ads();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    for (const char* value : {"True", "False", ""}) {
      sw.*c.sw = value;
      // The log is not cleared inside this loop, so the count before the call is subtracted.
      const int before = count_logged("ads: ShowInterstitialWithLoading");
      gm.call_op(c.op);
      EXPECT_EQ(count_logged("ads: ShowInterstitialWithLoading") - before, std::string_view(value) == "True" ? 1 : 0)
          << value;
    }
  }
}

// ---------------------------------------------------------------------------- rewarded actions

TEST_F(LevelTest, RewardedActionsWithSwitchOnOffAndNoGateway) {
  struct Case {
    const char* op;
    std::string adscalling::*sw;
  };
  // The first two actions share one switch, and skipping the cutscene has its own.
  const Case cases[] = {{"ShowReward_Control", &adscalling::gameplay_rewarded},
                        {"ShowRewdInter_Nos", &adscalling::gameplay_rewarded},
                        {"Reward1", &adscalling::cutseen_skip_rewarded}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    // No gateway: nothing happens, not even the notice.
    AdGateway::destroy();
    {
      choice.level = 2;
      Game_Manager& gm = start();
      gm.call_op(c.op);
      run(0.1f);
      EXPECT_FALSE(is_shown(gm.Ad_Not_available));
    }
    // Switch off: the notice for 2 s, no advert.
    {
      adscalling& sw = switches();
      sw.*c.sw = "False";
      ads();
      Game_Manager& gm = start();
      const int before = count_logged("ads: ShowRewarded");
      gm.call_op(c.op);
      // The notice must be up as soon as the call returns. It then lasts 2 s, checked at 1.9 s and
      // 2.1 s.
      EXPECT_TRUE(is_shown(gm.Ad_Not_available));
      run(1.9f);
      EXPECT_TRUE(is_shown(gm.Ad_Not_available));
      run(0.2f);
      EXPECT_FALSE(is_shown(gm.Ad_Not_available));
      EXPECT_EQ(count_logged("ads: ShowRewarded"), before);
      sw.*c.sw = "True";
    }
  }
}

TEST_F(LevelTest, RewardGivesTheActionOnlyOnceWatched) {
  switches();
  ads();
  choice.level = 2;
  // So long that the cutscene cannot end by itself. CutScneEnded at the end of the test can then
  // only come from the reward.
  choice.cutscene_seconds = 100.0f;
  Game_Manager& gm = start();
  gm.ShowReward_Control();
  // This request must neither give the boost nor disturb the advert that is already running.
  gm.ShowRewdInter_Nos();  // busy: another advert is showing, so it fails at once
  EXPECT_TRUE(is_shown(gm.Ad_Not_available));
  EXPECT_TRUE(is_shown(gm.Nos_Button_AD));
  // The reward is due at the full watching time: not given 0.2 s before it, given 0.2 s after.
  run(AdGateway::kRewardWatchSeconds - 0.2f);
  EXPECT_EQ(gm.Controler_GP, 0);
  run(0.4f);
  EXPECT_EQ(gm.Controler_GP, 1);
  EXPECT_EQ(ControlSettings::control_kind, Kind::SteeringWheel);
  // An advert stays open after its reward. Until it is closed, the next request would be refused
  // as busy.
  AdGateway::instance()->close();
  run(0.1f);

  gm.ShowRewdInter_Nos();
  run(AdGateway::kRewardWatchSeconds + 0.2f);
  // The reward swaps the button that offers the advert for the one that uses the boost.
  EXPECT_FALSE(is_shown(gm.Nos_Button_AD));
  EXPECT_TRUE(is_shown(gm.Nos_Button_Use));
  AdGateway::instance()->close();
  run(0.1f);

  gm.Reward1();
  run(AdGateway::kRewardWatchSeconds + 0.2f);
  EXPECT_TRUE(gm.CutScneEnded);
  EXPECT_FALSE(is_shown(gm.All_Level_Cutscenes[2]->object()));
  EXPECT_TRUE(is_shown(gm.TPS_ALLOBJ));
}

TEST_F(LevelTest, NoAdvertAvailableShowsTheNoticeAndGivesNothing) {
  switches();
  ads(AdConfig::Mode::Never);
  Game_Manager& gm = start();
  gm.ShowReward_Control();
  EXPECT_TRUE(is_shown(gm.Ad_Not_available));
  // Long enough for the notice to have come and gone, and for a reward given late by mistake to
  // show up.
  run(3.5f);
  EXPECT_EQ(gm.Controler_GP, 0);
  EXPECT_FALSE(is_shown(gm.Ad_Not_available));
}

TEST_F(LevelTest, ControlStyleGoesRound) {
  Game_Manager& gm = load();
  // From 0 the number goes 1, 2, 0, 1, so the fourth press is back at the steering wheel and the
  // number ends at 1.
  const Kind expected[] = {Kind::SteeringWheel, Kind::Tilt, Kind::TouchButtons, Kind::SteeringWheel};
  for (Kind k : expected) {
    gm.Control_Change_GP();
    EXPECT_EQ(ControlSettings::control_kind, k);
  }
  EXPECT_EQ(gm.Controler_GP, 1);
  gm.Controler_GP = 5;  // a scene value past the styles wraps to touch buttons
  gm.Control_Change_GP();
  EXPECT_EQ(gm.Controler_GP, 0);
  EXPECT_EQ(ControlSettings::control_kind, Kind::TouchButtons);
}

TEST_F(LevelTest, InputSourceFollowsThePlatform) {
  eng.set_platform(Platform::Mobile);
  // The source is chosen during set-up, so each platform needs a fresh load. The setting is
  // static, and the second load must overwrite what the first one left.
  load();
  EXPECT_EQ(ControlSettings::input_source, ControlSettings::InputSource::Mobile);
  eng.set_platform(Platform::Desktop);
  load();
  EXPECT_EQ(ControlSettings::input_source, ControlSettings::InputSource::Keyboard);
}

TEST_F(LevelTest, BoostFlagAndOperationsAreReachableByName) {
  Game_Manager& gm = load();
  const char* ops[] = {"SkitpCut_SceneWithout",
                       "Skip",
                       "Reward1",
                       "EnterVehicleFun",
                       "ExitVehicleFun",
                       "FinishExitVehicleFun",
                       "SeatBletMnage",
                       "HeadLights_Mange_ON",
                       "HeadLights_Mange_off",
                       "Play_Car_Horngp",
                       "Rule_Imges_OFF",
                       "RULEIMGS",
                       "WarningFunMange",
                       "HealthShow",
                       "Health_Add",
                       "Complete_Fun",
                       "Update_Game_Points",
                       "Next_Level_Complete_Fun",
                       "delay_completefriest",
                       "Faild_Fun",
                       "delayfailed",
                       "Paused_Fun",
                       "GP_Buttons_Fun",
                       "Win_Interstital",
                       "Pause_Interstital",
                       "Failed_Interstital",
                       "Next_Interstital",
                       "Ad_show",
                       "ShowReward_Control",
                       "Control_Change_GP",
                       "ShowRewdInter_Nos",
                       "ShowRewdInter_Nos_Givn",
                       "nosbool",
                       "Ad_Fun",
                       "Ad",
                       "SkitpCut_Scene2",
                       "SkitpCut_Scene"};
  for (const char* op : ops) EXPECT_NE(gm.find_op(op), nullptr) << op;
  gm.call_op("nosbool");
  EXPECT_TRUE(gm.Is_Boast);
}

}  // namespace
}  // namespace ks::test
