// Whole headless runs of the second generation from its own build table: the two course scripts
// from the splash on, and the table itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/app/run_dir.h"

namespace {

using ks::testing::RunDirTest;

class SecondRuns : public RunDirTest {
 protected:
  nlohmann::json run(const std::string& script, const std::string& extra = {}) {
    const auto out = dir / "dump.json";
    const std::string cmd = std::string(KS_BINARY_DIR) + "/kerbside --generation second --headless --data-dir " +
                            (dir / "data").string() + " --script " + KS_TEST_DATA + "/app/scripts/" + script + " " +
                            extra + " --dump " + out.string() + " 2>/dev/null";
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

TEST_F(SecondRuns, EachGenerationListsItsOwnBuildTable) {
  const std::string second = output_of("--generation second --list-scenes");
  EXPECT_EQ(second, "0 Splash\n1 Main_Menu\n2 Driving_Course\n3 Parking_Course\n4 ParkingJam\n");
  const std::string classic = output_of("--list-scenes");
  EXPECT_EQ(classic.find("Driving_Course"), std::string::npos) << classic;
  EXPECT_EQ(classic.rfind("0 Splash\n1 Main_Menu\n2 Game_Play\n", 0), 0u) << classic;
  EXPECT_NE(output_of("--generation third --list-scenes").find("--generation"), std::string::npos);
}

}  // namespace
