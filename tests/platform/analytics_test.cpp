// The analytics event logger: one JSON line per event in the data folder, and a log line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/analytics_log.h"
#include "tests/test_dir.h"

namespace ks {
namespace {

namespace fs = std::filesystem;

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    dir = ks::testing::fresh_test_dir("ks_analytics");
  }
  void TearDown() override {
    AnalyticsLog::set_data_dir({});
    fs::remove_all(dir);
    log_set_stderr(true);
  }
  std::vector<std::string> file_lines() const {
    std::ifstream in(dir / "analytics.jsonl");
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  static bool logged(const std::string& text) {
    for (auto& l : log_lines())
      if (l.text == text) return true;
    return false;
  }
  fs::path dir;
};

TEST_F(AnalyticsTest, EventsAreAppendedAsValidJsonLinesWithMillisecondTimes) {
  // An earlier run's events stay: the file is only ever appended to.
  { std::ofstream(dir / "analytics.jsonl") << "{\"t\": 1.000, \"event\": \"earlier run\"}\n"; }
  AnalyticsLog::set_data_dir(dir);
  EXPECT_EQ(AnalyticsLog::file_path(), dir / "analytics.jsonl");

  // The last two need care in JSON: a quote, a backslash and a raw newline must be escaped, and
  // the two-byte UTF-8 letter must survive.
  const std::vector<std::string> names = {"USER ENTERED IN GAMEPLAY", "USER CLICKED SKIP CUT SCENE BUTTON",
                                          "quote \" back\\slash\nnew line", "caf\xc3\xa9"};
  const double before = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  for (auto& n : names) AnalyticsLog::log_event(n);
  const double after = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();

  const auto lines = file_lines();
  // One more for the earlier run's line. An unescaped newline would raise the count too.
  ASSERT_EQ(lines.size(), names.size() + 1);
  EXPECT_EQ(lines[0], "{\"t\": 1.000, \"event\": \"earlier run\"}");
  // Fixes the spacing and exactly three decimals, which parsing alone would not notice.
  const std::regex shape(R"(\{"t": \d+\.\d{3}, "event": ".*"\})");
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& l = lines[i + 1];
    EXPECT_TRUE(std::regex_match(l, shape)) << l;
    const auto j = nlohmann::json::parse(l);  // throws (and fails) on invalid JSON
    EXPECT_EQ(j.at("event").get<std::string>(), names[i]);
    const double t = j.at("t").get<double>();
    // Times are written to the millisecond, so 10.0009 may appear as 10.000, slightly before
    // `before`; 2 ms covers that.
    EXPECT_GE(t, before - 0.002);
    EXPECT_LE(t, after + 0.002);
    // The log line carries the name as given, without JSON escapes.
    EXPECT_TRUE(logged("analytics: " + names[i])) << names[i];
  }
}

TEST_F(AnalyticsTest, WithoutADataFolderEventsAreOnlyLogged) {
  AnalyticsLog::set_data_dir({});
  EXPECT_TRUE(AnalyticsLog::file_path().empty());
  AnalyticsLog::log_event("USER ENTERED IN MAIN MENU");
  EXPECT_TRUE(logged("analytics: USER ENTERED IN MAIN MENU"));
  EXPECT_FALSE(fs::exists(dir / "analytics.jsonl"));

  // A folder that cannot be written: logged, the game goes on.
  AnalyticsLog::set_data_dir(dir / "missing" / "deeper");
  AnalyticsLog::log_event("USER CLICKED PLAY BUTTON");
  AnalyticsLog::log_event("USER CLICKED EXIT YES BUTTON");
  EXPECT_TRUE(logged("analytics: USER CLICKED EXIT YES BUTTON"));
  int warnings = 0;
  // Adds 1 for each warning since SetUp, so the event logged without a folder must not have warned
  // either.
  for (auto& l : log_lines()) warnings += l.level == LogLevel::Warning;
  EXPECT_EQ(warnings, 1) << "the failure is reported once, not per event";
}

}  // namespace
}  // namespace ks
