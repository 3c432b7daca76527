// The classic front end as the player meets it, on the real splash and menu scenes: the cold start,
// the menu's start-up writes, the forward and back dispatchers and their timed swaps, "Next" coming
// back from a level, the level buttons' layout and loading, the garage, the settings and the profile
// screens; and `--level`, which must leave the game as a level button does.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/audio_source.h"
#include "game/Basic_Game_Temp/Game_Scripts/AudioManager_BG.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/Basic_Game_Temp/Game_Scripts/RewardedAD_lVLBTN.h"
#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"
#include "game/front_end/ProfileSelctionScrpt.h"
#include "game/front_end/Splashscenescript.h"
#include "game/saved_state/saved_keys.h"
#include "game/services/FirebaseRemoteConfigHandler.h"
#include "game/services/adscalling.h"
#include "platform/ad_gateway.h"
#include "scenes/audio_service.h"
#include "scenes/level_launch.h"
#include "scenes/scene_table.h"
#include "tests/scenes/screen_fixture.h"
#include "vehicle/control_settings.h"

namespace ks::test {
namespace {

namespace k = saved_keys;

const std::string kCanvas = "Main_Menu/Main_Menu/Canvas/";
const std::vector<std::string> kGarage = {"Hatchback", "Sedan", "Pickup", "Sports", "Van"};

class Menu : public ScreenFixture {
 public:
  void SetUp() override {
    ScreenFixture::SetUp();
    Splashscenescript::isfromsplash = false;
    ControlSettings::control_kind = ControlSettings::ControlKind::TouchButtons;
    register_classic_scenes();
  }
  void TearDown() override {
    AdGateway::destroy();
    ScreenFixture::TearDown();
  }

  /// The advert layer and an advert switch holder, as the splash leaves them.
  adscalling& with_adverts() {
    AdGateway::create(AdConfig{});
    GameObject& o = eng.persistent_scene().create("adscalling");
    return o.add_component<adscalling>();
  }

  /// Loads the menu scene; its start step runs in the first frame, so fields may be changed before.
  Main_Menu& load_menu() {
    eng.load_scene_now(eng.scene_index("Main_Menu"));
    Main_Menu* mm = eng.find_path("//Main_Menu")->get_component<Main_Menu>();
    if (!mm) throw std::runtime_error("no Main_Menu");
    return *mm;
  }
  Main_Menu& open_menu() {
    Main_Menu& mm = load_menu();
    frames(1);
    return mm;
  }

