// The remote handler and the advert switches: the start-up sequence and every status line, the
// refresh by value type, look-ups, the copy with its crossed positions, "No net", and the shipped
// table against the shipped template. The client reads template files the test writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/assets.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "game/services/FirebaseRemoteConfigHandler.h"
#include "game/services/adscalling.h"
#include "platform/ad_gateway.h"
#include "platform/online_services.h"
#include "platform/remote_config_client.h"

namespace ks {
namespace {

namespace fs = std::filesystem;
using H = FirebaseRemoteConfigHandler;

class HandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    device::reset();
    dir = fs::temp_directory_path() / ("ks_handler_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    e.load_scene_now(e.register_scene("Splash", [](Scene&) {}));
    AdConfig ads;
    ads.debug = true;  // the handler's status lines are written only then
    AdGateway::create(ads);
  }
  void TearDown() override {
    AdGateway::destroy();
    AdGateway::remote_defaults_added = false;
    RemoteConfigClient::destroy();
    set_missing_dependency({});
    H::RemoteConfigUpdated.clear();
    H::RemoteConfigureFailed.clear();
    device::reset();
    fs::remove_all(dir);
    log_set_stderr(true);
  }

  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  RemoteConfigClient& client(const std::string& source, int failures_before_throttle = 10) {
    RemoteConfigSettings s;
    s.source = source;
    s.failures_before_throttle = failures_before_throttle;
    return RemoteConfigClient::create(s);
  }
  /// A root object with a handler holding `table` (not started until a frame runs).
  H& handler(std::vector<H::remoteData> table) {
    GameObject& o = e.active_scene()->create("Remote_Config");
    H& h = o.add_component<H>();
    h.RemoteData = std::move(table);
    return h;
  }
  template <class F>
  void frames_until(F&& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      e.frame(1.0f / 60.0f);
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(done());
  }
  /// Frames until the client has nothing running (a fetch answered and its completion handled).
  void settle() {
    for (int i = 0; i < 20; ++i) {
      e.frame(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& l : log_lines())
      if (l.text.rfind("ads: ", 0) != 0) out.push_back(l.text);
    return out;
  }
  static int count(const std::string& part) {
    int n = 0;
    for (const auto& t : texts()) n += t.find(part) != std::string::npos;
    return n;
  }

  Engine e;
  fs::path dir;
};

const char* kTemplate = R"({"parameters": {
  "left_banner": {"type": "bool", "value": false}, "s": {"type": "string", "value": "hello"},
  "n": {"type": "number", "value": 2.5}, "whole": {"type": "number", "value": 3},
  "b": {"type": "bool", "value": true}, "text_true": {"type": "string", "value": "true"}}})";

TEST_F(HandlerTest, ShippedTableFollowsTheTemplateAndFeedsEachSwitchItsOwnKey) {
  const std::vector<H::remoteData> table = H::shipped_table();
  ASSERT_EQ(table.size(), 33u);
  std::ifstream f(assets_dir() / "remote_config" / "template.json");
  const nlohmann::json doc = nlohmann::json::parse(f);
  ASSERT_EQ(doc["parameters"].size(), table.size());
  for (const H::remoteData& d : table) {
    SCOPED_TRACE(d.key);
    ASSERT_TRUE(doc["parameters"].contains(d.key));
    const nlohmann::json& p = doc["parameters"][d.key];
    if (d.valueType == H::Type::Bool) {
      EXPECT_EQ(p["type"], "bool");
      EXPECT_EQ(d.value, p["value"].get<bool>() ? "True" : "False");
    } else {
      EXPECT_EQ(p["type"], "string");
      EXPECT_EQ(d.value, p["value"].get<std::string>());
    }
  }
  // Keys are the switches' own names, so each position must name the field it feeds: this is
  // where the crossed positions (23/24, 27/28) would go wrong.
  for (const adscalling::CopySource& c : adscalling::kCopyTable) {
    SCOPED_TRACE(c.name);
    const std::string source = c.position < 0 ? std::string(c.key) : table[size_t(c.position)].key;
    EXPECT_EQ(source, c.name);
  }
}

