// The push client against the Debian mosquitto broker on a loopback port: messages with and without
// a notification, bad messages, a broker that refuses the login, one that goes away and comes back,
// and a password that never reaches the log.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "platform/push_client.h"
#include "tests/platform/test_broker.h"

namespace ks {
namespace {

using test::TestBroker;
using namespace std::chrono_literals;

TEST(PushText, HostPortAndLogCleaning) {
  struct HP {
    const char* text;
    bool ok;
    const char* host;
    int port;
  };
  const HP hps[] = {{"127.0.0.1:1883", true, "127.0.0.1", 1883},
                    {"broker.lan:8883", true, "broker.lan", 8883},
                    {"[::1]:1884", true, "::1", 1884},
                    {"host", false, "", 0},
                    {":1883", false, "", 0},
                    {"host:0", false, "", 0},
                    {"host:65536", false, "", 0},
                    {"host:18x", false, "", 0},
                    {"bad host:1", false, "", 0}};
  for (const HP& c : hps) {
    const auto r = parse_host_port(c.text);
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    if (r) {
      EXPECT_EQ(*r, std::make_pair(std::string(c.host), c.port)) << c.text;
    }
  }
  EXPECT_EQ(clean_log_text("a\nb\r\x1b[31mc\x7f"
                           "d\xc2\x85"
                           "e \xc3\xa9"),
            "a b  [31mc d e \xc3\xa9");
}

TEST(PushText, MessagesAreReadStrictlyAndCleaned) {
  struct Case {
    std::string payload;
    const char* why;  // empty: delivered
  };
  const Case cases[] = {
      {R"({"sender": "shop", "data": {"k": "v", "n": 3}})", ""},
      {R"({"sender": "shop", "notification": {"title": "T", "body": "B"}})", ""},
      {R"({"sender": "shop", "notification": null})", ""},
      {std::string(5000, ' '), "5000 bytes, over the 4096-byte limit"},
      {"{\"sender\": ", "not JSON"},
      {R"({"sender": "s", "data": {"n": 1e999}})", "not JSON (a number too large)"},
      {"[1]", "not a JSON object"},
      {R"({"data": {}})", "no \"sender\" text"},
      {R"({"sender": 7})", "no \"sender\" text"},
      {R"({"sender": "s", "notification": "hi"})", "\"notification\" is not an object"},
      {R"({"sender": "s", "notification": {"title": 1}})", "notification title is not text"},
      {R"({"sender": "s", "data": [1]})", "\"data\" is not an object"},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto m = PushClient::parse_message(c.payload, 4096, why);
    EXPECT_EQ(m.has_value(), *c.why == '\0') << c.payload.substr(0, 60) << " -> " << why;
    if (!m) {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
  std::string why;
  const auto m =
      PushClient::parse_message(R"({"sender": "a\nFCM Token: x", "notification": {"title": "t\u001b", "body": "b"},
      "data": {"n": 3}})",
                                4096, why);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->sender, "a FCM Token: x") << "a pushed line cannot forge a second log line";
  EXPECT_EQ(m->notification->title, "t ");
  EXPECT_EQ(m->data.at("n"), "3");
}

class PushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TestBroker::installed()) GTEST_SKIP() << "the mosquitto broker is not installed (tools/setup)";
    log_reset();
    log_set_stderr(false);
  }
  void TearDown() override {
    PushClient::destroy();
    log_set_stderr(true);
  }
  PushClient& client(const TestBroker& b, std::string user = {}, std::string password = {}) {
    PushSettings s;
    s.port = b.port();
    s.username = std::move(user);
    s.password = std::move(password);
    PushClient& c = PushClient::create(s);
    c.add_token_handler([this](const std::string& t) {
      std::lock_guard lock(mutex);
      tokens.push_back(t);
    });
    c.add_message_handler([this](const PushMessage& m) {
      std::lock_guard lock(mutex);
      messages.push_back(m);
    });
    c.subscribe("/topics/all");
    return c;
  }
  template <class F>
  static bool eventually(F&& f, std::chrono::milliseconds limit = 8000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (f()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return f();
  }
  size_t received() {
    std::lock_guard lock(mutex);
    return messages.size();
  }
  /// Publishes probes until one arrives: the subscription is then in place at the broker.
  bool subscribed(const TestBroker& b) {
    const size_t before = received();
    return eventually([&] {
      b.publish("/topics/all", R"({"sender": "probe"})");
      return eventually([&] { return received() > before; }, 200ms);
    });
  }
  static bool logged(const std::string& part) {
    for (const auto& l : log_lines())
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }

  std::mutex mutex;
  std::vector<std::string> tokens;
  std::vector<PushMessage> messages;
};