  bool panel(const std::string& name) { return shown(kCanvas + name); }
  int count_log(std::string_view prefix) const {
    int n = 0;
    for (const LogLine& l : log_lines())
      if (l.text.starts_with(prefix)) ++n;
    return n;
  }
  int interstitials() const { return count_log("ads: ShowInterstitialWithLoading"); }
  std::string camera_state() {
    return std::string(at("//Main_MenuCamera").get_component<Animator>()->current_state_name());
  }
  Button& level_button(int level) {
    GameObject* o = eng.find_path("//Level_" + std::to_string(level));
    if (!o) throw std::runtime_error("no level button");
    return *o->get_component<Button>();
  }
  /// Looks of a level button: newest marker, open look, two locked looks; and whether it can be pressed.
  std::string looks(int level) {
    Button& b = level_button(level);
    auto on = [&](size_t c) { return b.object().child(c)->active_self() ? '1' : '0'; };
    return std::string{on(0), on(1), on(3), on(4), b.interactable ? 'P' : '-'};
  }
  /// A second view of the saved file: what a restart would read.
  int committed_int(std::string_view key) {
    auto again = PrefsStore::open(dir / "prefs.sqlite");
    return again->get_int(key, -99);
  }
};

// ------------------------------------------------------------------------------- build and cold start

TEST_F(Menu, TheBuildTableStartsWithSplashAndMenuAndHasEveryClassicScene) {
  Engine other;
  register_scenes(other);
  EXPECT_EQ(other.scene_name(0), "Splash");
  EXPECT_EQ(other.scene_name(1), "Main_Menu");
  for (const char* name : {"Game_Play", "Game_Play_DayE", "Game_Play_NightE", "Game_Play_Parking", "ParkingJam"})
    EXPECT_GE(other.scene_index(name), 2) << name;
}

TEST_F(Menu, ColdStartRunsTheSplashTimingsThenShowsTheWelcomePanelOnce) {
  AdGateway::create(AdConfig{});  // the splash brings its own switch holder
  eng.load_scene_now(0);
  GameObject& remote = at("//Remote_Config");
  auto* switches = remote.get_component<adscalling>();
  ASSERT_NE(switches, nullptr);
  ASSERT_NE(remote.get_component<FirebaseRemoteConfigHandler>(), nullptr);

  run(1.9f);
  EXPECT_FALSE(remote.active_self());
  EXPECT_TRUE(Splashscenescript::isfromsplash);
  run(0.2f);
  EXPECT_TRUE(remote.active_self()) << "shown 2 s in";
  EXPECT_FALSE(switches->enabled());
  run(1.9f);
  EXPECT_FALSE(switches->enabled());
  run(0.2f);
  EXPECT_TRUE(switches->enabled()) << "switches enabled 2 s later";
  EXPECT_EQ(adscalling::instance, switches);
  run(3.3f);
  EXPECT_EQ(loaded_scenes(), std::vector<std::string>{"Splash"});
  EXPECT_EQ(count_log("ads: ShowAppOpen"), 0);
  run(0.4f);
  EXPECT_EQ(count_log("ads: ShowAppOpen"), 1) << "asked for with the load, 7.5 s in";
  frames(6);
  EXPECT_EQ(loaded_scenes(), std::vector<std::string>{"Main_Menu"});
  EXPECT_EQ(SoundsManager::instance->object().scene(), &eng.persistent_scene());
  EXPECT_EQ(FirebaseRemoteConfigHandler::Instance->object().scene(), &eng.persistent_scene());
  EXPECT_TRUE(panel("WelcomePanel"));
  EXPECT_FALSE(panel("Main_Menu_Panel"));
  EXPECT_FALSE(Splashscenescript::isfromsplash);

  // Back from a level: the main panel, not the welcome panel.
  eng.load_scene("Main_Menu");
  frames(2);
  EXPECT_FALSE(panel("WelcomePanel"));
  EXPECT_TRUE(panel("Main_Menu_Panel"));
}

TEST_F(Menu, AppOpenAdvertFollowsItsSwitch) {
  AdGateway::create(AdConfig{});
  eng.load_scene_now(0);
  // After the switches have copied the remote table (4 s in), before the app-open request (7.5 s).
  run(5.0f);
  at("//Remote_Config").get_component<adscalling>()->open_app = "False";
  run(3.0f);
  EXPECT_EQ(count_log("ads: ShowAppOpen"), 0);
  EXPECT_EQ(loaded_scenes(), std::vector<std::string>{"Main_Menu"});
}

// --------------------------------------------------------------------------------------- start-up

TEST_F(Menu, FreshInstallStartUpRaisesTheCountersAndOwnsOnlyTheFirstVehicle) {
  eng.set_time_scale(0.0f);  // as a completed level leaves it
  open_menu();
  EXPECT_EQ(eng.time_scale(), 1.0f);
  for (std::string_view key : {k::Mode1, k::Mode2, k::Mode3}) EXPECT_EQ(committed_int(key), 1) << key << " saved";
  for (size_t i = 0; i < kGarage.size(); ++i)
    EXPECT_EQ(committed_int(kGarage[i] + "IsUnlock"), i == 0 ? 1 : 0) << kGarage[i];
  EXPECT_TRUE(panel("Main_Menu_Panel"));
  EXPECT_FALSE(Main_Menu::IsFrom_Rewarded);
  EXPECT_EQ(Main_Menu::_ins, eng.find_path("//Main_Menu")->get_component<Main_Menu>());
  EXPECT_EQ(count_log("analytics: USER ENTERED IN MAIN MENU"), 1);
}

TEST_F(Menu, GarageFlagsAreWrittenOnlyWhenAbsentForALockedAndAnUnlockedGarage) {
  struct Case {
    bool locked;
    std::vector<int> before;  // -1: absent
    std::vector<int> after;
  };
  const std::vector<Case> cases = {
      {true, {-1, -1, 1, -1, 0}, {1, 0, 1, 0, 0}},
      {true, {0, 1, -1, -1, -1}, {1, 1, 0, 0, 0}},   // the first vehicle is always owned
      {false, {-1, 0, -1, 1, -1}, {1, 0, 1, 1, 1}},  // a present 0 stays 0
  };
  for (const Case& c : cases) {
    prefs->delete_all();
    for (size_t i = 0; i < kGarage.size(); ++i)
      if (c.before[i] >= 0) prefs->set_int(kGarage[i] + "IsUnlock", c.before[i]);
    Main_Menu& mm = load_menu();
    mm.Is_Vehilces_Locked = c.locked;
    frames(1);
    for (size_t i = 0; i < kGarage.size(); ++i)
      EXPECT_EQ(prefs->get_int(kGarage[i] + "IsUnlock", -1), c.after[i]) << "locked " << c.locked << " " << kGarage[i];
  }
  EXPECT_EQ(prefs->get_int(k::Mode2), 1);
}

TEST_F(Menu, NightButtonLookFollowsTheSavedUnlockAndTheRewardKeepsItAtExit) {
  Main_Menu& mm = open_menu();
  GameObject& night = at(kCanvas + "Weather_Selection_Panel/Night_Mode_Btn");
  EXPECT_FALSE(night.child(0)->active_self());
  EXPECT_FALSE(night.child(1)->active_self());
  mm.Reward_Show_Night_Mode();
  EXPECT_TRUE(night.child(1)->active_self());
  // No explicit save: the key is kept by the store's commit at exit.
  prefs->close();
  auto again = PrefsStore::open(dir / "prefs.sqlite");
  EXPECT_EQ(again->get_int(k::Night_Unlocked), 1);
  eng.set_prefs(again.get());
  load_menu();
  frames(1);
  GameObject& night2 = at(kCanvas + "Weather_Selection_Panel/Night_Mode_Btn");
  EXPECT_FALSE(night2.child(0)->active_self());
  EXPECT_TRUE(night2.child(1)->active_self());
  eng.set_prefs(prefs.get());
}

// ------------------------------------------------------------------------------------ dispatchers

struct ForwardCase {
  const char* btn;
  const char* from;  // panel shown before (empty: the main panel as start-up leaves it)
  const char* to;    // panel shown after the swap (empty: no panel changes)
  std::vector<std::pair<std::string_view, int>> writes;
  int interstitials;
};

TEST_F(Menu, ForwardButtonsSwapPanelsAfterTheirDelayWriteTheirKeysAndAskForTheirAdvert) {
  const std::vector<ForwardCase> cases = {
      {"start", "Main_Menu_Panel", "Vehicle_Selection_Panel", {}, 1},
      {"play", "Vehicle_Selection_Panel", "Mode_Selection_Panel", {}, 1},
      {"mode1",
       "Mode_Selection_Panel",
       "Weather_Selection_Panel",
       {{k::DrivingOldMod1, 1}, {k::ClasicalParkingMode3, 0}, {k::DrivingNewMod4, 0}},
       1},
      {"mode3",
       "Mode_Selection_Panel",
       "Weather_Selection_Panel",
       {{k::DrivingOldMod1, 0}, {k::ClasicalParkingMode3, 1}, {k::DrivingNewMod4, 0}},
       1},
      {"mode4",
       "Mode_Selection_Panel",
       "Weather_Selection_Panel",
       {{k::DrivingOldMod1, 0}, {k::ClasicalParkingMode3, 0}, {k::DrivingNewMod4, 1}},
       1},
      {"ParkingMode",
       "Mode_Selection_Panel",
       "Levelselection_Parking",
       {{k::ParkingMode, 1}, {k::Day, 0}, {k::Night, 0}},
       1},
      {"no", "Exit_Panel", "Main_Menu_Panel", {}, 1},
      {"exit", "Main_Menu_Panel", "Exit_Panel", {}, 0},
      {"settingoff", "Main_Menu_Panel", "", {}, 1},
      {"unknown", "Main_Menu_Panel", "", {}, 0},
      {"Start", "Main_Menu_Panel", "", {}, 0},
  };
  with_adverts();
  SoundsManager& sm = create_audio_service(eng.persistent_scene());
  for (const ForwardCase& c : cases) {
    SCOPED_TRACE(c.btn);
    prefs->delete_all();
    Main_Menu& mm = open_menu();
    hide(mm.Main_Menu_Panel);
    show(ObjRef(at(kCanvas + c.from)));
    const int ads_before = interstitials();
    const size_t clicks = sm.Other_Musics->played().size();
    mm.Main_Menu_Buttons(c.btn);
    for (auto [key, value] : c.writes) EXPECT_EQ(prefs->get_int(key, -1), value) << key;
    EXPECT_EQ(interstitials() - ads_before, c.interstitials);
    run(2.0f);
    EXPECT_TRUE(panel(c.from)) << "still there just before the swap";
    run(0.2f);
    if (*c.to) {
      EXPECT_TRUE(panel(c.to));
      EXPECT_FALSE(panel(c.from));
    } else {
      EXPECT_TRUE(panel(c.from));
    }
    EXPECT_FALSE(panel("BG_Image"));
    EXPECT_EQ(sm.Other_Musics->played().size(), clicks + 1) << "one click";
  }
}

TEST_F(Menu, WeatherButtonsWriteTheirGroupAndOpenTheLevelPanelOfTheChosenMode) {
  struct Case {
    const char* btn;
    std::vector<int> modes;  // DrivingOldMod1, ClasicalParkingMode3, DrivingNewMod4
    const char* panel;       // empty: only "BACK" plays
    int day, night;
  };
  const std::vector<Case> cases = {{"day", {1, 1, 1}, "Levelselection_MD1", 1, 0},
                                   {"night", {0, 1, 1}, "Levelselection_MD3", 0, 1},
                                   {"day", {0, 0, 1}, "Levelselection_MD4", 1, 0},
                                   {"night", {0, 0, 0}, "", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.btn) + " " + (*c.panel ? c.panel : "none"));
    prefs->set_int(k::ParkingMode, 1);
    prefs->set_int(k::DrivingOldMod1, c.modes[0]);
    prefs->set_int(k::ClasicalParkingMode3, c.modes[1]);
    prefs->set_int(k::DrivingNewMod4, c.modes[2]);
    Main_Menu& mm = open_menu();
    hide(mm.Main_Menu_Panel);
    show(mm.Weather_Selection_Panel);
    mm.Main_Menu_Buttons(c.btn);
    EXPECT_EQ(mm.Weather_Selection_Panel->get_component<Animator>()->current_state_name(), "BACK");
    EXPECT_EQ(prefs->get_int(k::Day), c.day);
    EXPECT_EQ(prefs->get_int(k::Night), c.night);
    EXPECT_EQ(prefs->get_int(k::ParkingMode), 0);
    run(2.2f);
    EXPECT_EQ(panel("Weather_Selection_Panel"), !*c.panel);
    for (const char* p : {"Levelselection_MD1", "Levelselection_MD3", "Levelselection_MD4"})
      EXPECT_EQ(panel(p), std::string(p) == c.panel) << p;
  }
}

TEST_F(Menu, BackButtonsReturnAlongTheChainBehindTheTransitionImage) {
  struct Case {
    const char* btn;
    const char* from;
    const char* to;
  };
  const std::vector<Case> cases = {{"Modeselectionback", "Mode_Selection_Panel", "Vehicle_Selection_Panel"},
                                   {"Mode1lvlselectionback", "Levelselection_MD1", "Weather_Selection_Panel"},
                                   {"Mode2lvlselectionback", "Levelselection_Parking", "Mode_Selection_Panel"},
                                   {"Mode3lvlselectionback", "Levelselection_MD3", "Weather_Selection_Panel"},
                                   {"Mode4lvlselectionback", "Levelselection_MD4", "Weather_Selection_Panel"},
                                   {"Vehicleselectionback", "Vehicle_Selection_Panel", "Main_Menu_Panel"},
                                   {"weatherback", "Weather_Selection_Panel", "Mode_Selection_Panel"},
                                   {"weatherbackmode3", "Weather_Selection_Panel", "Mode_Selection_Panel"}};
  with_adverts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.btn);
    Main_Menu& mm = open_menu();
    hide(mm.Main_Menu_Panel);
    show(ObjRef(at(kCanvas + c.from)));
    const int ads_before = interstitials();
    mm.BackFun(c.btn);
    EXPECT_EQ(interstitials() - ads_before, 1);
    run(1.55f);
    EXPECT_TRUE(panel("BG_Image"));
    EXPECT_EQ(at(kCanvas + "BG_Image").get_component<Animator>()->current_state_name(), "BACK");
    run(0.6f);
    EXPECT_FALSE(panel("BG_Image"));
    EXPECT_TRUE(panel(c.to));
    EXPECT_FALSE(panel(c.from));
    if (std::string(c.btn) == "Vehicleselectionback") {
      EXPECT_EQ(camera_state(), "main_camera");
    }
  }
  Main_Menu& mm = open_menu();
  mm.BackFun("Start");
  run(2.2f);
  EXPECT_TRUE(panel("Main_Menu_Panel")) << "an unknown string does nothing";
}