TEST_F(HandlerTest, StartUpWritesItsStatusLinesInOrderOnlyInDebugMode) {
  for (const bool debug : {true, false}) {
    SCOPED_TRACE(debug ? "debug" : "quiet");
    log_reset();
    log_set_stderr(false);
    AdConfig ads;
    ads.debug = debug;
    AdGateway::create(ads);
    client(write("t.json", kTemplate));
    H& h = handler({{"left_banner", "True", "", H::Type::Bool}});
    frames_until([&] { return h.initialized; });
    std::vector<std::string> expected = {"FirebaseRemoteConfigHandler Awake called",
                                         "FirebaseRemoteConfigHandler Start called",
                                         "Fetching data...",
                                         "Fetch completed successfully!",
                                         "Remote data loaded and ready (last fetch time ",
                                         "LoadManual_RemoteData Called",
                                         "Fetched value for key left_banner: False",
                                         "LoadManual_RemoteData Called",
                                         "Fetched value for key left_banner: False",
                                         "Resolved all Firebase dependencies RemoteConfig: available"};
    if (!debug) expected = {expected.back()};
    const std::vector<std::string> got = texts();
    ASSERT_EQ(got.size(), expected.size()) << ::testing::PrintToString(got);
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].rfind(expected[i], 0), 0u) << got[i];
    EXPECT_EQ(h.RemoteData[0].value, "False");
    e.destroy(h.object());
    e.frame(1.0f / 60.0f);
  }
}

