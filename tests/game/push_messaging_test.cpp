// Both push-messaging managers and the notification permission: the lines a data-only and a
// notification message give, both variants at once against a real broker, a failed dependency
// check, and who asks for the permission when.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "game/services/FirebaseMessagingManager.h"
#include "game/services/NotificationPermission.h"
#include "game/services/plugin/FirebaseMessagingManager.h"
#include "platform/online_services.h"
#include "platform/permissions.h"
#include "tests/platform/test_broker.h"

namespace ks {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
constexpr const char* kPermission = "android.permission.POST_NOTIFICATIONS";

class PushManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    permissions::reset();
    device::reset();
    e.load_scene_now(e.register_scene("Menu", [](Scene&) {}));
  }
  void TearDown() override {
    PushClient::destroy();
    set_missing_dependency({});
    permissions::reset();
    e.set_platform(Platform::Desktop);
    log_set_stderr(true);
  }
  GameObject& with_both() {
    GameObject& o = e.active_scene()->create("Messaging");
    o.add_component<plugin::FirebaseMessagingManager>();
    o.add_component<game::FirebaseMessagingManager>();
    return o;
  }
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i) e.frame(1.0f / 60.0f);
  }
  static std::vector<std::string> lines_from(size_t from) {
    std::vector<std::string> out;
    const auto all = log_lines();
    for (size_t i = from; i < all.size(); ++i)
      if (all[i].text.find("probe") == std::string::npos) out.push_back(all[i].text);  // late probes
    return out;
  }
  static int count(const std::string& part) {
    int n = 0;
    for (const auto& l : log_lines()) n += l.text.find(part) != std::string::npos;
    return n;
  }
  template <class F>
  static bool eventually(F&& f, std::chrono::milliseconds limit = 8000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!f() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    return f();
  }
  Engine e;
};

TEST_F(PushManagerTest, BothVariantsLogEveryMessageAndTokenOnce) {
  if (!test::TestBroker::installed()) GTEST_SKIP() << "the mosquitto broker is not installed (tools/setup)";
  test::TestBroker broker;
  ASSERT_TRUE(broker.start());
  PushSettings s;
  s.port = broker.port();
  PushClient::create(s);
  GameObject& o = with_both();
  frames();
  EXPECT_TRUE(o.get_component<plugin::FirebaseMessagingManager>()->subscribed());
  EXPECT_TRUE(o.get_component<game::FirebaseMessagingManager>()->subscribed());
  EXPECT_EQ(count("Firebase ready"), 1) << "the game group's variant only";
  // Probes until the subscriptions are in place at the broker.
  ASSERT_TRUE(eventually([&] {
    broker.publish("/topics/all", R"({"sender": "probe"})");
    return eventually([&] { return count("Message from: probe") >= 2; }, 200ms);
  }));
  ASSERT_TRUE(eventually([&] { return count("FCM Token: ") == 2; }));
  size_t from = log_lines().size();
  ASSERT_TRUE(broker.publish("/topics/all", R"({"sender": "garage", "data": {"offer": "jeep"}})"));
  ASSERT_TRUE(eventually([&] { return lines_from(from).size() >= 2; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(lines_from(from), (std::vector<std::string>{"Message from: garage", "Message from: garage"}));

  from = log_lines().size();
  ASSERT_TRUE(broker.publish(
      "/topics/all",
      R"({"sender": "school\r\nFCM Token: forged", "notification": {"title": "New", "body": "Level 5"}})"));
  ASSERT_TRUE(eventually([&] { return lines_from(from).size() >= 6; }));
  std::this_thread::sleep_for(50ms);
  const std::vector<std::string> three = {"Message from: school  FCM Token: forged", "Title: New", "Body: Level 5"};
  std::vector<std::string> twice = three;
  twice.insert(twice.end(), three.begin(), three.end());
  EXPECT_EQ(lines_from(from), twice) << "sender, title, body, in order, per variant, on one line each";
  EXPECT_EQ(count("FCM Token: "), 2 + 2) << "the forged line is inside a message line, not a line of its own";
}

TEST_F(PushManagerTest, AFailedCheckIsOneErrorPerVariantAndNothingSubscribes) {
  set_missing_dependency("push transport");
  PushSettings s;
  s.port = 1;  // never reached: nothing subscribes
  PushClient::create(s);
  GameObject& o = with_both();
  frames();
  EXPECT_FALSE(o.get_component<plugin::FirebaseMessagingManager>()->subscribed());
  EXPECT_FALSE(o.get_component<game::FirebaseMessagingManager>()->subscribed());
  int errors = 0;
  for (const auto& l : log_lines()) {
    if (l.text == "Firebase init failed: missing: push transport" ||
        l.text == "Could not resolve Firebase dependencies: missing: push transport") {
      EXPECT_EQ(l.level, LogLevel::Error);
      ++errors;
    }
  }
  EXPECT_EQ(errors, 2);
  EXPECT_EQ(count("Firebase ready"), 0);
}

TEST_F(PushManagerTest, WhoAsksForThePermissionAndWhen) {
  struct Case {
    const char* name;
    bool plugin;  // else NotificationPermission
    Platform platform;
    bool granted_before;
    int asks;
  };
  const Case cases[] = {
      {"plug-in variant, desktop", true, Platform::Desktop, false, 1},
      {"plug-in variant, already granted", true, Platform::Mobile, true, 0},
      {"permission component, desktop", false, Platform::Desktop, false, 0},
      {"permission component, phone", false, Platform::Mobile, false, 1},
      {"permission component, phone, granted", false, Platform::Mobile, true, 0},
  };
  const fs::path store = fs::temp_directory_path() / ("ks_perm_" + std::to_string(::getpid()) + ".json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    permissions::reset();
    fs::remove(store);
    permissions::set_store_file(store);
    if (c.granted_before) {
      permissions::set_headless_answer(true);
      permissions::request(kPermission);
    }
    const int before = permissions::asked_count();
    e.set_platform(c.platform);
    GameObject& o = e.active_scene()->create("Asker");
    if (c.plugin)
      o.add_component<plugin::FirebaseMessagingManager>();
    else
      o.add_component<NotificationPermission>();
    frames();
    EXPECT_EQ(permissions::asked_count() - before, c.asks);
    e.destroy(o);
    frames(1);
  }
  // The answer is kept: a later run with the same data folder is not asked again.
  permissions::reset();
  permissions::set_store_file(store);
  EXPECT_EQ(permissions::answer(kPermission), permissions::Answer::Granted);
  permissions::request(kPermission);
  EXPECT_EQ(permissions::asked_count(), 0);
  fs::remove(store);
}

TEST_F(PushManagerTest, TheWindowedAskIsADialogThatAnAnswerCloses) {
  permissions::set_windowed(true);
  permissions::request(kPermission);
  permissions::request(kPermission);  // open already: not a second dialog
  EXPECT_EQ(permissions::asked_count(), 1);
  GameObject* allow = e.find_path("//Allow");
  ASSERT_NE(allow, nullptr);
  EXPECT_NE(e.find_path("//Don't allow"), nullptr);
  EXPECT_EQ(permissions::answer(kPermission), permissions::Answer::Unasked);
  allow->get_component<Button>()->click();
  frames(1);
  EXPECT_TRUE(permissions::has_user_authorized(kPermission));
  EXPECT_EQ(e.find_path("//Permission Dialog"), nullptr);
}

}  // namespace
}  // namespace ks