TEST_F(Menu, OverlappingSwapsEachFinishTheirOwnPanels) {
  Main_Menu& mm = open_menu();
  mm.Main_Menu_Buttons("start");
  run(1.0f);
  mm.Main_Menu_Buttons("exit");
  run(2.2f);
  EXPECT_FALSE(panel("Main_Menu_Panel"));
  EXPECT_TRUE(panel("Vehicle_Selection_Panel"));
  EXPECT_TRUE(panel("Exit_Panel"));
  EXPECT_EQ(count_log("analytics: USER CLICKED PLAY BUTTON"), 1);
}

TEST_F(Menu, ExitThenNoHidesTheRectangleBannerBeforeTheDelayedOneShowsIt) {
  with_adverts();
  Main_Menu& mm = open_menu();
  mm.Main_Menu_Buttons("exit");
  run(0.5f);
  mm.Main_Menu_Buttons("no");
  EXPECT_FALSE(AdGateway::instance()->banner_shown(2));
  run(1.0f);
  EXPECT_TRUE(AdGateway::instance()->banner_shown(2)) << "Ad_show 1.4 s after exit";
}

TEST_F(Menu, YesQuitsAndParkingJamLoadsItsScene) {
  Main_Menu& mm = open_menu();
  prefs->set_int(k::Day, 1);
  mm.Main_Menu_Buttons("ParkingJambtn");
  EXPECT_EQ(prefs->get_int(k::Day), 0);
  frames(2);
  EXPECT_EQ(loaded_scenes(), std::vector<std::string>{"ParkingJam"});
  ASSERT_TRUE(click("ParkingJam/Canvas/Home_Btn"));
  frames(2);
  Main_Menu& again = *eng.find_path("//Main_Menu")->get_component<Main_Menu>();
  EXPECT_FALSE(eng.quit_requested());
  again.Main_Menu_Buttons("yes");
  EXPECT_TRUE(eng.quit_requested());
  EXPECT_EQ(count_log("analytics: USER CLICKED EXIT YES BUTTON"), 1);
}

