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
  ASSERT_EQ(s.events.size(), 11u);
  using V = ScenarioEvent::Verb;
  EXPECT_EQ(s.events[0].verb, V::SetPref);
  EXPECT_EQ(std::get<int>(s.events[0].arg), 3);
  EXPECT_EQ(s.events[1].path, "Game_Play/Canvas/Pause_Btn");
  EXPECT_EQ(s.events[2].phase, "down");
  EXPECT_FLOAT_EQ(s.events[4].y, 20.0f);
  EXPECT_EQ(std::get<std::string>(s.events[5].arg), "Home # not a comment");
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

// ---- whole runs of the executable ----

struct RunResult {
  int status;
  std::string err;
  nlohmann::json dump;
};

class KerbsideRun : public testing::RunDirTest {
 protected:
  RunResult run(const std::string& args) {
    const fs::path out = dir / "dump.json", err = dir / "stderr.txt";
    fs::remove(out);
    const std::string cmd = std::string(KS_BINARY_DIR) + "/kerbside --headless --data-dir " + (dir / "data").string() +
                            " " + args + " --dump " + out.string() + " 2>" + err.string();
    const int raw = std::system(cmd.c_str());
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
    std::ofstream(p) << text;
    return p;
  }
};

TEST_F(KerbsideRun, TwoSecondsRunEndToEndAndDumpTheirState) {
  const RunResult r = run("--seconds 2");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.dump.is_object());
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
  const RunResult r = run("--script " + script.string());
  ASSERT_EQ(r.status, 0) << r.err;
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
  const fs::path script = write("bad.txt", "at 0 quit\nat 1 jump\n");
  const RunResult r = run("--script " + script.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("bad.txt:2: unknown verb 'jump'"), std::string::npos) << r.err;
  EXPECT_FALSE(r.dump.is_object()) << "no frame ran, so no dump was written";
}

TEST_F(KerbsideRun, UnknownSceneIsRefused) {
  const RunResult r = run("--scene Nowhere --frames 1");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no scene 'Nowhere'"), std::string::npos);
}

}  // namespace
}  // namespace ks