TEST_F(HandlerTest, FailedFetchesKeepTheTableAndSayWhy) {
  struct Case {
    const char* name;
    std::string source;
    int throttle_after;
    int fetches;
    const char* line;  // the completion's last line, or empty for none
  };
  const Case cases[] = {
      {"invalid", write("bad.json", "{\"parameters\": 3}"), 10, 1, ""},
      {"error", (dir / "missing.json").string(), 10, 1, "Fetch failed for unknown reason"},
      {"throttled", (dir / "missing.json").string(), 1, 2, "Fetch throttled until "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client(c.source, c.throttle_after);
    H& h = handler({{"left_banner", "Scene", "", H::Type::Bool}});
    int failed = 0, updated = 0;
    H::RemoteConfigureFailed.subscribe([&] { ++failed; });
    H::RemoteConfigUpdated.subscribe([&] { ++updated; });
    frames_until([&] { return h.initialized; });
    for (int i = 1; i < c.fetches; ++i) {
      log_reset();
      log_set_stderr(false);
      h.FetchDataAsync();
      settle();
    }
    EXPECT_EQ(count("Fetch encountered an error."), 1);
    EXPECT_EQ(failed, c.fetches);
    EXPECT_EQ(updated, 0);
    EXPECT_EQ(h.RemoteData[0].value, "Scene") << "the table keeps its values";
    for (const char* other : {"Fetch failed for unknown reason", "Fetch throttled until "})
      EXPECT_EQ(count(other), std::string(c.line) == other ? 1 : 0) << other;
    H::RemoteConfigureFailed.clear();
    H::RemoteConfigUpdated.clear();
    e.destroy(h.object());
    e.frame(1.0f / 60.0f);
    log_reset();
    log_set_stderr(false);
  }
}

// Starts a second fetch in the frame the first is answered, before the first's completion runs.
class RefetchOnAnswer : public Component {
 public:
  void on_update() override {
    RemoteConfigClient* c = RemoteConfigClient::instance();
    if (!done && c && c->info().last_fetch_status == LastFetchStatus::Success) {
      c->fetch(0);
      done = true;
    }
  }
  bool done = false;
};

TEST_F(HandlerTest, ACompletionThatFindsAnotherFetchRunningSaysItIsPending) {
  client(write("t.json", kTemplate));
  H& h = handler({{"s", "", "", H::Type::String}});
  auto& other = e.active_scene()->create("Other").add_component<RefetchOnAnswer>();
  frames_until([&] { return h.initialized; });
  EXPECT_TRUE(other.done);
  EXPECT_EQ(count("Latest Fetch call still pending"), 1);
  EXPECT_EQ(h.RemoteData[0].value, "") << "nothing was activated";
}

TEST_F(HandlerTest, RefreshReadsEachTypeAndAMissingKeyAsEmptyFalseOrZero) {
  client(write("t.json", kTemplate));
  H& h = handler({{"s", "x", "", H::Type::String},
                  {"n", "x", "", H::Type::Number},
                  {"whole", "x", "", H::Type::Number},
                  {"b", "x", "", H::Type::Bool},
                  {"text_true", "x", "", H::Type::Bool},
                  {"s", "x", "", H::Type::Bool},
                  {"gone", "x", "", H::Type::String},
                  {"gone", "x", "", H::Type::Bool},
                  {"gone", "x", "", H::Type::Number},
                  {"b", "x", "", static_cast<H::Type>(7)}});
  frames_until([&] { return h.initialized; });
  const char* expected[] = {"hello", "2.5", "3", "True", "True", "False", "", "False", "0", ""};
  for (size_t i = 0; i < h.RemoteData.size(); ++i) EXPECT_EQ(h.RemoteData[i].value, expected[i]) << "entry " << i;
  EXPECT_EQ(count("Unknown value type."), 2) << "one per refresh; the refresh runs twice";
  for (const auto& l : log_lines())
    if (l.text == "Unknown value type.") {
      EXPECT_EQ(l.level, LogLevel::Error);
    }
}

TEST_F(HandlerTest, LookUpsByKeyTakeTheFirstAndByIndexStayInRange) {
  H& h = handler({{"a", "1", "", H::Type::String}, {"b", "2", "", H::Type::String}, {"a", "3", "", H::Type::String}});
  EXPECT_EQ(h.GetRemoteDataValueByString("a"), "1");
  EXPECT_EQ(h.GetRemoteDataValueByString("b"), "2");
  EXPECT_EQ(h.GetRemoteDataValueByString("A"), std::nullopt);
  EXPECT_EQ(h.GetRemoteDataValueByIndex(2), "3");
  EXPECT_EQ(h.GetRemoteDataValueByIndex(-1), std::nullopt);
  EXPECT_EQ(h.GetRemoteDataValueByIndex(3), std::nullopt);
}

TEST_F(HandlerTest, SwitchesCopyByPositionWithTheCrossingsAndLinksByKey) {
  std::vector<H::remoteData> table;
  for (int i = 0; i < 33; ++i) table.push_back({"k" + std::to_string(i), "v" + std::to_string(i), "", H::Type::String});
  table[3].key = "cross_promotion_app_link";  // the links are found wherever they stand
  table[3].value = "https://example.org/app";
  handler(table);
  adscalling& sw = e.active_scene()->create("Switches").add_component<adscalling>();
  EXPECT_EQ(adscalling::instance, &sw);
  for (const adscalling::CopySource& c : adscalling::kCopyTable) {
    SCOPED_TRACE(c.name);
    std::string expected = c.position < 0 ? "" : table[size_t(c.position)].value;  // a missing link: empty
    if (c.field == &adscalling::cross_promotion_app_link) expected = "https://example.org/app";
    EXPECT_EQ(sw.*c.field, expected);
  }
  EXPECT_EQ(sw.avatar_selection_interstital, "v24");
  EXPECT_EQ(sw.player_left_right_interstital, "v23");
  EXPECT_EQ(sw.cross_promotion, "v28");
  EXPECT_EQ(sw.exit_button_interstital, "v27");
}

TEST_F(HandlerTest, SwitchesKeepTheirValuesWithoutNetShortTableOrHandler) {
  // No network: "No net", every field as it started.
  device::set_internet_reachable(false);
  H& h = handler({{"left_banner", "False", "", H::Type::Bool}});
  adscalling& offline = e.active_scene()->create("Offline").add_component<adscalling>();
  EXPECT_EQ(count("No net"), 1);
  EXPECT_EQ(offline.left_banner, "True");
  EXPECT_EQ(offline.cross_promotion_app_link, "");
  device::set_internet_reachable(true);

  // A table of 2 entries feeds fields 0 and 1 only.
  h.RemoteData = {{"a", "False", "", H::Type::Bool}, {"b", "False", "", H::Type::Bool}};
  adscalling& shorter = e.active_scene()->create("Short").add_component<adscalling>();
  EXPECT_EQ(shorter.left_banner, "False");
  EXPECT_EQ(shorter.right_banner, "False");
  EXPECT_EQ(shorter.rectangular_banner, "True");
  EXPECT_EQ(shorter.flag_selection_interstital, "True");

  // No handler at all: nothing to copy.
  e.destroy(h.object());
  e.frame(1.0f / 60.0f);
  adscalling& alone = e.active_scene()->create("Alone").add_component<adscalling>();
  EXPECT_EQ(alone.left_banner, "True");
}

TEST_F(HandlerTest, SwitchesTakeTheSceneValuesWhenTheFetchIsNotDoneAndKeepThemAfter) {
  client(write("t.json", kTemplate));
  H& h = handler(H::shipped_table());
  GameObject& o = e.active_scene()->create("Switches");
  adscalling& sw = o.add_component<adscalling>();  // before the first frame: nothing fetched yet
  EXPECT_EQ(sw.left_banner, "True");
  frames_until([&] { return h.initialized; });
  EXPECT_EQ(h.RemoteData[0].value, "False") << "the activation refreshed the table";
  EXPECT_EQ(sw.left_banner, "True") << "but not the switches";
  sw.set_enabled(false);
  sw.set_enabled(true);
  EXPECT_EQ(sw.left_banner, "False") << "until they are enabled again";
  EXPECT_FALSE(adscalling::switch_on(&adscalling::left_banner));
}

TEST_F(HandlerTest, MissingDependenciesStopBeforeAnyFetch) {
  set_missing_dependency("libcurl with https");
  client(write("t.json", kTemplate));
  H& h = handler({{"left_banner", "Scene", "", H::Type::Bool}});
  int failed = 0;
  H::RemoteConfigureFailed.subscribe([&] { ++failed; });
  settle();
  EXPECT_FALSE(h.initialized);
  EXPECT_EQ(count("Could not resolve all Firebase dependencies RemoteConfig: missing: libcurl with https"), 1);
  EXPECT_EQ(count("Fetching data..."), 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(h.RemoteData[0].value, "Scene");
}

TEST_F(HandlerTest, AddOrUpdateKeyReturnsAKnownValueOrRegistersTheDefault) {
  RemoteConfigClient& c = client(write("t.json", kTemplate));
  H& h = handler({});
  frames_until([&] { return h.initialized; });
  log_reset();
  log_set_stderr(false);
  EXPECT_EQ(h.AddOrUpdateKey("s", "given", "default"), "hello");
  EXPECT_DOUBLE_EQ(h.AddOrUpdateKey_Number("n", 9, 8), 2.5);
  EXPECT_TRUE(h.AddOrUpdateKey_Bool("b", false, false));
  EXPECT_EQ(count("Already have this key: "), 3);

  EXPECT_EQ(h.AddOrUpdateKey("unit_banner", "given", "default"), "given");
  EXPECT_DOUBLE_EQ(h.AddOrUpdateKey_Number("unit_rate", 9, 8), 9);
  EXPECT_FALSE(h.AddOrUpdateKey_Bool("unit_on", false, true));
  EXPECT_EQ(c.get_string("unit_banner"), "default") << "the default is registered at once";
  EXPECT_DOUBLE_EQ(c.get_number("unit_rate"), 8);
  EXPECT_TRUE(c.get_bool("unit_on"));
  settle();
  for (const char* k : {"unit_banner", "unit_rate", "unit_on"})
    EXPECT_EQ(count(std::string("Key added to Remote Config: ") + k), 1) << k;
  EXPECT_EQ(h.AddOrUpdateKey("unit_banner", "given", "other"), "default") << "known now";
}

TEST_F(HandlerTest, AnAdvertLayerOnRemoteUnitsStartsTheHandlerWhenItsDefaultsAreIn) {
  AdConfig ads;
  ads.debug = true;
  ads.remote_units = true;
  AdGateway::create(ads);
  client(write("t.json", kTemplate));
  H& h = handler({});
  settle();
  EXPECT_EQ(count("Fetching data..."), 0) << "waits for the advert layer's defaults";
  h.dict["unit_interstitial"] = std::string("ca-test");
  AdGateway::remote_defaults_added = true;
  h.CheckInitilization();
  frames_until([&] { return h.initialized; });
  EXPECT_EQ(RemoteConfigClient::instance()->get_string("unit_interstitial"), "ca-test");
}

TEST_F(HandlerTest, AHolderBuiltInASceneWakesWithItsNeighboursAndSurvivesTheNextLoad) {
  const int splash = e.register_scene("Holder", [](Scene& s) {
    GameObject& o = s.create("Remote_Config");
    o.add_component<H>().RemoteData = H::shipped_table();
    o.add_component<adscalling>();
    s.create("After");
  });
  e.load_scene_now(splash);
  EXPECT_NE(e.find_object("After"), nullptr) << "the root after the holder woke too";
  e.frame(1.0f / 60.0f);
  e.load_scene(e.register_scene("Main_Menu", [](Scene&) {}));
  e.frame(1.0f / 60.0f);
  ASSERT_NE(H::Instance, nullptr);
  ASSERT_NE(adscalling::instance, nullptr);
  EXPECT_TRUE(H::Instance->object().active_in_hierarchy());
  EXPECT_EQ(&adscalling::instance->object(), &H::Instance->object());
}

TEST_F(HandlerTest, ASecondHandlerStaysUnregisteredAndTheFirstSurvivesSceneLoads) {
  H& first = handler({});
  H& second = handler({});
  EXPECT_EQ(H::Instance, &first);
  EXPECT_EQ(count("FirebaseRemoteConfigHandler Awake called"), 1);
  e.destroy(second.object());
  e.load_scene(e.register_scene("Main_Menu", [](Scene&) {}));
  e.frame(1.0f / 60.0f);
  e.frame(1.0f / 60.0f);
  EXPECT_EQ(H::Instance, &first);
  EXPECT_TRUE(first.object().active_in_hierarchy());
}

}  // namespace
}  // namespace ks