TEST_F(PushTest, DataAndNotificationMessagesArriveAndBadOnesAreDropped) {
  TestBroker broker;
  ASSERT_TRUE(broker.start());
  PushClient& c = client(broker);
  ASSERT_TRUE(subscribed(broker));
  EXPECT_EQ(c.state(), PushClient::State::Connected);
  EXPECT_TRUE(logged("push: connected to " + broker.host_port()));
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].size(), 32u);
    messages.clear();
  }
  ASSERT_TRUE(broker.publish("/topics/all", std::string(5000, 'x')));
  ASSERT_TRUE(broker.publish("/topics/all", "{not json"));
  ASSERT_TRUE(broker.publish("/topics/all", R"({"sender": "garage", "data": {"offer": "jeep"}})"));
  ASSERT_TRUE(broker.publish("/topics/all",
                             R"({"sender": "school", "notification": {"title": "New level", "body": "Try it"}})"));
  ASSERT_TRUE(eventually([&] { return received() == 2; }));
  std::lock_guard lock(mutex);
  EXPECT_EQ(messages[0].sender, "garage");
  EXPECT_FALSE(messages[0].notification);
  EXPECT_EQ(messages[0].data.at("offer"), "jeep");
  EXPECT_EQ(messages[1].notification->title, "New level");
  EXPECT_EQ(messages[1].notification->body, "Try it");
  EXPECT_EQ(c.dropped(), 2u);
  EXPECT_TRUE(logged("push: a message on /topics/all was dropped: 5000 bytes, over the 4096-byte limit"));
  EXPECT_TRUE(logged("push: a message on /topics/all was dropped: not JSON"));
  // A late token handler is told at once; the token itself never reaches the log.
  std::string late;
  c.add_token_handler([&](const std::string& t) { late = t; });
  EXPECT_EQ(late, tokens[0]);
  for (const auto& l : log_lines()) EXPECT_EQ(l.text.find(tokens[0]), std::string::npos) << l.text;
}

TEST_F(PushTest, ARefusedLoginIsOneLineAndThePasswordIsNeverLogged) {
  TestBroker broker("kerbside", "s3cret-Pa55");
  ASSERT_TRUE(broker.start());
  {
    PushClient& c = client(broker, "kerbside", "wrong-Pa55word");
    ASSERT_TRUE(eventually([&] { return c.state() == PushClient::State::Refused; }));
    std::this_thread::sleep_for(1500ms);  // at least one more try, which must not log again
    int refusals = 0;
    for (const auto& l : log_lines()) refusals += l.text.find("refused the connection") != std::string::npos;
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(logged("with a login"));
  }
  PushClient& good = client(broker, "kerbside", "s3cret-Pa55");
  ASSERT_TRUE(subscribed(broker));
  EXPECT_EQ(good.state(), PushClient::State::Connected);
  for (const auto& l : log_lines()) {
    EXPECT_EQ(l.text.find("s3cret"), std::string::npos) << l.text;
    EXPECT_EQ(l.text.find("wrong-Pa55"), std::string::npos) << l.text;
  }
}

TEST_F(PushTest, ABrokerThatGoesAwayIsTriedAgainAndTheTopicResubscribed) {
  TestBroker broker;
  ASSERT_TRUE(broker.start());
  PushClient& c = client(broker);
  ASSERT_TRUE(subscribed(broker));
  broker.stop();
  ASSERT_TRUE(eventually([&] { return c.state() == PushClient::State::Unreachable; }));
  EXPECT_TRUE(logged("push: lost the connection to " + broker.host_port() + "; trying again"));
  ASSERT_TRUE(broker.start());
  ASSERT_TRUE(eventually([&] { return c.state() == PushClient::State::Connected; }, 15000ms));
  EXPECT_TRUE(subscribed(broker)) << "the topic is subscribed again after the reconnection";
  std::lock_guard lock(mutex);
  EXPECT_EQ(tokens.size(), 1u) << "the token arrives once per run, not once per connection";
}

TEST_F(PushTest, ABrokerThatIsNotThereYetIsWaitedFor) {
  TestBroker broker;
  PushClient& c = client(broker);
  ASSERT_TRUE(eventually([&] { return c.state() == PushClient::State::Unreachable; }));
  EXPECT_TRUE(logged("push: cannot reach the broker " + broker.host_port()));
  ASSERT_TRUE(broker.start());
  ASSERT_TRUE(eventually([&] { return c.state() == PushClient::State::Connected; }, 15000ms));
  EXPECT_TRUE(subscribed(broker));
}

}  // namespace
}  // namespace ks