TEST_F(Menu, ParkingThenBackThenMode3LeavesOneModeFlagAndParkingUntilAWeatherChoice) {
  Main_Menu& mm = open_menu();
  mm.Main_Menu_Buttons("ParkingMode");
  mm.BackFun("Mode2lvlselectionback");
  mm.Main_Menu_Buttons("mode3");
  EXPECT_EQ(prefs->get_int(k::DrivingOldMod1), 0);
  EXPECT_EQ(prefs->get_int(k::ClasicalParkingMode3), 1);
  EXPECT_EQ(prefs->get_int(k::DrivingNewMod4), 0);
  EXPECT_EQ(prefs->get_int(k::ParkingMode), 1);
  mm.Main_Menu_Buttons("day");
  EXPECT_EQ(prefs->get_int(k::ParkingMode), 0);
}

TEST_F(Menu, CameraShotsCycleThroughTheNumberedStatesAndBackToTheMainShot) {
  Main_Menu& mm = open_menu();
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    mm.Change_Cmera_Main_Menu();
    seen.push_back(camera_state());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "4", "main_camera", "1"}));
  mm.Main_Menu_Buttons("start");
  EXPECT_EQ(mm.cameranum, 0);
  EXPECT_EQ(camera_state(), "default");
}

// ------------------------------------------------------------------------------ Next from a level

