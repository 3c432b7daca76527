// The second generation's course file: what a broken file says (field and reason), that the course
// scene then does not load, what the shipped file holds, and that the built courses and menu wire
// every object their controllers refer to under the field's name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/GameAssets/Scripts/GamePlay.h"
#include "game/GameAssets/Scripts/MainMenu.h"
#include "scenes/second/course_data.h"
#include "scenes/second/second_scenes.h"

namespace ks {
namespace {

using nlohmann::json;

json small_file() {
  return json::parse(R"({
    "vehicles": [{"name": "Hatch", "body": "hatchback", "color": [0.8, 0.2, 0.2], "light": [1, 1, 0.8], "price": 0}],
    "driving": [{"name": "Double line", "rule": "Keep right.", "start": {"pos": [2, 0]}, "complete": {"pos": [2, 90]},
                 "road": [{"from": [0, -10], "to": [0, 100], "lines": "double"}],
                 "zones": [{"tag": "Doubleline", "pos": [-2, 40], "size": [3, 40]}],
                 "lights": [{"pos": [0, 60]}], "traffic": [{"pos": [9, 50], "yaw": -90}]}],
    "parking": [{"name": "Bay", "rule": "Park.", "start": {"pos": [0, 0]}, "complete": {"pos": [0, 30], "yaw": 90},
                 "props": [{"pos": [-3, 10], "style": "barrel"}, {"pos": [3, 10]}]}]
  })");
}

std::string reason_of(const std::string& text) {
  try {
    parse_course(text);
  } catch (const SceneBuildError& e) {
    return e.what();
  }
  return "<read without complaint>";
}

struct BrokenCase {
  const char* name;
  std::function<void(json&)> breaks;
  const char* message;
};

const BrokenCase kBroken[] = {
    {"no vehicles", [](json& j) { j.erase("vehicles"); }, "vehicles: expected a list of at least one vehicle"},
    {"bad body", [](json& j) { j["vehicles"][0]["body"] = "tank"; },
     "vehicles[0].body: \"tank\" is not one of \"hatchback\", \"sedan\", \"pickup\", \"sports\", \"van\", \"jeep\""},
    {"negative price", [](json& j) { j["vehicles"][0]["price"] = -5; },
     "vehicles[0].price: expected a whole number from 0 to 1000000000"},
    {"colour out of range",
     [](json& j) {
       j["vehicles"][0]["color"] = {2, 0, 0};
     },
     "vehicles[0].color: colour components go from 0 to 1"},
    {"unknown zone tag", [](json& j) { j["driving"][0]["zones"][0]["tag"] = "speed"; },
     "driving[0].zones[0].tag: \"speed\" is not one of \"Doubleline\", \"stop\", \"nouturn\", \"noleft\", "
     "\"violation\", \"stopveh\", \"yield\", \"observation\", \"Finish\""},
    {"zone size", [](json& j) { j["driving"][0]["zones"][0]["size"] = {3}; },
     "driving[0].zones[0].size: expected a list of 2 numbers"},
    {"misspelt field", [](json& j) { j["driving"][0]["complet"] = 1; },
     "driving[0].complet: unknown field for a driving level"},
    {"props on a driving level", [](json& j) { j["driving"][0]["props"] = json::array(); },
     "driving[0].props: unknown field for a driving level"},
    {"missing start", [](json& j) { j["parking"][0].erase("start"); }, "parking[0].start: missing"},
    {"road of no length",
     [](json& j) {
       j["driving"][0]["road"][0]["to"] = {0, -10};
     },
     "driving[0].road[0]: a road needs from and to at least 0.5 m apart"},
    {"name not a text", [](json& j) { j["parking"][0]["name"] = 3; },
     "parking[0].name: expected a text, found a number"},
    {"no parking levels", [](json& j) { j["parking"] = json::array(); },
     "parking: expected a list of at least one level"},
    {"position not a number",
     [](json& j) {
       j["parking"][0]["props"][1]["pos"] = {"a", 1};
     },
     "parking[0].props[1].pos[0]: expected a number, found a text"},
};

TEST(CourseFile, SmallFileReads) {
  const CourseData c = parse_course(small_file().dump());
  ASSERT_EQ(c.driving.size(), 1u);
  EXPECT_EQ(c.driving[0].zones[0].tag, "Doubleline");
  EXPECT_EQ(c.driving[0].start.pos, Vec3(2, 0, 0)) << "[x, z] lies on the ground";
  EXPECT_EQ(c.driving[0].lights[0].width, 8.0f) << "defaults";
  EXPECT_EQ(c.parking[0].props[0].style, "barrel");
  EXPECT_EQ(c.parking[0].props[1].style, "cone");
  EXPECT_EQ(c.parking[0].complete.yaw, 90.0f);
}

TEST(CourseFile, BrokenFilesNameTheFieldAndTheReason) {
  for (const BrokenCase& c : kBroken) {
    SCOPED_TRACE(c.name);
    json j = small_file();
    c.breaks(j);
    EXPECT_EQ(reason_of(j.dump()), std::string("course.json: ") + c.message);
  }
  EXPECT_EQ(reason_of("[1").rfind("course.json: not valid JSON: ", 0), 0u);
  // A number beyond a double is nlohmann's out_of_range, not its parse_error: refused all the same.
  EXPECT_EQ(reason_of(R"({"vehicles": [{"price": 1e999}]})").rfind("course.json: not valid JSON: ", 0), 0u);
}

// A folder of assets holding only a course file, for the scene builders to read.
class CourseScenes : public ::testing::Test {
 protected:
  CourseScenes() {
    log_reset();
    log_set_stderr(false);
    dir = std::filesystem::temp_directory_path() /
          ("ks_course_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "levels");
    prefs = PrefsStore::open(dir / "prefs.db");
    eng.set_prefs(prefs.get());
    register_second_scenes(eng);
  }
  ~CourseScenes() override {
    unsetenv("KERBSIDE_ASSETS");
    eng.set_prefs(nullptr);
    prefs.reset();
    std::filesystem::remove_all(dir);
    log_set_stderr(true);
  }
  void use_file(const std::string& text) {
    std::ofstream(dir / "levels" / "course.json") << text;
    setenv("KERBSIDE_ASSETS", dir.c_str(), 1);
  }
  std::filesystem::path dir;
  Engine eng;
  PhysicsWorld world;
  UiSystem ui;
  std::unique_ptr<PrefsStore> prefs;
};

TEST_F(CourseScenes, ABrokenFileKeepsTheCourseAndTheMenuFromLoadingAndSaysWhy) {
  json j = small_file();
  j["driving"][0]["zones"][0]["tag"] = "speed";
  use_file(j.dump());
  for (const char* scene : {"Driving_Course", "Parking_Course", "Main_Menu"}) {
    SCOPED_TRACE(scene);
    EXPECT_EQ(eng.load_scene_now(eng.scene_index(scene)), nullptr);
    EXPECT_EQ(eng.find_path("//GamePlay"), nullptr);
    eng.frame(1.0f / 60.0f);
    const auto lines = log_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text.rfind(
                  std::string("scene '") + scene + "' did not load: course.json: driving[0].zones[0].tag: ", 0),
              0u)
        << lines.back().text;
  }
}

TEST_F(CourseScenes, TheBuiltCourseWiresEveryObjectItsControllerNames) {
  use_file(small_file().dump());
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    prefs->set_int("SelectedMode", mode);
    ASSERT_NE(eng.load_scene_now(mode == 0 ? 2 : 3), nullptr);
    eng.frame(1.0f / 60.0f);
    GamePlay* gp = GamePlay::GP;
    ASSERT_NE(gp, nullptr);
    EXPECT_EQ(eng.find_path("//GamePlay")->get_component<GamePlay>(), gp);
    for (auto [name, ref] :
         std::initializer_list<std::pair<const char*, const ObjRef*>>{{"violationchallan", &gp->violationchallan},
                                                                      {"errorhot", &gp->errorhot},
                                                                      {"errorgreen", &gp->errorgreen},
                                                                      {"rcccamera", &gp->rcccamera},
                                                                      {"rcccanvas", &gp->rcccanvas},
                                                                      {"pause_panel", &gp->pause_panel},
                                                                      {"setting", &gp->setting},
                                                                      {"complete_panel", &gp->complete_panel},
                                                                      {"fail_panel", &gp->fail_panel},
                                                                      {"loading_panel", &gp->loading_panel},
                                                                      {"instructionpanel", &gp->instructionpanel},
                                                                      {"letsbegintherace", &gp->letsbegintherace},
                                                                      {"adspanel", &gp->adspanel},
                                                                      {"enviroment", &gp->enviroment}}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(ref->get());
      EXPECT_EQ(ref->get()->name(), name);
    }
    EXPECT_EQ(gp->life.size(), 5u);
    EXPECT_GE(gp->unfolowimages.size(), 9u) << "every index the judge uses";
    EXPECT_FALSE(gp->prefabsToInstantiateatwrongway.empty());
    ASSERT_TRUE(gp->brakebuton.get());
    GameObject* car = gp->driven_car();
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->active_self());
    EXPECT_EQ(car->tag(), "Player");
    EXPECT_NE(eng.find_path("//Complete"), nullptr);
    if (mode == 0) {
      EXPECT_NE(eng.find_path("//TrafficLight_0"), nullptr);
      EXPECT_TRUE(gp->levelsmode0[0]->active_self()) << "the chosen route shows";
    } else {
      EXPECT_TRUE(gp->levelmode1[0]->active_self());
      EXPECT_EQ(eng.find_path("//Prop_0_barrel")->tag(), "parkingprob");
    }
  }
}

TEST(ShippedCourse, OffersFiveCarsAndFiveLevelsOfEachModeCoveringEveryRule) {
  const CourseData c = load_course(course_file());
  EXPECT_GE(c.vehicles.size(), 5u);
  EXPECT_EQ(c.vehicles[0].price, 0) << "vehicle 0 is always owned";
  ASSERT_GE(c.driving.size(), 5u);
  ASSERT_GE(c.parking.size(), 5u);
  std::set<std::string> tags;
  int lights = 0, traffic = 0;
  for (const CourseLevel& l : c.driving) {
    for (const CourseZone& z : l.zones) tags.insert(z.tag);
    lights += int(l.lights.size());
    traffic += int(l.traffic.size());
  }
  for (std::string_view t : course_zone_tags()) EXPECT_EQ(tags.count(std::string(t)), 1u) << t;
  EXPECT_GT(lights, 0);
  EXPECT_GT(traffic, 0);
  for (const CourseLevel& l : c.parking) EXPECT_FALSE(l.props.empty()) << l.name;
}

}  // namespace
}  // namespace ks
