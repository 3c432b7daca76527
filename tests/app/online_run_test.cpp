// Whole runs of the game with its online services: offline on the shipped template, and with a
// remote template and a broker on the loopback address that the test starts itself.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/app/run_dir.h"
#include "tests/platform/test_broker.h"
#include "tests/platform/test_http_server.h"

namespace ks {
namespace {

namespace fs = std::filesystem;

class OnlineRun : public testing::RunDirTest {
 protected:
  struct Result {
    int status;
    std::string err;
    nlohmann::json dump;
  };
  Result run(const std::string& env, const std::string& args) {
    const fs::path out = dir / "dump.json", err = dir / "stderr.txt";
    const std::string cmd = env + " " + std::string(KS_BINARY_DIR) + "/kerbside --headless --data-dir " +
                            (dir / "data").string() + " " + args + " --dump " + out.string() + " 2>" + err.string();
    const int raw = std::system(cmd.c_str());
    Result r{WEXITSTATUS(raw), read(err), {}};
    if (std::ifstream f(out); f) r.dump = nlohmann::json::parse(f, nullptr, false);
    return r;
  }
  fs::path script(const std::string& text) {
    const fs::path p = dir / "script.txt";
    std::ofstream(p) << text;
    return p;
  }
  static std::string read(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  static int logged(const nlohmann::json& dump, const std::string& part) {
    int n = 0;
    for (const auto& l : dump["log"]) n += l["text"].get<std::string>().find(part) != std::string::npos;
    return n;
  }
  static nlohmann::json holder(const nlohmann::json& dump) {
    for (const auto& o : dump["objects"])
      if (o.contains("adscalling") && o["adscalling"]["registered"] == true) return o;
    return {};
  }
  static std::string full_template(bool rewarded) {
    // Every key of the shipped table, so nothing missing reads as off.
    std::ifstream f(std::string(KS_SOURCE_DIR) + "/assets/remote_config/template.json");
    nlohmann::json t = nlohmann::json::parse(f);
    t["parameters"]["gameplay_rewarded"]["value"] = rewarded;
    t["parameters"]["cross_promotion_app_link"]["value"] = "https://example.org/app";
    return t.dump();
  }
};

TEST_F(OnlineRun, WithoutFlagsALevelRunsOfflineOnTheShippedTemplateAndRewardsWork) {
  // Past the level button's interstitial and the one after the cutscene: a rewarded advert is
  // refused while another one shows.
  const Result r =
      run("", "--level 2 --script " + script("at 14 call //Game_Manager ShowReward_Control\nat 20 quit\n").string());
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json h = holder(r.dump);
  ASSERT_FALSE(h.is_null()) << "a level opened with --level has the switch holder";
  EXPECT_EQ(h["adscalling"]["gameplay_rewarded"], "True");
  EXPECT_EQ(h["FirebaseRemoteConfigHandler"]["initialized"], true);
  EXPECT_EQ(h["FirebaseRemoteConfigHandler"]["source"], "the shipped template");
  EXPECT_EQ(h["FirebaseRemoteConfigHandler"]["last_fetch_status"], "Success");
  EXPECT_EQ(logged(r.dump, "ads: ShowRewarded"), 1);
  EXPECT_EQ(logged(r.dump, "ads: reward earned"), 1);
  EXPECT_EQ(logged(r.dump, "push: no broker configured (--push-broker); push messaging is off"), 1);
  EXPECT_EQ(logged(r.dump, "Firebase ready"), 1);
  EXPECT_EQ(logged(r.dump, "permission android.permission.POST_NOTIFICATIONS"), 0) << "asked on a phone only";
  EXPECT_TRUE(fs::exists(dir / "data" / "remote_config_cache.json"));
}

TEST_F(OnlineRun, ARemoteTemplateAndABrokerFromTheCommandLineReachTheGame) {
  if (!test::TestBroker::installed()) GTEST_SKIP() << "the mosquitto broker is not installed (tools/setup)";
  test::TestHttpServer server;
  server.route("/remote.json", {200, full_template(false)});
  test::TestBroker broker("kerbside", "Br0ker-Secret");
  ASSERT_TRUE(broker.start());

  std::atomic<bool> done{false};
  std::thread publisher([&] {
    while (!done) {
      broker.publish("/topics/all",
                     R"({"sender": "school", "notification": {"title": "New level", "body": "Try it"}})");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  const Result r = run("KERBSIDE_PUSH_USER=kerbside KERBSIDE_PUSH_PASSWORD=Br0ker-Secret",
                       "--realtime --level 2 --remote-config " + server.url("/remote.json") + " --push-broker " +
                           broker.host_port() + " --script " +
                           script("at 2 call //Game_Manager ShowReward_Control\nat 3 quit\n").string());
  done = true;
  publisher.join();
  ASSERT_EQ(r.status, 0) << r.err;

  const nlohmann::json h = holder(r.dump);
  ASSERT_FALSE(h.is_null());
  EXPECT_EQ(h["adscalling"]["gameplay_rewarded"], "False") << "the switches follow the fetched template";
  EXPECT_EQ(h["adscalling"]["cross_promotion_app_link"], "https://example.org/app");
  EXPECT_EQ(logged(r.dump, "ads: ShowRewarded"), 0) << "the rewarded button is switched off";
  EXPECT_EQ(logged(r.dump, "push: connected to " + broker.host_port() + " with a login"), 0);
  EXPECT_EQ(logged(r.dump, "push: connected to " + broker.host_port()), 1);
  EXPECT_GE(logged(r.dump, "Message from: school"), 1);
  EXPECT_GE(logged(r.dump, "Title: New level"), 1);
  EXPECT_EQ(logged(r.dump, "FCM Token: received"), 1);
  EXPECT_EQ(server.requests("/remote.json"), 1);
  for (const std::string& text : {r.dump.dump(), r.err, read(dir / "data" / "kerbside.log")})
    EXPECT_EQ(text.find("Br0ker-Secret"), std::string::npos) << "the password is never written";
}

TEST_F(OnlineRun, BadServiceOptionsStopBeforeTheFirstFrame) {
  struct Case {
    const char* args;
    const char* says;
  };
  // Status 2 from the game's own checks; a value CLI11 refuses ends with its own non-zero status.
  const Case cases[] = {
      {"--remote-config ftp://example.org/t.json", "--remote-config: expected an http, https or file"},
      {"--push-broker example.org", "--push-broker: expected HOST:PORT"},
      {"--push-broker example.org:99999", "--push-broker: expected HOST:PORT"},
      {"--notifications maybe", "--notifications"}};
  for (const Case& c : cases) {
    const Result r = run("", std::string("--frames 1 ") + c.args);
    EXPECT_NE(r.status, 0) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << " -> " << r.err;
  }
}

}  // namespace
}  // namespace ks
