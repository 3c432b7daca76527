// The classic level file: what a broken file says (field and reason) and that the scene then does not
// load; and what the shipped file holds for the menus and the stations.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "scenes/game_play/game_play_scene.h"
#include "scenes/game_play/level_data.h"

namespace ks {
namespace {

using nlohmann::json;

// The smallest file the reader takes: a driving level 0 with its cutscene, an unused 1, a parking 2.
json small_file() {
  // The broken cases address this text by position: in level 0, piece 0 is the ground, 1 the road,
  // 2 the traffic and 3 the finish. Reordering the pieces changes which field a case damages and
  // the path in its message.
  return json::parse(R"({
    "Vehicles_GP": [{"name": "Hatchback", "preset": "hatchback", "color": "#d8402f", "Vehicle_Health": 5}],
    "Vehicle_Jeep_Lvl5": {"name": "Jeep", "preset": "jeep", "color": [0.4, 0.5, 0.2], "Vehicle_Health": 6},
    "Vehicle_Ambulance_Lvl9": {"name": "Ambulance", "preset": "ambulance", "color": "#ffffff", "Vehicle_Health": 6},
    "levels": [
      {"kind": "driving", "Total_Points": 500, "WarningNum": 3,
       "Starting_point": {"pos": [2, 0], "yaw": 0}, "TPSStarting_point": {"pos": [-4, -1], "yaw": 90},
       "cutscene": {"duration": 5, "keys": [{"t": 0, "pos": [0, 10, -10], "look": [0, 0, 20]},
                                            {"t": 5, "pos": [0, 10, 60], "look": [0, 0, 90]}]},
       "pieces": [{"kind": "ground", "pos": [0, 50], "size": [100, 200]},
                  {"kind": "road", "from": [0, -10], "to": [0, 100]},
                  {"kind": "traffic", "path": [[-2, 90], [-2, 0]]},
                  {"kind": "finish", "pos": [0, 90]}]},
      {},
      {"kind": "parking", "Total_Points": 300, "WarningNum": 3,
       "Starting_point": {"pos": [0, 0]}, "TPSStarting_point": {"pos": [0, -3]},
       "pieces": [{"kind": "bay", "pos": [0, 30]}]}
    ]})");
}

// Each case makes one change to a valid file, so the message can be traced to that change alone.
// The text is compared in full, punctuation included.
struct BrokenCase {
  const char* name;
  std::function<void(json&)> breaks;
  const char* message;  // what the error says, after "classic.json: "
};

const BrokenCase kBroken[] = {
    {"points as text", [](json& j) { j["levels"][0]["Total_Points"] = "many"; },
     "levels[0].Total_Points: expected an integer, found a text"},
    {"points with a fraction", [](json& j) { j["levels"][0]["Total_Points"] = 1.5; },
     "levels[0].Total_Points: expected an integer, found a number"},
    {"no start point", [](json& j) { j["levels"][0].erase("Starting_point"); }, "levels[0].Starting_point: missing"},
    {"warnings run out at once", [](json& j) { j["levels"][2]["WarningNum"] = 0; },
     "levels[2].WarningNum: expected at least 1"},
    {"unknown piece", [](json& j) { j["levels"][0]["pieces"][1]["kind"] = "volcano"; },
     "levels[0].pieces[1].kind: unknown piece kind \"volcano\""},
    {"bay used sideways", [](json& j) { j["levels"][2]["pieces"][0]["heading"] = "sideways"; },
     "levels[2].pieces[0].heading: \"sideways\" is not one of \"in\", \"out\", \"either\""},
    {"negative road width", [](json& j) { j["levels"][0]["pieces"][1]["width"] = -3; },
     "levels[0].pieces[1].width: expected a number above 0"},
    {"misspelt field", [](json& j) { j["levels"][0]["pieces"][1]["colour"] = "#ffffff"; },
     "levels[0].pieces[1].colour: unknown field for a piece of kind \"road\""},
    {"position of four numbers",
     [](json& j) {
       j["levels"][0]["pieces"][3]["pos"] = {1, 2, 3, 4};
     },
     "levels[0].pieces[3].pos: expected a list of 2 to 3 numbers"},
    {"position with a word",
     [](json& j) {
       j["levels"][0]["pieces"][3]["pos"] = {1, "x"};
     },
     "levels[0].pieces[3].pos[1]: expected a number, found a text"},
    {"traffic of one point",
     [](json& j) {
       j["levels"][0]["pieces"][2]["path"] = {{1, 2}};
     },
     "levels[0].pieces[2].path: expected a list of at least 2 points [x, z]"},
    {"opening level without its cutscene", [](json& j) { j["levels"][0].erase("cutscene"); },
     "levels[0].cutscene: missing (driving levels 0-9 and 29-39 open with a cutscene)"},
    {"camera key after the end", [](json& j) { j["levels"][0]["cutscene"]["keys"][1]["t"] = 9; },
     "levels[0].cutscene.keys[1].t: must lie between 0 and the duration"},
    {"unknown level kind", [](json& j) { j["levels"][2]["kind"] = "flying"; },
     "levels[2].kind: \"flying\" is not one of \"driving\", \"parking\""},
    {"levels not a list", [](json& j) { j["levels"] = json::object(); },
     "levels: expected a list indexed by level number, found an object"},
    {"unknown preset", [](json& j) { j["Vehicles_GP"][0]["preset"] = "tank"; },
     "Vehicles_GP[0].preset: unknown car preset \"tank\""},
    {"bad colour", [](json& j) { j["Vehicle_Jeep_Lvl5"]["color"] = "#12"; },
     "Vehicle_Jeep_Lvl5.color: expected a colour as \"#rrggbb\""},
    {"colour out of range",
     [](json& j) {
       j["Vehicle_Jeep_Lvl5"]["color"] = {2, 0, 0};
     },
     "Vehicle_Jeep_Lvl5.color: colour components go from 0 to 1"},
    {"no garage", [](json& j) { j.erase("Vehicles_GP"); }, "Vehicles_GP: missing"},
    {"level number no menu offers",
     [](json& j) {
       for (int i = 3; i < 25; ++i) j["levels"][i] = json::object();
       j["levels"][25] = j["levels"][2];
     },
     "levels[25]: no menu offers level 25 (the levels are 0-9, 10-19, 20-24, 29-34)"},
    {"stray top-level field", [](json& j) { j["Level"] = 3; }, "Level: unknown field for the level file"},
    {"dressing not a list", [](json& j) { j["levels"][0]["dressing"] = json::object(); },
     "levels[0].dressing: expected a list of pieces, found an object"},
    {"billboard of an unknown style",
     [](json& j) {
       j["levels"][0]["dressing"] = json::parse(R"([{"kind": "billboard", "pos": [6, 20], "style": "neon"}])");
     },
     "levels[0].dressing[0].style: \"neon\" is not one of \"poster\", \"ticker\""},
    {"water without its size",
     [](json& j) { j["levels"][0]["dressing"] = json::parse(R"([{"kind": "water", "pos": [30, 20]}])"); },
     "levels[0].dressing[0].size: missing"},
    {"waypoint car going nowhere",
     [](json& j) { j["levels"][0]["dressing"] = json::parse(R"([{"kind": "waypoint_traffic", "path": [[1, 2]]}])"); },
     "levels[0].dressing[0].path: expected a list of at least 2 points [x, z]"},
    // Limits: what would stall a level start, exhaust memory or overflow a cast is refused by field.
    {"a count of 2^31 - 1 coins",
     [](json& j) {
       j["levels"][0]["pieces"].push_back(
           {{"kind", "coins"}, {"from", {0, 0}}, {"to", {0, 50}}, {"count", 2147483647}});
     },
     "levels[0].pieces[4].count: 2147483647 is out of range (1 to 500)"},
    {"100,000 coins in many pieces",
     [](json& j) {
       for (int i = 0; i < 200; ++i)
         j["levels"][0]["pieces"].push_back({{"kind", "coins"}, {"from", {0, 0}}, {"to", {0, 50}}, {"count", 500}});
     },
     "levels[0].pieces: 100000 coins in the level; at most 2000"},
    {"a road 1e30 wide", [](json& j) { j["levels"][0]["pieces"][1]["width"] = 1e30; },
     "levels[0].pieces[1].width: 1e+30 is larger than 200"},
    {"a countdown of 1e39 s",
     [](json& j) {
       j["levels"][2]["Timer"] = {{"totalTimeSec", 1e39}};
     },
     "levels[2].Timer.totalTimeSec: expected a finite number"},
    {"a position at 1e39",
     [](json& j) {
       j["levels"][0]["pieces"][3]["pos"] = {1e39, 0};
     },
     "levels[0].pieces[3].pos[0]: expected a finite number within 10000 of 0"},
    {"a road 20 km long",
     [](json& j) {
       j["levels"][0]["pieces"][1]["to"] = {0, 9990};
       j["levels"][0]["pieces"][1]["from"] = {0, -9990};
     },
     "levels[0].pieces[1].to: must lie at most 5000 m from \"from\""},
    {"trees a millimetre apart",
     [](json& j) {
       j["levels"][0]["pieces"].push_back({{"kind", "trees"}, {"from", {0, 0}}, {"to", {0, 400}}, {"spacing", 0.001}});
     },
     "levels[0].pieces[4].spacing: 0.001 is out of range (1 to 5000)"},
    {"a colour with signs", [](json& j) { j["Vehicle_Jeep_Lvl5"]["color"] = "#-1-1-1"; },
     "Vehicle_Jeep_Lvl5.color: expected a colour as \"#rrggbb\""},
    {"a cutscene of a day", [](json& j) { j["levels"][0]["cutscene"]["duration"] = 86400; },
     "levels[0].cutscene.duration: 86400 is larger than 3600"},
};

// Turns the outcome into text that can be compared. Only SceneBuildError is caught, so an
// exception of another type escapes and fails the test.
std::string reason_of(const std::string& text) {
  try {
    parse_classic_levels(text);
  } catch (const SceneBuildError& e) {
    return e.what();
  }
  // A fixed sentence that matches no expected message, so a broken file that is accepted shows up
  // as a readable mismatch.
  return "(read without complaint)";
}

// Guards the base of the broken cases: if the undamaged file were refused, their messages could
// come from that fault and not from the one each case introduces.
TEST(LevelFile, SmallFileReads) {
  const ClassicLevels l = parse_classic_levels(small_file().dump());
  ASSERT_EQ(l.levels.size(), 3u);
  EXPECT_EQ(l.levels[0].kind, LevelKind::Driving);
  // An empty object is a valid entry. It keeps its place in the list because a level's number is
  // its index, so the parking level after it stays number 2.
  EXPECT_EQ(l.levels[1].kind, LevelKind::Empty);
  EXPECT_EQ(l.levels[2].kind, LevelKind::Parking);
  EXPECT_EQ(l.levels[0].Starting_point.pos, Vec3(2, 0, 0)) << "[x, z] lies on the ground";
  // The file gives three components, and the fourth, alpha, is filled in as 1.
  EXPECT_EQ(l.jeep.color, Vec4(0.4f, 0.5f, 0.2f, 1.0f));
  EXPECT_EQ(l.levels[2].pieces[0].size, Vec3(3.4f, 0.0f, 6.0f)) << "a bay's size defaults";
}

TEST(LevelFile, BrokenFilesNameTheFieldAndTheReason) {
  for (const BrokenCase& c : kBroken) {
    SCOPED_TRACE(c.name);
    json j = small_file();
    c.breaks(j);
    EXPECT_EQ(reason_of(j.dump()), std::string("classic.json: ") + c.message);
  }
  const std::string not_json = reason_of("{\"levels\": [");
  EXPECT_EQ(not_json.rfind("classic.json: not valid JSON: ", 0), 0u) << not_json;
  const std::string beyond_double = reason_of(R"({"levels": [1e985]})");  // found by the fuzz target
  EXPECT_EQ(beyond_double.rfind("classic.json: not valid JSON: ", 0), 0u) << beyond_double;
}

// Values the game can play with after a fix get one line each and the safe value.
TEST(LevelFile, HealthOfZeroAndALevelWithoutPiecesAreReadWithALine) {
  log_reset();
  log_set_stderr(false);
  json j = small_file();
  j["Vehicles_GP"][0]["Vehicle_Health"] = 0;
  j["Vehicle_Jeep_Lvl5"]["Vehicle_Health"] = -4;
  j["levels"][2]["pieces"] = json::array();
  const ClassicLevels l = parse_classic_levels(j.dump());
  EXPECT_EQ(l.garage[0].Vehicle_Health, 3);
  EXPECT_EQ(l.jeep.Vehicle_Health, 3);
  EXPECT_TRUE(l.levels[2].pieces.empty());
  std::vector<std::string> warnings;
  for (const auto& line : log_lines())
    if (line.level == LogLevel::Warning) warnings.push_back(line.text);
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0],
            "classic.json: Vehicles_GP[0].Vehicle_Health: 0 is not a health a level can count down; using 3");
  EXPECT_EQ(warnings[1],
            "classic.json: Vehicle_Jeep_Lvl5.Vehicle_Health: -4 is not a health a level can count down; using 3");
  EXPECT_EQ(warnings[2], "classic.json: levels[2].pieces: the level has no pieces: it plays on an empty floor");
  log_reset();
}