TEST_F(Menu, NextOpensTheFollowingLevelAtOnceOrLandsOnTheModeChoice) {
  struct Case {
    int finished;
    std::optional<int> opened;
  };
  const std::vector<Case> cases = {{8, 9}, {9, {}}, {19, {}}, {24, {}}, {33, 34}, {34, {}}, {-1, {}}, {18, 19}};
  // The level takes the menu's number while the audio service lives, as it does after the splash.
  create_audio_service(eng.persistent_scene());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finished);
    prefs->set_int(k::Night, 1);
    Main_Menu::levelNum = c.finished;
    Main_Menu::IsNextLevel = true;
    Main_Menu& mm = open_menu();
    EXPECT_FALSE(Main_Menu::IsNextLevel);
    if (c.opened) {
      EXPECT_EQ(Main_Menu::levelNum, *c.opened);
      EXPECT_EQ(mm.Next_Level_Int, *c.opened);
      EXPECT_TRUE(panel("Loading_Panel"));
      frames(8);
      EXPECT_EQ(loaded_scenes(), (std::vector<std::string>{"Game_Play", "Game_Play_NightE"}));
      EXPECT_EQ(gm->Level_Number, *c.opened);
    } else {
      EXPECT_EQ(Main_Menu::levelNum, c.finished);
      EXPECT_TRUE(panel("Mode_Selection_Panel"));
      EXPECT_FALSE(panel("Main_Menu_Panel"));
      EXPECT_FALSE(panel("Loading_Panel"));
    }
  }
}

// ------------------------------------------------------------------------------- level buttons

TEST_F(Menu, LevelButtonsFollowTheCountersWithTheNewestMarkedInEachBlock) {
  struct Case {
    int mode1, mode2, mode3;
    std::vector<std::pair<int, std::string>> looks;  // level: newest, open, locked, locked, pressable
  };
  const std::vector<Case> cases = {
      {1, 1, 1, {{0, "1100P"}, {1, "0011-"}, {9, "0011-"}, {10, "1100P"}, {11, "0011-"}, {20, "1100P"}, {29, "0011-"}}},
      {4, 2, 6, {{2, "0100P"}, {3, "1100P"}, {4, "0011-"}, {11, "1100P"}, {24, "0100P"}, {29, "1100P"}, {30, "0011-"}}},
      // A counter past its block opens the next block's first button too, with its own marker.
      {11, 1, 1, {{9, "0100P"}, {10, "1100P"}, {11, "0011-"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode1);
    prefs->set_int(k::Mode1, c.mode1);
    prefs->set_int(k::Mode2, c.mode2);
    prefs->set_int(k::Mode3, c.mode3);
    open_menu();
    for (const auto& [level, want] : c.looks) EXPECT_EQ(looks(level), want) << "level " << level;
  }
}

TEST_F(Menu, UnlockedLayoutLeavesTheButtonsAsTheSceneMadeThem) {
  prefs->set_int(k::Mode1, 3);
  Main_Menu& mm = load_menu();
  mm.Is_Level_locked = false;
  frames(1);
  EXPECT_EQ(looks(5), "1111P");
  EXPECT_EQ(looks(0), "1111P");
}

TEST_F(Menu, RewardedLevelOpensOneButtonForOnePlayAndTheFlagTravelsIntoAnyLevel) {
  adscalling& sw = with_adverts();
  prefs->set_int(k::Day, 1);
  Main_Menu& mm = open_menu();
  show(mm.Levelselection_MD1);
  hide(mm.Main_Menu_Panel);

  sw.level_unlock_rewarded = "False";
  ASSERT_TRUE(click(kCanvas + "Levelselection_MD1/Level_6/Lock"));
  EXPECT_TRUE(panel("Ad_Not_available")) << "switch off: the notice instead of an advert";
  EXPECT_EQ(looks(6), "0011-");
  run(2.1f);
  EXPECT_FALSE(panel("Ad_Not_available"));

  sw.level_unlock_rewarded = "True";
  ASSERT_TRUE(click(kCanvas + "Levelselection_MD1/Level_6/Lock"));
  run(AdGateway::kRewardWatchSeconds + 0.3f);
  if (AdGateway::instance()->overlay() != AdGateway::Overlay::None) AdGateway::instance()->close();
  frames(1);
  EXPECT_EQ(looks(6), "0100P");
  EXPECT_TRUE(Main_Menu::IsFrom_Rewarded);
  EXPECT_EQ(committed_int(k::Mode1), 1) << "nothing saved";

  ASSERT_TRUE(click(kCanvas + "Levelselection_MD1/Level_0"));
  frames(8);
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->Level_Number, 0);
  EXPECT_TRUE(Main_Menu::IsFrom_Rewarded) << "carried into the other level";
}

TEST_F(Menu, LevelButtonLoadsTheBaseSceneBehindTheFillAndTheEnvironmentOfTheFlags) {
  struct Case {
    int day, night, parking;
    const char* environment;  // empty: nothing loads
  };
  const std::vector<Case> cases = {
      {1, 1, 1, "Game_Play_DayE"}, {0, 1, 1, "Game_Play_NightE"}, {0, 0, 1, "Game_Play_Parking"}, {0, 0, 0, ""}};
  create_audio_service(eng.persistent_scene());
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.environment ? c.environment : "none");
    prefs->set_int(k::Day, c.day);
    prefs->set_int(k::Night, c.night);
    prefs->set_int(k::ParkingMode, c.parking);
    Main_Menu::Vehicle_no = 2;
    Main_Menu& mm = open_menu();
    Image* fill = mm.loadingLogo.get();
    mm.LevelSelect(4);
    EXPECT_EQ(Main_Menu::levelNum, 4);
    EXPECT_TRUE(panel("Loading_Panel"));
    std::vector<float> fills;
    for (int i = 0; i < 10 && loaded_scenes().front() == "Main_Menu"; ++i) {
      fills.push_back(fill->fill_amount);
      frames(1);
    }
    if (!*c.environment) {
      EXPECT_EQ(loaded_scenes(), std::vector<std::string>{"Main_Menu"});
      EXPECT_TRUE(panel("Loading_Panel")) << "the loading panel stays";
      continue;
    }
    // The fill shows the progress the sequence saw each frame (the engine reads 0.3 a frame); the
    // frame that sees 0.9 lets activation go, and the scenes change at that frame's end.
    ASSERT_EQ(fills.size(), 4u);
    const float want[] = {0.0f, 0.0f, 0.3f, 0.6f};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(fills[i], want[i], 1e-5f) << "frame " << i;
    EXPECT_EQ(loaded_scenes(), (std::vector<std::string>{"Game_Play", c.environment}));
    EXPECT_EQ(gm->Level_Number, 4);
    EXPECT_EQ(gm->Vehicle_Number, 2);
  }
}

