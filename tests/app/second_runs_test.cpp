// Whole headless runs of the second generation from its own build table: the two course scripts
// from the splash on, and the table itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/app/run_dir.h"

namespace {

using ks::testing::RunDirTest;

class SecondRuns : public RunDirTest {
 protected:
  nlohmann::json run(const std::string& script) {
    return run_script(std::string(KS_TEST_DATA) + "/app/scripts/" + script);
  }
  nlohmann::json run_script(const std::string& path) {
    const auto out = dir / "dump.json";
    const std::string cmd = std::string(KS_BINARY_DIR) + "/kerbside --generation second --headless --data-dir " +
                            (dir / "data").string() + " --script " + path + " --dump " + out.string() + " 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream f(out);
    return nlohmann::json::parse(f, nullptr, false);
  }
  static std::map<std::string, nlohmann::json> prefs(const nlohmann::json& d) {
    std::map<std::string, nlohmann::json> out;
    for (auto& p : d["prefs"]) out[p["key"]] = p["value"];
    return out;
  }
  static const nlohmann::json* object(const nlohmann::json& d, const std::string& path) {
    for (auto& o : d["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  static std::string output_of(const std::string& args) {
    const std::string cmd = std::string(KS_BINARY_DIR) + "/kerbside " + args + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
    return out;
  }
};

TEST_F(SecondRuns, FromAFreshStoreTheDrivingCourseIsDrivenPastAGreenLightToTheNextLevel) {
  const auto d = run("second_driving_course.txt");
  ASSERT_TRUE(d.is_object());
  auto p = prefs(d);
  EXPECT_EQ(p["First_time"], 1);
  EXPECT_EQ(p["character_index"], 2);
  EXPECT_EQ(p["flag_index"], 1);
  EXPECT_EQ(p["User_Coin"], 700) << "500 to start, 100 at the observation point, 100 for the green light";
  EXPECT_EQ(p["Total_level_Unlock0"], 1);
  EXPECT_EQ(p["SelectedLevel0"], 1);
  ASSERT_EQ(d["scenes"].size(), 1u);
  EXPECT_EQ(d["scenes"][0]["name"], "Driving_Course");
  const auto* gp = object(d, "Driving_Course/GamePlay");
  ASSERT_NE(gp, nullptr);
  EXPECT_EQ((*gp)["GamePlay"]["currentlevelmode0"], 1) << "the next level is being played";
  EXPECT_EQ((*gp)["GamePlay"]["currentlife"], 4);
  int managers = 0;
  for (auto& o : d["objects"]) managers += o.contains("SoundManager") ? 1 : 0;
  EXPECT_EQ(managers, 1) << "one audio service from the splash on";
  bool jingle = false, station_pass = false;
  for (auto& s : d["sounds"]) jingle |= s["clip"] == "jingle_win";
  for (auto& l : d["log"]) station_pass |= l["text"] == "observe";
  EXPECT_TRUE(jingle);
  EXPECT_FALSE(station_pass) << "no stop station on level 0";
}

TEST_F(SecondRuns, AReturningPlayerCompletesAParkingCourseLevel) {
  const auto d = run("second_parking_course.txt");
  ASSERT_TRUE(d.is_object());
  auto p = prefs(d);
  EXPECT_EQ(p["User_Coin"], 500) << "no prop hit, and level index 0 pays nothing";
  EXPECT_EQ(p["Total_level_Unlock1"], 1);
  EXPECT_EQ(p.count("Total_level_Unlock0"), 0u);
  const auto* done = object(d, "Parking_Course/Canvas/complete_panel");
  ASSERT_NE(done, nullptr);
  EXPECT_TRUE((*done)["shown"].get<bool>());
  const auto* gp = object(d, "Parking_Course/GamePlay");
  ASSERT_NE(gp, nullptr);
  EXPECT_EQ((*gp)["GamePlay"]["currentlife"], 4);
}

// Every shipped level can be completed by driving it: full throttle down the route (the parking
// course's fourth level turns into its bay on the right). Stations cost lives when driven through
// without braking, but none of them ends the level.
TEST_F(SecondRuns, EveryShippedLevelCanBeDrivenToItsCompletionPoint) {
  struct Drive {
    int mode;
    int level;
    const char* keys;
  };
  const char* straight = "at 1.0 key up down\nat 13 key up up\n";
  const char* turn =
      "at 1.0 key up down\nat 3.0 key up up\nat 3.8 key right down\nat 4.0 key up down\n"
      "at 5.0 key right up\nat 5.4 key up up\n";
  const Drive drives[] = {{0, 0, straight}, {0, 1, straight}, {0, 2, straight}, {0, 3, straight}, {0, 4, straight},
                          {1, 0, straight}, {1, 1, straight}, {1, 2, straight}, {1, 3, turn},     {1, 4, straight}};
  for (const Drive& d : drives) {
    SCOPED_TRACE(::testing::Message() << "mode " << d.mode << " level " << d.level);
    const auto script = dir / "drive.txt";
    std::ofstream(script) << "at 0 set-pref int SelectedMode " << d.mode << "\nat 0 set-pref int SelectedLevel"
                          << d.mode << " " << d.level << "\nat 0 set-pref int Total_level_Unlock" << d.mode << " "
                          << d.level << "\nat 0.1 load " << d.mode + 2 << "\n"
                          << d.keys << "at 15 quit\n";
    std::filesystem::remove_all(dir / "data");
    const auto dump = run_script(script.string());
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(prefs(dump)["Total_level_Unlock" + std::to_string(d.mode)], d.level + 1);
  }
}

// Keys alone, or a controller alone: no click, call or pointer in the scripts, only keys, typed
// text, controller buttons and sticks (and the saved state a returning player starts with).
TEST_F(SecondRuns, KeysOrAControllerAloneGoFromTheSplashThroughTheMenuAndCompleteEachCourse) {
  struct Case {
    const char* script;
    const char* last_scene;
    const char* unlock;
    int coins;
    const char* name;  // typed on the profile; null: a returning player, no profile
  };
  for (const Case& c : {Case{"second_keyboard_only_driving.txt", "Driving_Course", "Total_level_Unlock0", 700, "Ada"},
                        Case{"second_keyboard_only_parking.txt", "Main_Menu", "Total_level_Unlock1", 500, nullptr},
                        Case{"second_controller_only_parking.txt", "Main_Menu", "Total_level_Unlock1", 500, ""}}) {
    SCOPED_TRACE(c.script);
    std::ifstream script(std::string(KS_TEST_DATA) + "/app/scripts/" + c.script);
    std::string line;
    while (std::getline(script, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string at, when, verb;
      words >> at >> when >> verb;
      const bool input = verb == "key" || verb == "type" || verb == "pad" || verb == "pad-axis" || verb == "quit";
      EXPECT_TRUE(input || (verb == "set-pref" && when == "0.0")) << line;
    }
    std::filesystem::remove_all(dir / "data");
    const auto d = run(c.script);
    ASSERT_TRUE(d.is_object());
    auto p = prefs(d);
    EXPECT_EQ(p[c.unlock], 1) << "the level was completed";
    EXPECT_EQ(p["User_Coin"], c.coins);
    ASSERT_EQ(d["scenes"].size(), 1u);
    EXPECT_EQ(d["scenes"][0]["name"], c.last_scene);
    if (c.name) {
      EXPECT_EQ(p["player_name"], c.name);
      EXPECT_EQ(p["character_index"], 2) << "chosen and saved on the profile";
      EXPECT_EQ(p["flag_index"], 1);
    }
    if (std::string(c.last_scene) == "Driving_Course") {
      const auto* gp = object(d, "Driving_Course/GamePlay");
      ASSERT_NE(gp, nullptr);
      EXPECT_EQ((*gp)["GamePlay"]["currentlevelmode0"], 1) << "Enter on the completed panel: the next level";
    }
  }
}

// The course's pause panel left by its HOME key, on keys and on a controller: back at the menu with
// the level not completed.
TEST_F(SecondRuns, ThePausePanelsHomeKeyGoesBackToTheMenu) {
  for (const char* script : {"second_pause_home.txt", "second_pause_home_controller.txt"}) {
    SCOPED_TRACE(script);
    std::filesystem::remove_all(dir / "data");
    const auto d = run(script);
    ASSERT_TRUE(d.is_object());
    ASSERT_EQ(d["scenes"].size(), 1u);
    EXPECT_EQ(d["scenes"][0]["name"], "Main_Menu");
    auto p = prefs(d);
    EXPECT_EQ(p.count("Total_level_Unlock1"), 0u) << "left before the bay";
    EXPECT_EQ(p["User_Coin"], 500);
    // The course's music, then the menu's again: the course was reached and left.
    double course_at = -1.0, menu_after = -1.0;
    for (auto& snd : d["sounds"]) {
      if (snd["clip"] == "music_gameplay") course_at = snd["time"].get<double>();
      if (snd["clip"] == "music_menu" && course_at >= 0.0) menu_after = snd["time"].get<double>();
    }
    EXPECT_GT(course_at, 0.0) << "the course was reached";
    EXPECT_GT(menu_after, 10.5) << "and left after the HOME key";
  }
}

// A key changed on the controls screen is kept in the store, and the next run's showroom turns by it:
// the same keys turn the camera a quarter round only after a run that bound L to turning right.
TEST_F(SecondRuns, AShowroomKeyBoundInOneRunTurnsTheCameraInTheNext) {
  auto yaw_after = [&](bool bound) {
    std::filesystem::remove_all(dir / "data");
    if (bound) {
      const auto first = dir / "bind.txt";
      std::ofstream(first) << "at 0.0 set-pref text Binding_showroom_right \"l\"\nat 0.2 quit\n";
      EXPECT_TRUE(run_script(first.string()).is_object());
    }
    const auto d = run("second_showroom_turn.txt");
    const auto* cam = object(d, "Main_Menu/rotatingcamera");
    EXPECT_NE(cam, nullptr);
    if (bound) {
      EXPECT_EQ(prefs(d)["Binding_showroom_right"], "l");
    }
    return cam ? (*cam)["CameraRoation"]["x"].get<double>() : 0.0;
  };
  const double plain = yaw_after(false), bound = yaw_after(true);
  EXPECT_NEAR(bound - plain, 90.0, 3.0) << "plain " << plain << ", bound " << bound;
}

TEST_F(SecondRuns, EachGenerationListsItsOwnBuildTable) {
  const std::string second = output_of("--generation second --list-scenes");
  EXPECT_EQ(second, "0 Splash\n1 Main_Menu\n2 Driving_Course\n3 Parking_Course\n4 ParkingJam\n");
  const std::string classic = output_of("--list-scenes");
  EXPECT_EQ(classic.find("Driving_Course"), std::string::npos) << classic;
  EXPECT_EQ(classic.rfind("0 Splash\n1 Main_Menu\n2 Game_Play\n", 0), 0u) << classic;
  EXPECT_NE(output_of("--generation third --list-scenes").find("--generation"), std::string::npos);
}

}  // namespace