// A folder or an unreadable file where the level file should be is a build error naming the file,
// never an exception of the stream library.
TEST(LevelFile, AFolderInPlaceOfTheFileIsRefusedByName) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ks_levels_dir_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "classic.json");
  try {
    load_classic_levels(dir / "classic.json");
    ADD_FAILURE() << "a folder must not read";
  } catch (const SceneBuildError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("classic.json: cannot be read", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find("folder"), std::string::npos) << e.what();
  }
  std::filesystem::remove_all(dir);
}

TEST(LevelFile, AMissingFileIsRefusedByName) {
  try {
    load_classic_levels("/nonexistent/classic.json");
    // Without this line the test would pass when nothing is thrown.
    FAIL() << "a missing file must not read";
  } catch (const SceneBuildError& e) {
    // The message opens with the bare file name and not with the directory it was looked for in.
    EXPECT_EQ(std::string(e.what()).rfind("classic.json: cannot be read", 0), 0u) << e.what();
  }
}

// The scene built from a broken file does not load, the game goes on and the log says why.
TEST(LevelFile, ABrokenFileKeepsTheSceneFromLoadingAndSaysWhy) {
  // Starts from an empty log, and the next line keeps the expected complaints out of the test
  // output.
  log_reset();
  log_set_stderr(false);
  for (const BrokenCase& c : kBroken) {
    SCOPED_TRACE(c.name);
    // Engine, physics and UI are new for each case, so a scene registered or half built in one
    // pass cannot affect the following one.
    Engine eng;
    PhysicsWorld world;
    UiSystem ui;
    json j = small_file();
    c.breaks(j);
    const std::string text = j.dump();
    // Parsing happens inside the builder, so the error is thrown in the middle of loading and the
    // engine has to turn it into a null result and a log line. The text is captured by value
    // because the builder runs later, during the load.
    eng.register_scene("Game_Play", [text](Scene& s) { build_game_play(s, parse_classic_levels(text)); });
    EXPECT_EQ(eng.load_scene_now(0), nullptr);
    EXPECT_TRUE(eng.scenes().empty());
    EXPECT_EQ(eng.find_path("//Game_Manager"), nullptr) << "nothing of it is left";
    eng.frame(1.0f / 60.0f);  // and the game goes on
    const auto lines = log_lines();
    ASSERT_FALSE(lines.empty());
    // The log keeps growing from case to case, so only its last line is compared. The reason must
    // also remain the last line after the extra frame above.
    EXPECT_EQ(lines.back().text, std::string("scene 'Game_Play' did not load: classic.json: ") + c.message);
  }
  log_reset();
}

