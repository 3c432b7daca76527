// Scenario scripts: parsing, their errors, and whole headless runs of the kerbside executable.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/scenario.h"
#include "tests/app/run_dir.h"

namespace ks {
namespace {

namespace fs = std::filesystem;

// A script that taps one key at 1 s and quits at 3 s.
// A level opens behind an advert; both runs close it the same way before the press under test.
const char* const kCloseAdvert = "at 1.2 click DontDestroyOnLoad/AdLayer/AdFullscreen/AdClose\n";

std::string fmt_line(const std::string& key) {
  return std::string(kCloseAdvert) + "at 1.5 key " + key + " down\nat 1.5 key " + key + " up\nat 3 quit\n";
}

// One script covers the verbs, both places a comment may stand and the quoting rules. The checks
// then pick events by index, so a line added in the middle shifts the numbers below.
TEST(ScenarioParse, ReadsEveryVerbWithItsArguments) {
  const std::string text = R"(# a comment line
at 0 set-pref int Mode1 3
at 0.5 click Game_Play/Canvas/Pause_Btn   # trailing comment
at 1 key up down
at 1.25 pointer move 640 360
at 1.5 touch 2 down 10.5 20
at 2 call //Game_Manager GP_Buttons_Fun "Home # not a comment"
at 2 call //Timer SetTime 12.5
at 2 call //X Op -4
at 3 load Main_Menu
at 4 set-pref text player_name "Ana \"A\""
at 9 quit
)";
  Scenario s;
  ASSERT_FALSE(parse_scenario(text, "t.txt", s));
  // Twelve lines, of which the first is a comment and yields no event.
  ASSERT_EQ(s.events.size(), 11u);
  using V = ScenarioEvent::Verb;
  EXPECT_EQ(s.events[0].verb, V::SetPref);
  EXPECT_EQ(std::get<int>(s.events[0].arg), 3);
  EXPECT_EQ(s.events[1].path, "Game_Play/Canvas/Pause_Btn");
  EXPECT_EQ(s.events[2].phase, "down");
  EXPECT_FLOAT_EQ(s.events[4].y, 20.0f);
  // Inside quotes a # belongs to the text; outside them it starts a comment, as on the click line.
  EXPECT_EQ(std::get<std::string>(s.events[5].arg), "Home # not a comment");
  // The spelling picks the type of a call's argument: 12.5 is held as a float and -4 as an int.
  // std::get throws if the variant holds another type.
  EXPECT_FLOAT_EQ(std::get<float>(s.events[6].arg), 12.5f);
  EXPECT_EQ(std::get<int>(s.events[7].arg), -4);
  EXPECT_EQ(std::get<std::string>(s.events[9].arg), "Ana \"A\"");
  EXPECT_EQ(s.events[10].verb, V::Quit);
  EXPECT_EQ(s.events[10].line, 12);
}

TEST(ScenarioParse, AMalformedLineNamesFileLineAndFault) {
  struct Case {
    const char* line;
    const char* says;
  };
  const Case cases[] = {
      {"click X", "must start with 'at SECONDS'"},
      {"at soon quit", "'soon' is not a time"},
      {"at -1 quit", "is not a time"},
      {"at 1 fly away", "unknown verb 'fly'"},
      {"at 1 key banana down", "unknown key 'banana'"},
      {"at 1 key up sideways", "must be down or up"},
      {"at 1 click", "'click' takes 1 argument, got 0"},
      {"at 1 pointer down 1", "'pointer' takes 3 arguments"},
      {"at 1 pointer down x y", "are not screen coordinates"},
      {"at 1 touch a down 1 2", "is not a whole number"},
      {"at 1 call //A Op Home", "not an integer, a decimal number or a text"},
      {"at 1 call //A Op \"open", "unterminated text"},
      {"at 1 set-pref bool K 1", "must be int, float or text"},
      {"at 1 set-pref int K 1.5", "'1.5' is not an integer"},
      {"at 1 quit now", "'quit' takes 0 arguments"},
      {"at 1 type Ada", "type takes a text in double quotes, got 'Ada'"},
      {"at 1 type", "'type' takes 1 argument, got 0"},
      {"at 1 pad z down", "unknown controller button 'z'"},
      {"at 1 pad a sideways", "must be down or up"},
      {"at 1 pad-axis leftx 2", "not an axis value from -1 to 1"},
      {"at 1 pad-axis tilt 0", "unknown controller axis 'tilt'"},
  };
  for (const Case& c : cases) {
    Scenario s;
    const std::string text = std::string("# header\n\nat 0 quit\n") + c.line + "\n";
    auto err = parse_scenario(text, "drive.txt", s);
    ASSERT_TRUE(err) << c.line;
    EXPECT_NE(err->message.find("drive.txt:4: "), std::string::npos) << err->message;
    EXPECT_NE(err->message.find(c.says), std::string::npos) << c.line << " -> " << err->message;
  }
}

TEST(ScenarioParse, ALineEarlierThanTheOneBeforeIsAnErrorAndEqualTimesAreFine) {
  Scenario s;
  EXPECT_FALSE(parse_scenario("at 1 key f down\nat 1 key f up\n# later\nat 2 quit\n", "t.txt", s));
  auto err = parse_scenario("at 1 key f down\n\nat 3 key f up\nat 2.5 quit\n", "t.txt", s);
  ASSERT_TRUE(err);
  EXPECT_NE(err->message.find("t.txt:4: at 2.5 is earlier than line 3 (at 3)"), std::string::npos) << err->message;
}

// ---- whole runs of the executable ----

struct RunResult {
  int status;
  std::string err;
  // Stays null when the run wrote no dump, so is_object() tells whether there was one.
  nlohmann::json dump;
};

class KerbsideRun : public testing::RunDirTest {
 protected:
  // Runs the executable to its end and collects exit status, error output and dump. The data
  // folder stays in place between calls within one test, so a second run sees what the first one
  // saved.
  RunResult run(const std::string& args) {
    const fs::path out = dir / "dump.json", err = dir / "stderr.txt";
    // A dump left by an earlier run in the same test would otherwise pass for this one's.
    fs::remove(out);
    const std::string cmd = std::string(KS_BINARY_DIR) + "/kerbside --headless --data-dir " + (dir / "data").string() +
                            " " + args + " --dump " + out.string() + " 2>" + err.string();
    const int raw = std::system(cmd.c_str());
    // system() returns a packed wait status; WEXITSTATUS takes the exit code out of it, so the
    // tests can compare with plain 2.
    RunResult r{WEXITSTATUS(raw), {}, {}};
    std::ifstream ef(err);
    std::stringstream ss;
    ss << ef.rdbuf();
    r.err = ss.str();
    if (std::ifstream f(out); f) r.dump = nlohmann::json::parse(f, nullptr, false);
    return r;
  }
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // a run reads it.
    std::ofstream(p) << text;
    return p;
  }
};

