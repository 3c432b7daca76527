// The remote-configuration client against a server the test runs on the loopback address: every
// kind of bad answer, throttling, the cache across a restart, the value readers, and a held answer
// that must not hold up a frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/utf8.h"
#include "platform/http_fetch.h"
#include "platform/remote_config_client.h"
#include "tests/platform/test_http_server.h"

namespace ks {
namespace {

namespace fs = std::filesystem;
using test::TestHttpServer;
using Kind = TestHttpServer::Kind;

const std::string kGood = R"({"parameters": {"left_banner": {"type": "bool", "value": false},
  "cross_promotion_app_link": {"type": "string", "value": "https://example.org/app"},
  "volume": {"type": "number", "value": 0.25}}})";
const std::string kOther = R"({"parameters": {"left_banner": {"type": "bool", "value": true}}})";

class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    dir = fs::temp_directory_path() / ("ks_rc_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    RemoteConfigClient::destroy();
    fs::remove_all(dir);
    log_set_stderr(true);
  }
  RemoteConfigSettings settings(const std::string& source) {
    RemoteConfigSettings s;
    s.source = source;
    s.cache_file = dir / "cache.json";
    s.connect_timeout_ms = 1000;
    s.total_timeout_ms = 1500;
    s.max_bytes = 4096;
    s.clock = [this] { return now; };
    return s;
  }
  /// Frames until the task is done (real time passes for the worker; at most about 5 s).
  void finish(const std::shared_ptr<RemoteTask>& t) {
    for (int i = 0; i < 500 && !t->is_done(); ++i) {
      e.frame(1.0f / 60.0f);
      if (!t->is_done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(t->is_done());
  }
  void fetch_and_activate(RemoteConfigClient& c) {
    auto f = c.fetch(0);
    finish(f);
    ASSERT_EQ(f->outcome, RemoteTask::Outcome::Completed) << f->error;
    auto a = c.activate();
    finish(a);
  }
  static int lines_with(const std::string& part) {
    int n = 0;
    for (const auto& l : log_lines()) n += l.text.find(part) != std::string::npos;
    return n;
  }

  Engine e;
  TestHttpServer server;
  fs::path dir;
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
};

TEST(RemoteTemplate, AcceptsTypedParametersAndNamesWhatIsWrong) {
  struct Case {
    const char* text;
    const char* why;  // empty: valid
  };
  const Case cases[] = {
      {R"({"parameters": {}})", ""},
      {R"({"version": 3, "parameters": {"a": {"type": "string", "value": "x"}}})", ""},
      {R"({"parameters": {"a": {"type": "bool", "value": true}, "b": {"type": "number", "value": -2}}})", ""},
      {"{\"parameters\": {", "not JSON"},
      {R"({"parameters": {"n": {"type": "number", "value": 1e999}}})", "not JSON (a number too large)"},
      {"[]", "not a JSON object"},
      {R"({"params": {}})", "unknown field 'params'"},
      {R"({"version": 1})", "no \"parameters\" object"},
      {R"({"parameters": {"a": true}})", "parameter 'a': expected"},
      {R"({"parameters": {"a": {"type": "bool", "value": "True"}}})", "parameter 'a': the value is not a bool"},
      {R"({"parameters": {"n": {"type": "number", "value": "3"}}})", "parameter 'n': the value is not a number"},
      {R"({"parameters": {"s": {"type": "string", "value": 3}}})", "parameter 's': the value is not a string"},
      {R"({"parameters": {"c": {"type": "colour", "value": 3}}})", "unknown type 'colour'"},
      {R"({"parameters": {"": {"type": "string", "value": ""}}})", "a key must have"},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto values = RemoteConfigClient::parse_template(c.text, why);
    if (*c.why == '\0') {
      EXPECT_TRUE(values.has_value()) << c.text << " -> " << why;
    } else {
      EXPECT_FALSE(values.has_value()) << c.text;
      EXPECT_NE(why.find(c.why), std::string::npos) << c.text << " -> " << why;
    }
  }
}

// A reason names a long key, type or unknown field by its start, so that it stays one short line;
// cut inside a character, the line would not be UTF-8 and the log would show a broken character.
TEST(RemoteTemplate, AReasonCutsALongKeyTypeOrFieldBetweenCharacters) {
  std::string key = "a";
  for (int i = 0; i < 30; ++i) key += "\xc3\xa9";  // é: two bytes each, so byte 40 falls inside one
  const std::string cases[] = {
      R"({"parameters": {")" + key + R"(": {"type": "colour", "value": 1}}})",
      R"({"parameters": {"k": {"type": ")" + key + R"(", "value": 1}}})",
      R"({")" + key + std::string(400, '[') + R"(": 1})",  // an unknown field, as long as the file allows
  };
  for (const std::string& text : cases) {
    std::string why;
    EXPECT_FALSE(RemoteConfigClient::parse_template(text, why).has_value());
    EXPECT_TRUE(is_valid_utf8(why)) << why;
    EXPECT_NE(why.find("..."), std::string::npos) << why;
    EXPECT_LT(why.size(), 120u) << why;
  }
}

TEST_F(RemoteConfigTest, EveryBadAnswerIsOneLineAndKeepsThePreviousValues) {
  server.route("/good", {200, kGood});
  struct Case {
    const char* path;
    TestHttpServer::Answer answer;
    FetchFailureReason reason;
    const char* says;
  };
  const Case cases[] = {
      {"/notjson", {200, "{\"parameters\": "}, FetchFailureReason::Invalid, "not a valid template: not JSON"},
      {"/wrongtype",
       {200, R"({"parameters": {"left_banner": {"type": "bool", "value": "yes"}}})"},
       FetchFailureReason::Invalid,
       "parameter 'left_banner': the value is not a bool"},
      {"/status", {500, "oops"}, FetchFailureReason::Error, "HTTP status 500"},
      {"/missing", {404, "gone"}, FetchFailureReason::Error, "HTTP status 404"},
      {"/truncated", {200, kOther, Kind::Truncated}, FetchFailureReason::Error, "bytes remaining to read"},
      {"/oversized",
       {200, std::string(5000, ' ') + kOther},
       FetchFailureReason::Error,
       "over the size limit of 4096 bytes"},
      {"/silent", {200, kOther, Kind::Silent}, FetchFailureReason::Error, "no complete answer within 1500 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    server.route(c.path, c.answer);
    RemoteConfigSettings s = settings(server.url("/good"));
    s.failures_before_throttle = 100;
    RemoteConfigClient& client = RemoteConfigClient::create(s);
    fetch_and_activate(client);
    ASSERT_FALSE(client.get_bool("left_banner"));

    // The same client, now pointed at the bad answer: a second client keeps the first's cache.
    s.source = server.url(c.path);
    RemoteConfigClient& bad = RemoteConfigClient::create(s);
    log_reset();
    log_set_stderr(false);
    auto f = bad.fetch(0);
    finish(f);
    EXPECT_TRUE(f->is_faulted());
    EXPECT_EQ(bad.info().last_fetch_status, LastFetchStatus::Failure);
    EXPECT_EQ(bad.info().last_fetch_failure_reason, c.reason);
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find(bad.source_name()), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find(c.says), std::string::npos) << lines[0].text;
    EXPECT_NE(lines[0].text.find("keeping the previous values"), std::string::npos);
    auto a = bad.activate();
    finish(a);
    EXPECT_FALSE(a->activated);
    EXPECT_FALSE(bad.get_bool("left_banner")) << "the cached values stay active";
    EXPECT_EQ(bad.get_string("cross_promotion_app_link"), "https://example.org/app");
  }
}

TEST_F(RemoteConfigTest, ConnectionRefusedAndNonWebSchemesFail) {
  // A port nobody listens on: take one from the kernel and close it again.
  int port = 0;
  {
    TestHttpServer gone;
    port = gone.port();
  }
  for (const std::string& src :
       {"http://127.0.0.1:" + std::to_string(port) + "/t.json", (dir / "none.json").string()}) {
    SCOPED_TRACE(src);
    RemoteConfigClient& c = RemoteConfigClient::create(settings(src));
    auto f = c.fetch(0);
    finish(f);
    EXPECT_TRUE(f->is_faulted());
    EXPECT_EQ(c.info().last_fetch_failure_reason, FetchFailureReason::Error);
  }
}

TEST_F(RemoteConfigTest, RepeatedFailuresThrottleAndThePauseDoubles) {
  server.route("/bad", {503, ""});
  RemoteConfigSettings s = settings(server.url("/bad"));
  s.failures_before_throttle = 2;
  s.throttle_seconds = 60;
  RemoteConfigClient& c = RemoteConfigClient::create(s);
  for (int i = 0; i < 2; ++i) finish(c.fetch(0));
  EXPECT_EQ(server.requests("/bad"), 2);
  const auto until = c.info().throttled_until;
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(until - now).count(), 60);
  EXPECT_EQ(lines_with("2 fetches in a row failed"), 1);

  auto t = c.fetch(0);
  finish(t);
  EXPECT_TRUE(t->is_faulted());
  EXPECT_EQ(c.info().last_fetch_failure_reason, FetchFailureReason::Throttled);
  EXPECT_EQ(server.requests("/bad"), 2) << "a throttled client does not ask";
  EXPECT_NE(t->error.find("throttled until " + format_date_time(until)), std::string::npos);

  now += std::chrono::seconds(61);
  for (int i = 0; i < 2; ++i) finish(c.fetch(0));
  EXPECT_EQ(server.requests("/bad"), 4);
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(c.info().throttled_until - now).count(), 120);

  // A good answer ends the run of failures and the doubling.
  now += std::chrono::seconds(121);
  server.route("/bad", {200, kGood});
  finish(c.fetch(0));
  EXPECT_EQ(c.info().last_fetch_status, LastFetchStatus::Success);
  EXPECT_EQ(c.failures_in_a_row(), 0);
}

