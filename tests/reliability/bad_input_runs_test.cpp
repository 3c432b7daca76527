// Whole runs of the game against bad input from outside: a script holding bytes that are not UTF-8,
// an advert answering after its scene was replaced, sound files that cannot be read. Each run must
// end normally with its dump written and its saved values committed. In the sanitizer build the
// executable is instrumented too, so a read of freed memory fails the run.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int status = -1;
  std::string err;
  nlohmann::json dump;
  bool has_line(std::string_view part) const {
    for (const auto& l : dump["log"])
      if (l["text"].get<std::string>().find(part) != std::string::npos) return true;
    return false;
  }
  nlohmann::json pref(const std::string& key) const {
    for (const auto& p : dump["prefs"])
      if (p["key"] == key) return p["value"];
    return nullptr;
  }
};

class BadInputRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          fmt::format("ks_bad_input_{}_{}", getpid(), ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  RunResult run(const std::string& args, const std::string& env = "") {
    const fs::path out = dir / "dump.json", err = dir / "stderr.txt";
    fs::remove(out);
    const std::string cmd = env + " " + std::string(KS_BINARY_DIR) + "/kerbside --headless --data-dir " +
                            (dir / "data").string() + " " + args + " --dump " + out.string() + " 2>" + err.string();
    const int raw = std::system(cmd.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    std::stringstream ss;
    ss << std::ifstream(err).rdbuf();
    r.err = ss.str();
    if (std::ifstream f(out); f) r.dump = nlohmann::json::parse(f, nullptr, false);
    return r;
  }
  fs::path write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
  fs::path dir;
};

// Used to end in SIGABRT from the JSON writer, with an empty dump and the pref never committed.
TEST_F(BadInputRun, TextThatIsNotUtf8EndsTheRunNormally) {
  const fs::path script = write("s.txt", "at 0 click \"\xff\"\nat 0.2 set-pref text player_name \"Ana\xc3\"\n");
  const RunResult r = run("--script " + script.string() + " --seconds 1");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.dump.is_object()) << "no dump";
  EXPECT_TRUE(r.has_line("no object at '\xEF\xBF\xBD'"));
  EXPECT_EQ(r.pref("player_name"), "Ana\xEF\xBF\xBD");
  const RunResult again = run("--frames 1");
  ASSERT_TRUE(again.dump.is_object());
  EXPECT_FALSE(again.pref("player_name").is_null()) << "the text was not committed";
}

// The rewarded advert answers three seconds after its button, by which time the fixture is gone.
TEST_F(BadInputRun, ARewardArrivingAfterItsSceneWasReplacedIsDropped) {
  const fs::path script = write("s.txt", "at 0.5 click Fixture_UI/Canvas/Rewarded\nat 1 load Main_Menu\nat 6 quit\n");
  const RunResult r = run("--scene Fixture_UI --script " + script.string());
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.dump.is_object());
  EXPECT_TRUE(r.has_line("ads: reward earned"));
  EXPECT_FALSE(r.has_line("fixture: reward given")) << "the callback ran on a component that was gone";
}

// Every sound a folder: the level still starts, silent, with one line per sound naming its file.
TEST_F(BadInputRun, SoundsThatCannotBeReadLeaveALevelSilentNotMissing) {
  const fs::path assets = dir / "assets";
  fs::create_directories(assets / "sounds");
  fs::copy(fs::path(KS_SOURCE_DIR) / "assets" / "levels", assets / "levels", fs::copy_options::recursive);
  for (const auto& e : fs::directory_iterator(fs::path(KS_SOURCE_DIR) / "assets" / "sounds"))
    fs::create_directories(assets / "sounds" / e.path().filename());
  const RunResult r = run("--level 0 --seconds 3", "KERBSIDE_ASSETS=" + assets.string());
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.dump.is_object());
  bool game_play = false;
  for (const auto& s : r.dump["scenes"]) game_play |= s["name"] == "Game_Play";
  EXPECT_TRUE(game_play) << "the level did not start";
  EXPECT_TRUE(r.has_line("is a folder, not a file; it will play as silence"));
}

}  // namespace
