// Whole headless runs of classic levels from the command line (`--level N`, or the whole way from the
// splash), each played by its scenario script to the end: the completed panel shown, "Points" grown by the level's
// points, and what the drive met on the way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The pointers in by_path refer to elements inside dump, so they hold only while dump keeps its
// "objects" array. Moving a LevelRun carries that array along, but a copy would still point into
// the source's dump.
struct LevelRun {
  json dump;
  std::map<std::string, const json*> by_path;

  // Throws on a missing path, so a renamed or absent object fails the test with its path in the
  // message instead of reading past the map's end.
  const json& at(const std::string& path) const {
    auto it = by_path.find(path);
    if (it == by_path.end()) throw std::runtime_error("no object " + path + " in the dump");
    return *it->second;
  }
  bool shown(const std::string& path) const { return at(path)["shown"].get<bool>(); }
  // Returns -1 for a key that was not saved, which keeps "never written" apart from a stored 0. It
  // scans the list in order and the first match wins.
  int64_t pref(const std::string& key) const {
    for (auto& p : dump["prefs"])
      if (p["key"] == key) return p["value"].get<int64_t>();
    return -1;
  }
};

// Runs the game headless on a fresh store with a script from tests/scenes/scripts and reads its dump.
LevelRun run_script(const std::string& name, const std::string& script, const std::string& options) {
  const fs::path dir = fs::temp_directory_path() / ("ks_level_run_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path out = dir / "dump.json";
  const std::string cmd = std::string(KS_BINARY_DIR) + "/kerbside --headless --data-dir " + (dir / "data").string() +
                          " " + options + " --script " + KS_TEST_DATA + "/scenes/scripts/" + script + " --dump " +
                          out.string() + " 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  LevelRun r;
  std::ifstream f(out);
  r.dump = json::parse(f, nullptr, false);
  fs::remove_all(dir);
  if (r.dump.is_object())
    for (auto& o : r.dump["objects"]) r.by_path[o["path"].get<std::string>()] = &o;
  return r;
}

LevelRun play(int level, const std::string& script, const std::string& extra = {}) {
  return run_script(std::to_string(level), script, "--level " + std::to_string(level) + " " + extra);
}

// What every completed classic level leaves behind.
void expect_completed(const LevelRun& r, int points) {
  EXPECT_TRUE(r.shown("Game_Play/Canvas/Complete_Panel"));
  EXPECT_FALSE(r.shown("Game_Play/Canvas/Failed_Panel"));
  // The total equals this level's points alone because the run began with an empty data directory.
  EXPECT_EQ(r.pref("Points"), points);
  EXPECT_EQ(r.dump["time"]["scale"].get<double>(), 0.0) << "time stands still behind the completed panel";
}

TEST(LevelRuns, DrivingLevelWalkToTheCarDriveThroughTheFuelStationFinishAndComplete) {
  const LevelRun r = play(0, "level0_first_drive.txt");
  ASSERT_TRUE(r.dump.is_object());
  expect_completed(r, 500);
  EXPECT_EQ(r.pref("Mode1"), 2) << "level 1 opens";
  const std::string car = "Game_Play/Vehicles_GP/Vehicle_0_Hatchback";
  EXPECT_FALSE(r.shown(car + "/RccVehicle")) << "the character walked into the boarding volume, so entering took it";
  EXPECT_FALSE(r.shown("Game_Play/Levels/Level_0/Finish")) << "the car crossed the finish line";
  EXPECT_FALSE(r.at(car)["engine_running"].get<bool>()) << "the finish stopped the engine";
  // Index 2 is z, the direction the road runs.
  EXPECT_GT(r.at(car)["position"][2].get<double>(), 378.0);
  EXPECT_FALSE(r.shown("Game_Play/Levels/Level_0/Fuel_Station/Fuel/Fuel_Attendant")) << "the fuel scene is over";
}

TEST(LevelRuns, StationLevelSpeedChecksAndCoinsAlongTheWay) {
  const LevelRun r = play(3, "level3_speed_zones.txt");
  ASSERT_TRUE(r.dump.is_object());
  expect_completed(r, 600);
  EXPECT_EQ(r.at("Game_Play/Canvas/Rule_Not_Followd_img/Message")["text"], "Please Drive Under 50KMPH")
      << "flat out is over 90 km/h at the second check";
  int coins = 0, collected = 0;
  for (const auto& [path, o] : r.by_path) {
    // rfind with position 0 is a prefix test. A path counts when it lies under a "Coins_" group
    // and has a "/Coin_" part; the next line drops the mesh children, which would otherwise count
    // the same coin again.
    if (path.rfind("Game_Play/Levels/Level_3/Coins_", 0) != 0 || path.find("/Coin_") == std::string::npos) continue;
    if (path.find("/Mesh") != std::string::npos) continue;
    ++coins;
    // A coin that is no longer shown counts as collected, so equality with coins means none was
    // missed.
    collected += !(*o)["shown"].get<bool>();
  }
  EXPECT_EQ(coins, 17);
  EXPECT_EQ(collected, coins) << "every coin on the lane was driven through";
  int coin_sounds = 0;
  for (auto& s : r.dump["sounds"]) coin_sounds += s["clip"] == "coin";
  // One sound per coin: a coin that fired twice, or silently, would break the match.
  EXPECT_EQ(coin_sounds, coins);
}

TEST(LevelRuns, ParkingLevelStartsInTheCarAndCompletesInTheBay) {
  const LevelRun r = play(10, "level10_first_bay.txt");
  ASSERT_TRUE(r.dump.is_object());
  expect_completed(r, 300);
  EXPECT_EQ(r.pref("Mode2"), 2) << "parking level 11 opens";
  EXPECT_FALSE(r.shown("Game_Play/Vehicles_GP")) << "the parking mode hides the garage";
  const json& car = r.at("Game_Play/Parking_Vehicle/Vehicle_0_Hatchback");
  EXPECT_TRUE(car["shown"].get<bool>());
  EXPECT_FALSE(r.shown("Game_Play/Levels/Level_10/Target_Bay/Finish")) << "reached the bay";
  // The tolerance accepts a stop between z = 29.5 and 32.5.
  EXPECT_NEAR(car["position"][2].get<double>(), 31.0, 1.5) << "stopped in the bay";
  EXPECT_EQ(r.at("Game_Play/Canvas/Health_Panel/HealthTxt")["text"], "06") << "5 and the pick-up on the way";
  // The panel shows the padded text "06", while the vehicle's own field holds the number 6;
  // checking both catches a display that has drifted from the state.
  EXPECT_EQ(r.at("Game_Play/Parking_Vehicle/Vehicle_0_Hatchback")["Vehicle_Health"], 6);
}

TEST(LevelRuns, FreshStoreFromTheSplashThroughProfileMenuLevelNextAndAPurchase) {
  const LevelRun r = run_script("cold_start", "classic_fresh_store.txt", "--no-ads");
  ASSERT_TRUE(r.dump.is_object());
  EXPECT_EQ(r.pref("AvatarSelected"), 1);
  EXPECT_EQ(r.pref("CompanyLogoSelected"), 2);
  EXPECT_EQ(r.pref("CountrySelected"), 3);
  EXPECT_EQ(r.pref("DrivingOldMod1"), 1);
  EXPECT_EQ(r.pref("Day"), 1);
  EXPECT_EQ(r.pref("Mode1"), 2) << "level 0 completed opens level 1";
  EXPECT_EQ(r.pref("SedanIsUnlock"), 1) << "bought with level 0's 500 points";
  EXPECT_EQ(r.pref("Points"), 0);
  int menus = 0, levels = 0;
  for (auto& l : r.dump["log"]) {
    menus += l["text"] == "analytics: USER ENTERED IN MAIN MENU";
    levels += l["text"] == "analytics: USER ENTERED IN GAMEPLAY";
  }
  EXPECT_EQ(menus, 3) << "after the splash, after Next, after Home";
  EXPECT_EQ(levels, 2) << "level 0, then level 1 straight from Next";
  EXPECT_EQ(r.at("Main_Menu/Main_Menu")["levelNum"], 1);
  EXPECT_EQ(r.at("Main_Menu/Main_Menu")["Vehicle_no"], 1);
  EXPECT_TRUE(r.shown("Main_Menu/Main_Menu/Canvas/Vehicle_Selection_Panel"));
  EXPECT_FALSE(r.shown("Main_Menu/Main_Menu/Canvas/WelcomePanel")) << "once per cold start";
}

// Keys alone, or a controller alone, no click and no call: the same levels to the end, and Enter (A)
// on the completed panel is its Next, which opens the following level at once.
TEST(LevelRuns, KeysOrAControllerAloneCompleteADrivingAndAParkingLevelAndGoOnToTheNext) {
  struct Case {
    int level;
    const char* script;
    const char* points_key;
    int points;
  };
  for (const Case& c :
       {Case{0, "level0_keyboard_only.txt", "Mode1", 500}, Case{10, "level10_keyboard_only.txt", "Mode2", 300},
        Case{0, "level0_controller_only.txt", "Mode1", 500}}) {
    SCOPED_TRACE(c.script);
    const LevelRun r = play(c.level, c.script);
    ASSERT_TRUE(r.dump.is_object());
    EXPECT_EQ(r.pref("Points"), c.points);
    EXPECT_EQ(r.pref(c.points_key), 2) << "the next level opened";
    EXPECT_EQ(r.at("Game_Play/Game_Manager")["Level_Number"], c.level + 1) << "Next went on to it";
  }
}

TEST(LevelRuns, TheAcceleratorBeforeTheSeatBeltShowsTheBeltReminderAndTheCarStays) {
  const LevelRun r = play(10, "level10_up_before_belt.txt");
  ASSERT_TRUE(r.dump.is_object());
  EXPECT_TRUE(r.shown("Game_Play/Canvas/SeatBletNotDone"));
  EXPECT_EQ(r.at("Game_Play/Canvas")["shown_count"], 1);
  EXPECT_LT(r.at("Game_Play/Parking_Vehicle/Vehicle_0_Hatchback")["speed_kmh"].get<double>(), 0.5);
}

// The car heard through a real level: the engine loop of the hatchback from the start, rising in
// pitch under throttle; no squeal on the straight, a squeal in the handbrake turn; a knock when the
// spin ends against the roadside, and a camera shake and rumble with it.
TEST(LevelRuns, HandbrakeTurnSquealsAndTheKnockAfterItThumps) {
  const LevelRun r = play(0, "level0_handbrake_and_knock.txt");
  ASSERT_TRUE(r.dump.is_object());
  double first_skid = -1.0, first_thump = -1.0;
  int engine_loops = 0;
  for (auto& s : r.dump["sounds"]) {
    const double t = s["time"].get<double>();
    if (s["clip"] == "engine_hatchback") ++engine_loops;
    if (s["clip"] == "skid" && first_skid < 0.0) first_skid = t;
    if (s["clip"] == "thump" && first_thump < 0.0) first_thump = t;
  }
  EXPECT_EQ(engine_loops, 1) << "one loop, started once and kept";
  EXPECT_GE(first_skid, 14.0) << "silent on the straight";
  EXPECT_LT(first_skid, 15.4) << "heard in the turn";
  EXPECT_GT(first_thump, first_skid);
  float top_pitch = 0.0f;
  for (auto& l : r.dump["sound_levels"])
    if (l["source"] == "engine_sound" && l["time"].get<double>() < 14.0)
      top_pitch = std::max(top_pitch, l["pitch"].get<float>());
  EXPECT_GT(top_pitch, 1.5f) << "revs rise on the straight";
  const json& car = r.at("Game_Play/Vehicles_GP/Vehicle_0_Hatchback");
  EXPECT_GE(car["thumps"].get<int>(), 1);
  EXPECT_GE(car["impacts"].get<int>(), 1) << "felt as well as heard";
}

}  // namespace
