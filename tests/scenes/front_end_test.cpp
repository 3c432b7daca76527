// The way into a classic level: the splash, the stand-in level picker (flags, shared values, the two
// loads behind a progress bar, "Next" going straight on) and `--level`, which must leave the game in
// the state the picker leaves it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"
#include "game/saved_state/saved_keys.h"
#include "scenes/audio_service.h"
#include "scenes/level_launch.h"
#include "game/front_end/level_picker.h"
#include "scenes/scene_table.h"
#include "tests/scenes/screen_fixture.h"

namespace ks::test {
namespace {

namespace k = saved_keys;

using FrontEnd = ScreenFixture;

// The saved flags a level choice leaves; -1 stands for "not written".
struct Flags {
  int day, night, parking, old1, classic3, new4;
};

Flags read_flags(PrefsStore& p) {
  auto get = [&](std::string_view key) { return p.has_key(key) ? p.get_int(key) : -1; };
  return {get(k::Day), get(k::Night), get(k::ParkingMode), get(k::DrivingOldMod1), get(k::ClasicalParkingMode3),
          get(k::DrivingNewMod4)};
}

void expect_flags(const Flags& got, const Flags& want) {
  EXPECT_EQ(got.day, want.day) << "Day";
  EXPECT_EQ(got.night, want.night) << "Night";
  EXPECT_EQ(got.parking, want.parking) << "ParkingMode";
  EXPECT_EQ(got.old1, want.old1) << "DrivingOldMod1";
  EXPECT_EQ(got.classic3, want.classic3) << "ClasicalParkingMode3";
  EXPECT_EQ(got.new4, want.new4) << "DrivingNewMod4";
}

TEST_F(FrontEnd, TheGamesBuildTableStartsWithSplashAndMenuAndHasTheEnvironments) {
  register_scenes(eng);
  EXPECT_EQ(eng.scene_name(0), "Splash");
  EXPECT_EQ(eng.scene_name(1), "Main_Menu");
  for (const char* env : {"Game_Play_DayE", "Game_Play_NightE", "Game_Play_Parking"})
    EXPECT_GE(eng.scene_index(env), 2) << env;
}

TEST_F(FrontEnd, SplashLeavesForTheMenuAfterTwoSecondsWithTheAudioServiceKept) {
  register_classic_scenes();
  eng.load_scene_now(0);
  run(1.9f);
  EXPECT_EQ(loaded_scenes(), std::vector<std::string>{"Splash"});
  ASSERT_NE(SoundsManager::instance, nullptr);
  run(0.2f);
  EXPECT_EQ(loaded_scenes(), std::vector<std::string>{"Main_Menu"});
  ASSERT_NE(SoundsManager::instance, nullptr) << "the service survives the scene change";
  EXPECT_EQ(SoundsManager::instance->object().scene(), &eng.persistent_scene());
}

struct PickCase {
  const char* name;
  const char* weather;  // the picker's day/night choice
  int level;
  int vehicle;
  Flags flags;
  const char* environment;
};

class LevelButton : public ScreenFixture, public ::testing::WithParamInterface<PickCase> {};

TEST_P(LevelButton, WritesTheChoiceAndLoadsBaseAndEnvironmentBehindTheProgressBar) {
  const PickCase& c = GetParam();
  register_classic_scenes();
  create_audio_service(eng.persistent_scene());  // as the splash leaves it
  Main_Menu::IsFrom_Rewarded = true;            // left over from an earlier rewarded level
  eng.load_scene_now(eng.scene_index("Main_Menu"));
  frames(1);
  ASSERT_TRUE(click(std::string("Main_Menu/Main_Menu/Canvas/Vehicle_") + std::to_string(c.vehicle)));
  ASSERT_TRUE(click(std::string("Main_Menu/Main_Menu/Canvas/") + c.weather));
  ASSERT_TRUE(click("Main_Menu/Main_Menu/Canvas/Level_" + std::to_string(c.level)));

  expect_flags(read_flags(*prefs), c.flags);
  EXPECT_EQ(Main_Menu::levelNum, c.level);
  EXPECT_EQ(Main_Menu::Vehicle_no, c.vehicle);
  EXPECT_FALSE(Main_Menu::IsFrom_Rewarded);
  EXPECT_TRUE(shown("Main_Menu/Main_Menu/Canvas/Loading_Panel"));
  Image* bar = at("Main_Menu/Main_Menu/Canvas/Loading_Panel/loadingLogo").get_component<Image>();

  float last_fill = 0.0f;
  for (int i = 0; i < 30 && loaded_scenes().front() == "Main_Menu"; ++i) {
    EXPECT_GE(bar->fill_amount, last_fill);
    last_fill = bar->fill_amount;
    frames(1);
  }
  EXPECT_GT(last_fill, 0.5f) << "the bar showed the load's progress";
  // The environment joins the new base scene instead of being swept away by it.
  EXPECT_EQ(loaded_scenes(), (std::vector<std::string>{"Game_Play", c.environment}));
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(gm->Level_Number, c.level) << "the level takes the menu's number while the audio service lives";
  EXPECT_EQ(gm->Vehicle_Number, c.vehicle);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelButton,
    ::testing::Values(PickCase{"driving_day", "Day", 3, 2, {1, 0, 0, 1, 0, 0}, "Game_Play_DayE"},
                      PickCase{"driving_night", "Night", 5, 0, {0, 1, 0, 1, 0, 0}, "Game_Play_NightE"},
                      PickCase{"parking_ignores_night", "Night", 12, 1, {0, 0, 1, -1, -1, -1}, "Game_Play_Parking"},
                      PickCase{"classic_parking", "Day", 21, 4, {1, 0, 0, 0, 1, 0}, "Game_Play_DayE"},
                      PickCase{"city_night", "Night", 33, 3, {0, 1, 0, 0, 0, 1}, "Game_Play_NightE"}),
    [](const ::testing::TestParamInfo<PickCase>& i) { return std::string(i.param.name); });

TEST_F(FrontEnd, LevelButtonFromTheSplashOnUsesTheServiceTheSplashMade) {
  register_classic_scenes();
  eng.load_scene_now(0);
  run(2.2f);
  SoundsManager* service = SoundsManager::instance;
  ASSERT_TRUE(click("Main_Menu/Main_Menu/Canvas/Level_7"));
  frames(10);
  EXPECT_EQ(SoundsManager::instance, service) << "one service across menu and level";
  EXPECT_EQ(gm->Level_Number, 7);
}

struct NextCase {
  int finished;
  std::optional<int> opened;  // nothing: the picker stays
};

TEST_F(FrontEnd, NextOpensTheFollowingLevelAtOnceWithinEachRunOfLevels) {
  const std::vector<NextCase> cases = {{0, 1},  {8, 9},   {9, {}},  {10, 11}, {18, 19}, {19, {}},
                                       {23, 24}, {24, {}}, {29, 30}, {33, 34}, {34, {}}, {-1, {}}};
  for (const NextCase& c : cases) {
    SCOPED_TRACE(c.finished);
    EXPECT_EQ(LevelPicker::has_next_level(c.finished), c.opened.has_value());
  }
  // The whole way once: a completed level's "Next" comes back to the menu, which goes straight on.
  prefs->set_int(k::Night, 1);
  register_classic_scenes();
  Main_Menu::levelNum = 8;
  Main_Menu::Vehicle_no = 2;
  Main_Menu::IsNextLevel = true;
  Main_Menu::IsFrom_Rewarded = true;
  eng.load_scene_now(eng.scene_index("Main_Menu"));
  frames(1);
  EXPECT_FALSE(Main_Menu::IsNextLevel);
  EXPECT_FALSE(Main_Menu::IsFrom_Rewarded);
  EXPECT_EQ(Main_Menu::levelNum, 9);
  EXPECT_EQ(Main_Menu::Vehicle_no, 2);
  EXPECT_TRUE(shown("Main_Menu/Main_Menu/Canvas/Loading_Panel"));
  frames(10);
  EXPECT_EQ(loaded_scenes(), (std::vector<std::string>{"Game_Play", "Game_Play_NightE"}));
}

TEST_F(FrontEnd, NextAfterTheLastLevelOfARunStaysInTheMenu) {
  prefs->set_int(k::Day, 1);
  register_classic_scenes();
  Main_Menu::levelNum = 19;
  Main_Menu::IsNextLevel = true;
  eng.load_scene_now(eng.scene_index("Main_Menu"));
  frames(10);
  EXPECT_FALSE(Main_Menu::IsNextLevel);
  EXPECT_EQ(Main_Menu::levelNum, 19);
  EXPECT_EQ(loaded_scenes(), std::vector<std::string>{"Main_Menu"});
  EXPECT_FALSE(shown("Main_Menu/Main_Menu/Canvas/Loading_Panel"));
}

TEST_F(FrontEnd, MenuStartOpensTheFirstLevelOfEveryBlockAndRestartsTime) {
  prefs->set_int(k::Mode2, 4);
  register_classic_scenes();
  eng.set_time_scale(0.0f);  // as a completed level leaves it
  eng.load_scene_now(eng.scene_index("Main_Menu"));
  frames(1);
  EXPECT_EQ(eng.time_scale(), 1.0f);
  EXPECT_EQ(prefs->get_int(k::Mode1), 1);
  EXPECT_EQ(prefs->get_int(k::Mode2), 4);
  EXPECT_EQ(prefs->get_int(k::Mode3), 1);
}

struct LaunchCase {
  const char* name;
  int level;
  int vehicle;
  const char* weather;
  Flags flags;
  const char* environment;
};

class LevelLaunch : public ScreenFixture, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LevelLaunch, SetsUpAsTheMenuWouldAndLoadsTheLevel) {
  const LaunchCase& c = GetParam();
  register_classic_scenes();
  Main_Menu::IsFrom_Rewarded = true;
  launch_classic_level(eng, c.level, c.vehicle, c.weather);

  expect_flags(read_flags(*prefs), c.flags);
  EXPECT_EQ(prefs->get_int(k::Mode1), 1);
  EXPECT_EQ(Main_Menu::levelNum, c.level);
  EXPECT_EQ(Main_Menu::Vehicle_no, c.vehicle);
  EXPECT_FALSE(Main_Menu::IsFrom_Rewarded);
  ASSERT_NE(SoundsManager::instance, nullptr);

  frames(10);
  EXPECT_EQ(loaded_scenes(), (std::vector<std::string>{"Game_Play", c.environment}));
  EXPECT_EQ(SoundsManager::instance->object().scene(), &eng.persistent_scene());
  ASSERT_NE(gm, nullptr);
  EXPECT_TRUE(gm->UseMainMEnulvls);
  EXPECT_EQ(gm->Level_Number, c.level);
  EXPECT_EQ(gm->Vehicle_Number, c.vehicle);
}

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
