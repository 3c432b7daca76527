// Whole headless runs of the fixture scenes under their scenario scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// Runs the executable in a child process and returns its parsed dump. The process id and scene
// name in the folder keep parallel test processes apart, and clearing it first gives the run empty
// saved data. Extra options go into the command line unquoted.
nlohmann::json run_fixture(const std::string& scene, const std::string& script, const std::string& extra = {}) {
  const fs::path dir = fs::temp_directory_path() / ("ks_fixture_" + std::to_string(::getpid()) + "_" + scene);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path out = dir / "dump.json";
  const std::string cmd = std::string(KS_BINARY_DIR) + "/kerbside --headless --data-dir " + (dir / "data").string() +
                          " --scene " + scene + " --script " + KS_TEST_DATA + "/app/scripts/" + script + " " + extra +
                          " --dump " + out.string() + " 2>/dev/null";
  // An EXPECT, since gtest's ASSERT cannot be used in a function that returns a value; it also
  // lets the folder be removed after a failed run.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream f(out);
  // With exceptions off, a missing or broken dump gives a discarded value instead of a throw, so
  // callers check is_object() before reading it.
  auto d = nlohmann::json::parse(f, nullptr, false);
  fs::remove_all(dir);
  return d;
}

// Keeps the log's order, so callers can compare whole sequences and not just single lines.
std::vector<std::string> info_lines(const nlohmann::json& d, const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& l : d["log"]) {
    const std::string t = l["text"];
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // "starts with" test.
    if (t.rfind(prefix, 0) == 0) out.push_back(t);
  }
  return out;
}

TEST(FixtureRuns, UiFixtureClicksPlaysSoundsRunsTheCutsceneAndAsksForEveryAdvert) {
  const auto d = run_fixture("Fixture_UI", "ui_fixture.txt");
  ASSERT_TRUE(d.is_object());
  EXPECT_EQ(info_lines(d, "fixture: "),
            (std::vector<std::string>{"fixture: sound: horn", "fixture: sound: coin", "fixture: sound: horn",
                                      "fixture: sound: music_menu", "fixture: cutscene signal",
                                      "fixture: cutscene stopped", "fixture: reward given"}))
      << "the coin click at 3.5 s lands on the interstitial, which takes the input";
  // The dump's own list of sounds must agree with the sounds that the scene logged above.
  std::vector<std::string> clips;
  for (auto& s : d["sounds"]) clips.push_back(s["clip"]);
  EXPECT_EQ(clips, (std::vector<std::string>{"horn", "coin", "horn", "music_menu"}));
  const auto ads = info_lines(d, "ads: Show");
  EXPECT_EQ(ads, (std::vector<std::string>{"ads: ShowBanner slot 0 (left)", "ads: ShowBanner slot 2 (rectangle)",
                                           "ads: ShowInterstitial", "ads: ShowInterstitialWithLoading",
                                           "ads: ShowRewarded", "ads: ShowAppOpen"}));
  for (auto& o : d["objects"]) {
    if (o["path"] == "Fixture_UI/World/Marker") {
      EXPECT_TRUE(o["shown"].get<bool>()) << "the activation track showed it";
    }
  }
}

TEST(FixtureRuns, WithoutAGatewayTheRewardedButtonSaysSo) {
  // The same script as the full run, so the advert option is what makes the difference.
  const auto d = run_fixture("Fixture_UI", "ui_fixture.txt", "--no-ads");
  ASSERT_TRUE(d.is_object());
  EXPECT_TRUE(info_lines(d, "ads: Show").empty());
  const auto lines = info_lines(d, "fixture: ");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "fixture: no advert gateway"), lines.end());
}

}  // namespace

namespace {

TEST(FixtureRuns, DriveFixtureCarCrossesEveryGateInOrderAndStops) {
  const auto d = run_fixture("Fixture_Drive", "drive_fixture.txt");
  ASSERT_TRUE(d.is_object());
  const auto gates = info_lines(d, "gate ");
  // An ASSERT, because the loop below derives the gate and direction from the index and needs the
  // full list.
  ASSERT_EQ(gates.size(), 12u) << "an enter and an exit for each of six gates";
  float last_speed = 0;
  for (size_t i = 0; i < gates.size(); ++i) {
    // Two lines belong to a gate: i = 0 and 1 give "Gate_1 enter" and "Gate_1 exit", i = 11 gives
    // "Gate_6 exit".
    const std::string expect = "gate Gate_" + std::to_string(i / 2 + 1) + (i % 2 ? " exit" : " enter");
    EXPECT_EQ(gates[i].rfind(expect, 0), 0u) << gates[i];
    // Skips the four characters of " at "; stof then reads the number and ignores any text after
    // it.
    const float kmh = std::stof(gates[i].substr(gates[i].find(" at ") + 4));
    // Strictly greater, starting from 0, so the car must already be moving at the first gate and
    // be faster at an exit than at its entry.
    EXPECT_GT(kmh, last_speed) << "still accelerating through the gates: " << gates[i];
    last_speed = kmh;
  }
  for (auto& o : d["objects"]) {
    if (o["path"] != "Fixture_Drive/World/Car") continue;
    {
      EXPECT_LT(o["speed_kmh"].get<double>(), 1.0) << "the handbrake stopped it";
      EXPECT_GT(o["position"][2].get<double>(), 150.0);
      EXPECT_NEAR(o["position"][0].get<double>(), 0.0, 1.0) << "straight down the road";
    }
  }
}

}  // namespace