// ----------------------------------------------------------------------------------------- garage

TEST_F(Menu, BrowsingWrapsAroundAndSetsVehicleNoWithTheCameraShotAndItsAdverts) {
  with_adverts();
  Main_Menu& mm = open_menu();
  struct Step {
    int value;
    int cursor;
    const char* shot;
    int interstitials;
  };
  const std::vector<Step> steps = {{-1, 4, "down", 1}, {1, 0, "down", 0}, {1, 1, "up", 0},  {1, 2, "down", 1},
                                   {1, 3, "up", 0},    {1, 4, "down", 1}, {1, 0, "down", 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.cursor);
    const int before = interstitials();
    mm.Vehicle_Selection(s.value);
    EXPECT_EQ(mm.Selected_Car_No_Int, s.cursor);
    EXPECT_EQ(Main_Menu::Vehicle_no, s.cursor);
    EXPECT_EQ(camera_state(), s.shot);
    EXPECT_EQ(interstitials() - before, s.interstitials);
    for (size_t i = 0; i < kGarage.size(); ++i) {
      EXPECT_EQ(mm.Vehicles[i]->active_self(), int(i) == s.cursor) << kGarage[i];
      EXPECT_EQ(mm.VehiclesSpecs[i]->active_self(), int(i) == s.cursor);
    }
    if (AdGateway::instance()->overlay() != AdGateway::Overlay::None) {
      run(AdGateway::kLoadingSeconds + 0.1f);
      AdGateway::instance()->close();
    }
  }
}

TEST_F(Menu, BuyingNeedsThePriceAndSavesTheFlagAndTheBalance) {
  struct Case {
    int points;
    bool bought;
  };
  for (const Case c : {Case{500, true}, Case{499, false}, Case{4000, true}}) {
    SCOPED_TRACE(c.points);
    prefs->delete_all();
    prefs->set_int(k::Points, c.points);
    Main_Menu& mm = open_menu();
    mm.Vehicle_Selection(1);  // Sedan, 500 points
    frames(1);
    EXPECT_TRUE(mm.buy_btn->object().active_self()) << "a locked vehicle offers the buy button";
    mm.BuyFun();
    EXPECT_EQ(panel("Not_Enough_Cashh_Panel"), !c.bought);
    EXPECT_EQ(committed_int("SedanIsUnlock"), c.bought ? 1 : 0);
    EXPECT_EQ(committed_int(k::Points), c.bought ? c.points - 500 : c.points);
    frames(1);
    EXPECT_EQ(mm.buy_btn->object().active_self(), !c.bought);
    EXPECT_EQ(mm.Total_Points_Text->text, std::to_string(c.bought ? c.points - 500 : c.points));
    EXPECT_EQ(mm.Cars_Points_Text->text, "500");
    EXPECT_FALSE(mm.Cars_Points_Text->object().active_self());
    EXPECT_TRUE(mm.OWNED_Text->object().active_self());
    EXPECT_FALSE(mm.BuyButtonCoins->active_self());
    mm.SelectFun();
    EXPECT_EQ(Main_Menu::Vehicle_no, 1);
  }
}