TEST(LevelFile, ACutsceneSignalWithoutItsTargetKeepsTheSceneFromLoading) {
  log_reset();
  log_set_stderr(false);
  Engine eng;
  PhysicsWorld world;
  UiSystem ui;
  json j = small_file();
  j["levels"][0]["cutscene"]["signals"] = {{{"t", 1}, {"target", "Traffic_Pace"}, {"op", "SpeedVehiclesLvl3"}}};
  const std::string text = j.dump();
  eng.register_scene("Game_Play", [text](Scene& s) { build_game_play(s, parse_classic_levels(text)); });
  EXPECT_EQ(eng.load_scene_now(0), nullptr);
  EXPECT_NE(log_lines().back().text.find("levels[0].cutscene.signals[0]: no object \"Traffic_Pace\""),
            std::string::npos)
      << log_lines().back().text;
  log_reset();
}

// ------------------------------------------------------------------------------- the shipped file

class ShippedLevels : public ::testing::Test {
 protected:
  // The file is read once for the whole suite and shared. The tests must treat the data as
  // read-only, or their results would depend on the order they run in.
  static void SetUpTestSuite() { data = new ClassicLevels(load_classic_levels(classic_levels_file())); }
  static void TearDownTestSuite() {
    delete data;
    data = nullptr;
  }
  // Adds up both piece lists of a level, so a piece that arrives only after the cutscene counts as
  // well. Each comparison contributes 0 or 1.
  static int count(int level, PieceKind kind) {
    int n = 0;
    const LevelData& l = data->levels[size_t(level)];
    for (const auto* list : {&l.pieces, &l.after_cutscene})
      for (const Piece& p : *list) n += p.kind == kind;
    return n;
  }
  static inline ClassicLevels* data = nullptr;
};