TEST_F(KerbsideRun, TwoSecondsRunEndToEndAndDumpTheirState) {
  const RunResult r = run("--seconds 2");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.dump.is_object());
  // Two seconds at 60 frames a second; a headless run takes fixed steps, so the count is exact.
  EXPECT_EQ(r.dump["time"]["frames"], 120);
  EXPECT_NEAR(r.dump["time"]["unscaled"].get<double>(), 2.0, 1e-6);
  ASSERT_FALSE(r.dump["scenes"].empty());
  EXPECT_EQ(r.dump["scenes"][0]["build_index"], 0);
  EXPECT_TRUE(r.dump["scenes"][0]["active"].get<bool>());
  EXPECT_FALSE(r.dump["objects"].empty());
  EXPECT_TRUE(r.dump["objects"][0].contains("path"));
}

TEST_F(KerbsideRun, AScriptSetsPrefsCallsOperationsAndQuits) {
  const fs::path script = write("s.txt", R"(at 0 set-pref int Mode1 4
at 0.5 set-pref text player_name "Ana"
at 0.5 call //Nobody Op 1
at 1 quit
at 5 set-pref int Mode1 9
)");
  // The script's last event lies at 5 s, after the quit at 1 s. If it were still carried out,
  // Mode1 would end as 9 and not 4.
  const RunResult r = run("--script " + script.string());
  ASSERT_EQ(r.status, 0) << r.err;
  // The end may fall one frame off the asked second, hence a tolerance of 1/60 s.
  EXPECT_NEAR(r.dump["time"]["unscaled"].get<double>(), 1.0, 1.0 / 60.0 + 1e-9) << "quit ends the run";
  std::map<std::string, nlohmann::json> prefs;
  for (auto& p : r.dump["prefs"]) prefs[p["key"]] = p["value"];
  EXPECT_EQ(prefs["Mode1"], 4);
  EXPECT_EQ(prefs["player_name"], "Ana");
  bool logged = false;
  for (auto& l : r.dump["log"])
    if (l["level"] == "error" && l["text"].get<std::string>().find("no object at '//Nobody'") != std::string::npos)
      logged = true;
  EXPECT_TRUE(logged) << "an event that cannot be carried out is logged and the run goes on";

  // The saved values are there on the next run.
  const RunResult again = run("--frames 1");
  bool found = false;
  for (auto& p : again.dump["prefs"])
    if (p["key"] == "Mode1") found = p["value"] == 4;
  EXPECT_TRUE(found);
}