TEST_F(Menu, SelectChoosesOnlyOwnedVehiclesAndPlayDoesNotAsk) {
  Main_Menu& mm = open_menu();
  mm.Vehicle_Selection(1);
  mm.Vehicle_Selection(-1);
  EXPECT_EQ(Main_Menu::Vehicle_no, 0);
  mm.Selected_Car_No_Int = 3;  // shown without browsing
  mm.SelectFun();
  EXPECT_EQ(Main_Menu::Vehicle_no, 0) << "Sports is not owned";
}

TEST_F(Menu, RewardedVehicleUnlockOnALaterVisitUnlocksVehicleNoNotTheCursor) {
  adscalling& sw = with_adverts();
  Main_Menu::Vehicle_no = 3;  // chosen on an earlier visit
  Main_Menu& mm = open_menu();
  EXPECT_EQ(mm.Selected_Car_No_Int, 0);
  sw.player_selection_rewarded = "False";
  mm.Reward_Show_Vehicle();
  EXPECT_TRUE(panel("Ad_Not_available"));
  sw.player_selection_rewarded = "True";
  mm.Reward_Show_Vehicle();
  run(AdGateway::kRewardWatchSeconds + 0.3f);
  EXPECT_EQ(committed_int("SportsIsUnlock"), 1);
  EXPECT_EQ(committed_int("HatchbackIsUnlock"), 1);
  EXPECT_EQ(committed_int("SedanIsUnlock"), 0);
}

// --------------------------------------------------------------------------------------- settings

TEST_F(Menu, SlidersSetTheMusicAndEffectsChannelsAndAreKeptForTheNextRun) {
  SoundsManager& sm = create_audio_service(eng.persistent_scene());
  frames(1);
  sm.Hit_Sounds->volume = 0.7f;
  Main_Menu& mm = open_menu();
  EXPECT_EQ(prefs->get_int(k::FirstPlay), -1);
  EXPECT_FLOAT_EQ(prefs->get_float(k::Background_Pref), 1.0f);
  mm.VfxSlider->set_value(0.0f);
  mm.MusicSlider->set_value(0.25f);
  EXPECT_FLOAT_EQ(sm.Other_Musics->volume, 0.0f);
  EXPECT_FLOAT_EQ(sm.BG_Musics->volume, 0.25f);
  EXPECT_FLOAT_EQ(sm.Hit_Sounds->volume, 0.7f) << "the third channel keeps its own volume";
  ASSERT_TRUE(click(kCanvas + "Main_Menu_Panel/Settings_Btn"));
  ASSERT_TRUE(click(kCanvas + "Settings_Panel/Ok_Btn"));
  EXPECT_FALSE(panel("Settings_Panel"));

  // A new run: the service starts at full volume and the menu's volume panel brings back the stored pair.
  sm.Other_Musics->volume = 1.0f;
  sm.BG_Musics->volume = 1.0f;
  Main_Menu& again = open_menu();
  EXPECT_FLOAT_EQ(again.VfxSlider->value(), 0.0f);
  EXPECT_FLOAT_EQ(again.MusicSlider->value(), 0.25f);
  EXPECT_FLOAT_EQ(sm.Other_Musics->volume, 0.0f);
  EXPECT_FLOAT_EQ(sm.BG_Musics->volume, 0.25f);
  EXPECT_EQ(sm.BG_Musics->clip, sm.Main_Menu_Music) << "the menu plays its music";
}

TEST_F(Menu, ControlButtonsSetTheControlKind) {
  Main_Menu& mm = open_menu();
  struct Case {
    const char* btn;
    ControlSettings::ControlKind kind;
  };
  for (const Case c :
       {Case{"str", ControlSettings::ControlKind::SteeringWheel}, Case{"gyro", ControlSettings::ControlKind::Tilt},
        Case{"GYRO", ControlSettings::ControlKind::Tilt}, Case{"awrw", ControlSettings::ControlKind::TouchButtons}}) {
    mm.ControlChngeMainMenu(c.btn);
    EXPECT_EQ(ControlSettings::control_kind, c.kind) << c.btn;
  }
}

// ---------------------------------------------------------------------------------------- profile