TEST_F(ShippedLevels, EveryLevelTheMenusOfferIsThereWithItsKindAndOpening) {
  // Level 34 is the last one offered, so the list needs at least 35 entries. It may be longer, but
  // the extra entries have to be empty.
  ASSERT_GE(data->levels.size(), 35u);
  ASSERT_GE(data->garage.size(), 5u);
  for (int n = 0; n < int(data->levels.size()); ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    const LevelData& l = data->levels[size_t(n)];
    // Numbers 25 to 28 are a gap: they must exist to keep the later numbers in place, yet hold no
    // level.
    const bool offered = n <= 24 || (n >= 29 && n <= 34);
    if (!offered) {
      EXPECT_EQ(l.kind, LevelKind::Empty);
      continue;
    }
    EXPECT_EQ(l.kind, n >= 10 && n <= 19 ? LevelKind::Parking : LevelKind::Driving);
    // Unoffered levels have already been skipped, so this means 0 to 9 and 29 to 34. Level 12 is
    // parking without a cutscene, 20 is driving without one, and 30 is driving with one.
    const bool opening = n <= 9 || n >= 29;
    // Works in both directions: a cutscene where none belongs fails just like a missing one.
    EXPECT_EQ(l.cutscene.has_value(), opening);
    if (l.cutscene) {
      EXPECT_GE(l.cutscene->duration, 4.5f);
    }
    EXPECT_GT(l.Total_Points, 0);
    // Exactly one way to finish: a line, a bay, or the trailer's drop-off.
    EXPECT_EQ(count(n, PieceKind::Finish) + count(n, PieceKind::Bay) + count(n, PieceKind::Trailer), 1);
    if (n >= 29) {
      for (const Piece& p : l.pieces) {
        if (p.kind == PieceKind::Finish) {
          EXPECT_TRUE(p.celebration) << "the newer levels end in a celebration";
        }
      }
    }
    // These are of the driving kind but finish in a bay. Together with the exactly-one rule above,
    // that leaves no finish line and no trailer in them.
    if (n >= 20 && n <= 24) {
      EXPECT_EQ(count(n, PieceKind::Bay), 1) << "the classic parking drives end in a bay";
    }
  }
}