TEST_F(RemoteConfigTest, TheLastActivatedTemplateIsActiveAtTheNextStart) {
  server.route("/t", {200, kGood});
  fetch_and_activate(RemoteConfigClient::create(settings(server.url("/t"))));
  RemoteConfigClient::destroy();  // joins the worker, so the cache is written

  // Offline at the next start: the cache answers before any fetch.
  RemoteConfigClient& next = RemoteConfigClient::create(settings("http://127.0.0.1:1/never"));
  EXPECT_FALSE(next.get_bool("left_banner"));
  EXPECT_DOUBLE_EQ(next.get_number("volume"), 0.25);
  EXPECT_EQ(next.get_string("cross_promotion_app_link"), "https://example.org/app");
  RemoteConfigClient::destroy();

  // A cache that was damaged is named and ignored.
  std::ofstream(dir / "cache.json") << "{\"parameters\": {\"left_banner\": ";
  RemoteConfigClient& fresh = RemoteConfigClient::create(settings(server.url("/t")));
  EXPECT_FALSE(fresh.has_key("left_banner"));
  EXPECT_EQ(lines_with("the cache " + (dir / "cache.json").string() + " is not used: not JSON"), 1);
}

TEST_F(RemoteConfigTest, ValuesReadAsTextNumberOrFlagFromTemplateThenDefaults) {
  server.route("/t", {200, R"({"parameters": {"t": {"type": "string", "value": "True"},
    "yes": {"type": "string", "value": "YES"}, "num_text": {"type": "string", "value": "2.5"},
    "junk": {"type": "string", "value": "2.5x"}, "n": {"type": "number", "value": 3},
    "f": {"type": "number", "value": 0.125}, "on": {"type": "bool", "value": true},
    "shadowed": {"type": "string", "value": "remote"}}})"});
  RemoteConfigClient& c = RemoteConfigClient::create(settings(server.url("/t")));
  RemoteDefaults defaults;
  defaults["shadowed"] = std::string("default");
  defaults["only_default"] = 7.0;
  finish(c.set_defaults(defaults));
  EXPECT_EQ(c.get_string("shadowed"), "default") << "nothing active yet: the defaults answer";
  fetch_and_activate(c);

  struct Case {
    const char* key;
    const char* text;
    double number;
    bool flag;
  };
  const Case cases[] = {
      {"t", "True", 0, true},
      {"yes", "YES", 0, true},
      {"num_text", "2.5", 2.5, false},
      {"junk", "2.5x", 0, false},
      {"n", "3", 3, true},
      {"f", "0.125", 0.125, true},
      {"on", "true", 1, true},
      {"shadowed", "remote", 0, false},
      {"only_default", "7", 7, true},
      {"unknown", "", 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(c.get_string(k.key), k.text);
    EXPECT_DOUBLE_EQ(c.get_number(k.key), k.number);
    EXPECT_EQ(c.get_bool(k.key), k.flag);
  }
  EXPECT_FALSE(c.has_key("unknown"));
  const auto keys = c.keys();
  EXPECT_EQ(keys.size(), 9u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST_F(RemoteConfigTest, AHeldAnswerNeverHoldsUpAFrame) {
  server.route("/held", {200, kGood, Kind::Held});
  RemoteConfigClient& c = RemoteConfigClient::create(settings(server.url("/held")));
  auto f = c.fetch(0);
  EXPECT_EQ(c.info().last_fetch_status, LastFetchStatus::Pending);
  // Were a frame to wait on the fetch, it would only return once the server let go (after 10 s),
  // and the task would be done by the end of these frames.
  for (int i = 0; i < 30; ++i) e.frame(1.0f / 60.0f);
  EXPECT_FALSE(f->is_done());
  server.release();
  finish(f);
  EXPECT_EQ(f->outcome, RemoteTask::Outcome::Completed);
}

TEST_F(RemoteConfigTest, ClosingTheClientCancelsWhatIsRunning) {
  server.route("/held", {200, kGood, Kind::Held});
  auto f = RemoteConfigClient::create(settings(server.url("/held"))).fetch(0);
  RemoteConfigClient::destroy();
  EXPECT_TRUE(f->is_cancelled());
  server.release();
  for (int i = 0; i < 5; ++i) e.frame(1.0f / 60.0f);  // a late answer finds no client and does nothing
  EXPECT_TRUE(f->is_cancelled());
}

TEST_F(RemoteConfigTest, WithoutASourceTheShippedTemplateIsRead) {
  RemoteConfigSettings s = settings("");
  s.max_bytes = 256 * 1024;
  RemoteConfigClient& c = RemoteConfigClient::create(s);
  EXPECT_EQ(c.source_name(), "the shipped template");
  fetch_and_activate(c);
  EXPECT_EQ(c.keys().size(), 33u);
  EXPECT_TRUE(c.get_bool("left_banner"));
  EXPECT_EQ(c.get_string("cross_promotion_app_link"), "");
}

TEST(HttpNames, TheLogNeverShowsALoginOrAQuery) {
  struct Case {
    const char* url;
    const char* shown;
  };
  const Case cases[] = {
      {"https://user:secret@example.org:8443/t.json?token=abc#x", "https://example.org:8443/t.json"},
      {"http://example.org", "http://example.org"},
      {"file:///tmp/t.json", "file:///tmp/t.json"},
      {"/tmp/t.json?x", "/tmp/t.json"},
  };
  for (const Case& c : cases) EXPECT_EQ(http::loggable(c.url), c.shown) << c.url;
}

}  // namespace
}  // namespace ks