TEST_F(Menu, ProfileChoicesAreSavedAndTheSummaryCardShowsThem) {
  with_adverts();
  Splashscenescript::isfromsplash = true;
  open_menu();
  auto& p = *at("//ProfileSelctionScrpt").get_component<ProfileSelctionScrpt>();
  EXPECT_TRUE(panel("WelcomePanel"));
  ASSERT_TRUE(click(kCanvas + "WelcomePanel/Continue_Btn"));
  EXPECT_TRUE(panel("Player_Name_Panel"));
  frames(1);
  EXPECT_FALSE(p.SaveBtnName->is_interactable()) << "an empty name cannot be saved";
  p.PlayerNmeInput->set_text("Ada");
  frames(1);
  EXPECT_TRUE(p.SaveBtnName->is_interactable());
  ASSERT_TRUE(click(kCanvas + "Player_Name_Panel/SaveBtnName"));
  const int before = interstitials();
  ASSERT_TRUE(click(kCanvas + "AvatarPanel/Avatar_2"));
  EXPECT_EQ(interstitials() - before, 1);
  EXPECT_FALSE(panel("AvatarPanel"));
  EXPECT_EQ(prefs->get_int(k::AvatarSelected), 2);
  AdGateway::instance()->close();
  run(AdGateway::kLoadingSeconds + 0.1f);
  AdGateway::instance()->close();
  p.CompanyNmeInput->set_text("Kerb & Co");
  p.CompanyLogoSlectionFun(3);
  EXPECT_EQ(prefs->get_int(k::CompanyLogoSelected), 3);
  p.CountrySlectionFun(1);
  EXPECT_FALSE(panel("CountryPanel"));
  EXPECT_TRUE(panel("ShowInfoPanel")) << "the flag opens the summary card in the same step";
  p.ShowInfoCompnyFun();
  EXPECT_EQ(p.AvatarImage->sprite, "ui/profile/avatar_2.png");
  EXPECT_EQ(p.LogoImage->sprite, "ui/profile/logo_3.png");
  EXPECT_EQ(p.CountryImage->sprite, "ui/profile/flag_1.png");
  prefs->set_int(k::AvatarSelected, 40);  // a saved index past the pictures shows none
  p.ShowInfoCompnyFun();
  EXPECT_TRUE(p.AvatarImage->sprite.empty());
  p.ShowInfoPanelEnd();
  EXPECT_FALSE(panel("ShowInfoPanel"));
  EXPECT_TRUE(panel("Main_Menu_Panel"));
}

// ------------------------------------------------------------------------------------ --level

struct LaunchCase {
  const char* name;
  int level;
  int vehicle;
  const char* weather;
  std::vector<int> flags;  // Day, Night, ParkingMode, DrivingOldMod1, ClasicalParkingMode3, DrivingNewMod4; -1 absent
  const char* environment;
};
void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

class LevelLaunch : public ScreenFixture, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LevelLaunch, SetsUpAsTheMenuWouldAndLoadsTheLevelThroughLevelSelect) {
  const LaunchCase& c = GetParam();
  register_classic_scenes();
  Main_Menu::IsFrom_Rewarded = true;
  launch_classic_level(eng, c.level, c.vehicle, c.weather);
  const std::string_view keys[] = {
      k::Day, k::Night, k::ParkingMode, k::DrivingOldMod1, k::ClasicalParkingMode3, k::DrivingNewMod4};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(prefs->get_int(keys[i], -1), c.flags[i]) << keys[i];
  EXPECT_EQ(prefs->get_int(k::Mode1), 1);
  EXPECT_EQ(Main_Menu::levelNum, c.level);
  EXPECT_EQ(Main_Menu::Vehicle_no, c.vehicle);
  EXPECT_FALSE(Main_Menu::IsFrom_Rewarded);
  EXPECT_EQ(Main_Menu::_ins, nullptr) << "the stand-in menu is never started";
  ASSERT_NE(SoundsManager::instance, nullptr);

  frames(10);
  EXPECT_EQ(loaded_scenes(), (std::vector<std::string>{"Game_Play", c.environment}));
  EXPECT_EQ(SoundsManager::instance->object().scene(), &eng.persistent_scene());
  ASSERT_NE(gm, nullptr);
  EXPECT_TRUE(gm->UseMainMEnulvls);
  EXPECT_EQ(gm->Level_Number, c.level);
  EXPECT_EQ(gm->Vehicle_Number, c.vehicle);
  run(2.5f);
  EXPECT_EQ(eng.find_path("//Level_Launcher"), nullptr) << "gone once the level is in";
}

// Level and weather both shape the flags. Level 30 with parking weather sets parking and keeps its
// own mode flag new4, whereas level 12 is parking whatever the weather and leaves the mode flags
// unwritten. An unknown word such as "fog" counts as day.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelLaunch,
    ::testing::Values(LaunchCase{"day", 3, 1, "day", {1, 0, 0, 1, 0, 0}, "Game_Play_DayE"},
                      LaunchCase{"night", 5, 0, "night", {0, 1, 0, 1, 0, 0}, "Game_Play_NightE"},
                      LaunchCase{"parking", 12, 2, "day", {0, 0, 1, -1, -1, -1}, "Game_Play_Parking"},
                      LaunchCase{"city_parking_weather", 30, 0, "parking", {0, 0, 1, 0, 0, 1}, "Game_Play_Parking"},
                      LaunchCase{"unknown_weather_is_day", 22, 3, "fog", {1, 0, 0, 0, 1, 0}, "Game_Play_DayE"}),
    [](const ::testing::TestParamInfo<LaunchCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace ks::test