TEST_F(KerbsideRun, AMalformedScriptStopsBeforeTheFirstFrameWithStatusTwo) {
  // The first line is valid and would end the run normally, so status 2 shows that the whole
  // script is checked before any event is carried out.
  const fs::path script = write("bad.txt", "at 0 quit\nat 1 jump\n");
  const RunResult r = run("--script " + script.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("bad.txt:2: unknown verb 'jump'"), std::string::npos) << r.err;
  EXPECT_FALSE(r.dump.is_object()) << "no frame ran, so no dump was written";
}

TEST_F(KerbsideRun, LevelsAndVehiclesTheGameDoesNotOfferAreRefusedSayingWhichItDoes) {
  struct Case {
    const char* args;
    const char* says;
  };
  const Case cases[] = {
      {"--level abc", "--level: 'abc' is not a level number; the levels are 0-9, 10-19, 20-24, 29-34"},
      {"--level 3x", "'3x' is not a level number"},
      {"--level 25", "--level: there is no level 25; the levels are 0-9, 10-19, 20-24, 29-34"},
      {"--level 28", "there is no level 28"},
      {"--level 35", "there is no level 35"},
      {"--level -1", "there is no level -1"},
      {"--level 3 --vehicle 5", "--vehicle: there is no vehicle 5 in the garage; the vehicles are 0-4"},
      {"--level 3 --vehicle -1", "there is no vehicle -1"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(std::string(c.args) + " --frames 1");
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << " -> " << r.err;
  }
  for (const char* ok : {"--level 0", "--level 24", "--level 29 --vehicle 4", "--level 34"}) {
    const RunResult r = run(std::string(ok) + " --frames 1");
    EXPECT_EQ(r.status, 0) << ok << ": " << r.err;
  }
}

// A session recorded while a script plays it, then the recording played on its own: the same end state.
TEST_F(KerbsideRun, ARecordedSessionReplaysToTheSameEndState) {
  const fs::path script = write("s.txt", R"(at 0.5 key up down
at 0.7 key up up
at 1.2 key return down
at 1.3 key return up
at 1.4 key b down
at 1.45 key b up
at 1.5 key up down
at 2 pad-axis lefty -0.8
at 2.2 pad x down
at 2.3 pad x up
at 2.4 pointer move 640 360
at 3 call //Game_Manager Play_Car_Horngp
at 4.25 key right down
at 5.5 key right up
at 6 click Game_Play/Canvas/Pause_Btn
at 6.5 key escape down
at 6.5 key escape up
)");
  const fs::path recording = dir / "replay.txt";
  const RunResult original =
      run("--level 10 --seconds 9 --script " + script.string() + " --record " + recording.string());
  ASSERT_EQ(original.status, 0) << original.err;
  std::ifstream f(recording);
  std::stringstream text;
  text << f.rdbuf();
  EXPECT_NE(text.str().find("key b down"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("pad x down"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("call //Game_Manager Play_Car_Horngp"), std::string::npos) << text.str();

  fs::remove_all(dir / "data");  // a fresh saved store, as the original had
  const RunResult replay = run("--level 10 --script " + recording.string());
  ASSERT_EQ(replay.status, 0) << replay.err;
  for (const char* part : {"objects", "prefs", "scenes", "sounds", "time"})
    EXPECT_EQ(original.dump[part], replay.dump[part]) << part;
  // And the run went somewhere: the car drove off the start.
  bool moved = false;
  for (auto& o : replay.dump["objects"])
    if (o["path"] == "Game_Play/Parking_Vehicle/Vehicle_0_Hatchback") moved = o["position"][2].get<double>() > 2.0;
  EXPECT_TRUE(moved);
}

// A key chosen on the controls screen is the key on the next start of the game.
TEST_F(KerbsideRun, AKeyChosenOnTheControlsScreenIsKeptForTheNextRun) {
  const fs::path choose = write("choose.txt", R"(at 0.3 click Main_Menu/Main_Menu/Canvas/Main_Menu_Panel/Settings_Btn
at 0.5 click Main_Menu/Main_Menu/Canvas/Settings_Panel/Keys_Btn
at 1 click Main_Menu/Main_Menu/Canvas/Controls_Panel/Window/Key_seat_belt
at 1.5 key k down
at 1.6 key k up
at 2 quit
)");
  const RunResult first = run("--scene Main_Menu --script " + choose.string());
  ASSERT_EQ(first.status, 0) << first.err;
  // The level opens behind an advert: Enter closes it first.
  const fs::path drive = write("drive.txt", R"(at 1.2 key return down
at 1.3 key return up
at 1.4 key k down
at 1.5 key k up
at 1.5 key up down
at 4 quit
)");
  const RunResult second = run("--level 10 --script " + drive.string());
  ASSERT_EQ(second.status, 0) << second.err;
  bool moved = false;
  for (auto& o : second.dump["objects"])
    if (o["path"] == "Game_Play/Parking_Vehicle/Vehicle_0_Hatchback") moved = o["speed_kmh"].get<double>() > 3.0;
  EXPECT_TRUE(moved) << "K fastened the belt in the second run";
}

// A key presses its button exactly as a click does: the same operations run, the same adverts are
// asked for, the same state follows.
TEST_F(KerbsideRun, AKeyAndAClickOnTheSameButtonLeaveTheSameGame) {
  struct Case {
    const char* key;
    const char* button;
  };
  for (const Case& c : {Case{"return", "Game_Play/Canvas/Skip_Cutscene"}, Case{"p", "Game_Play/Canvas/Pause_Btn"}}) {
    SCOPED_TRACE(c.key);
    const fs::path by_key = write("k.txt", fmt_line(c.key));
    const fs::path by_click = write("c.txt", std::string(kCloseAdvert) + "at 1.5 click " + c.button + "\nat 3 quit\n");
    fs::remove_all(dir / "data");
    const RunResult k = run("--level 0 --script " + by_key.string());
    fs::remove_all(dir / "data");
    const RunResult m = run("--level 0 --script " + by_click.string());
    ASSERT_EQ(k.status, 0);
    ASSERT_EQ(m.status, 0);
    EXPECT_EQ(k.dump["prefs"], m.dump["prefs"]);
    std::vector<std::string> klog, mlog;
    for (auto& l : k.dump["log"]) klog.push_back(l["text"]);
    for (auto& l : m.dump["log"]) mlog.push_back(l["text"]);
    EXPECT_EQ(klog, mlog);
    for (const char* path :
         {"Game_Play/Game_Manager", "Game_Play/Canvas/Pause_Panel", "Game_Play/Canvas/Skip_Cutscene"}) {
      nlohmann::json a, b;
      for (auto& o : k.dump["objects"])
        if (o["path"] == path) a = o;
      for (auto& o : m.dump["objects"])
        if (o["path"] == path) b = o;
      EXPECT_FALSE(a.is_null()) << path;
      EXPECT_EQ(a, b) << path;
    }
  }
}

TEST_F(KerbsideRun, UnknownSceneIsRefused) {
  const RunResult r = run("--scene Nowhere --frames 1");
  EXPECT_EQ(r.status, 2);
  // The message must name the scene that was asked for, not just report a failure.
  EXPECT_NE(r.err.find("no scene 'Nowhere'"), std::string::npos);
}

}  // namespace
}  // namespace ks