TEST_F(ShippedLevels, EveryStationAndEventCanBeMetSomewhere) {
  std::map<PieceKind, std::set<int>> where;
  std::set<int> fail_props, health_props;
  for (int n = 0; n < int(data->levels.size()); ++n)
    for (const auto* list : {&data->levels[size_t(n)].pieces, &data->levels[size_t(n)].after_cutscene})
      for (const Piece& p : *list) {
        where[p.kind].insert(n);
        if (p.kind == PieceKind::Prop && p.tag == "Failed") fail_props.insert(n);
        if ((p.kind == PieceKind::Prop || p.kind == PieceKind::ParkedCar) && (p.tag == "hit" || p.props_hit))
          health_props.insert(n);
      }
  for (PieceKind k : {PieceKind::Speed, PieceKind::Fuel, PieceKind::Police, PieceKind::ElectricBox,
                      PieceKind::StreetLight, PieceKind::Traffic, PieceKind::Coins, PieceKind::Pedestrian,
                      PieceKind::Indicator, PieceKind::WalkThrough, PieceKind::Health})
    EXPECT_FALSE(where[k].empty()) << piece_kind_name(k) << " appears in no level";
  EXPECT_FALSE(fail_props.empty());
  EXPECT_FALSE(health_props.empty());
  // What the components tie to level numbers.
  EXPECT_EQ(where[PieceKind::Trailer], std::set<int>{4});
  EXPECT_EQ(where[PieceKind::Railway], std::set<int>{2});
  EXPECT_EQ(where[PieceKind::Checkpoint], std::set<int>{32});
  EXPECT_EQ(where[PieceKind::TrafficLight], std::set<int>{33});
  EXPECT_EQ(where[PieceKind::TrafficCamera], std::set<int>{33});
  EXPECT_EQ(where[PieceKind::Deer], std::set<int>{34});
  EXPECT_TRUE(where[PieceKind::Indicator].count(29));
  EXPECT_TRUE(where[PieceKind::WalkThrough].count(30));
  EXPECT_TRUE(where[PieceKind::Pedestrian].count(31));
  for (int n : where[PieceKind::Health]) EXPECT_EQ(data->levels[size_t(n)].kind, LevelKind::Parking);
  bool gates = false;
  for (const Piece& p : data->levels[2].pieces) gates = gates || (p.kind == PieceKind::Railway && p.gate_set_piece);
  EXPECT_TRUE(gates) << "level 2's crossing is the controller's gate set piece";
  ASSERT_TRUE(data->levels[2].cutscene);
  std::vector<std::string> ops;
  for (const CutsceneSignal& sig : data->levels[2].cutscene->signals) ops.push_back(sig.op);
  EXPECT_EQ(ops, (std::vector<std::string>{"SpeedVehiclesLvl3", "StopRotateTyres", "StopRotateTyres2"}))
      << "the railway cutscene hurries the traffic, then its two cars pull up one after the other";
  EXPECT_TRUE(data->levels[6].timer && data->levels[8].timer);
}

}  // namespace
}  // namespace ks
