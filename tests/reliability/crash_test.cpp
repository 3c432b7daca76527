// The crash suite: the real game, headless, through a session that earns points, unlocks levels and
// now and then goes back to the menu to buy a car in the garage, killed with SIGKILL at random
// moments. After every kill the store opens, passes SQLite's integrity check, and holds every value
// committed before the kill: the unlocks, the cars bought (each purchase is saved at once), the points
// earned more than a second before it less what the purchases took. KS_CRASH_KILLS sets the number of
// kills (20 here; tools/soak runs more).
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/prefs_store.h"
#include "scenes/game_play/level_data.h"
#include "tests/reliability/child_process.h"

namespace fs = std::filesystem;

namespace ks::reliability {
namespace {

constexpr const char* kCompleted = "analytics: LEVEL COMPLETED FUNCTION CALLED";
constexpr const char* kBought = "Main_Menu: bought ";
constexpr int kLastNext = 8;  // "Next" from levels 0-8; level 9 is then replayed with "Restart"

std::string integrity(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string out = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    out = s && sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0))
                                             : sqlite3_errmsg(db);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

// Completes the level every two seconds of script time, walks levels 0-9 with "Next", then replays
// level 9; every third completion goes back to the menu instead, steps the garage to the next car,
// buys it (when the points allow) and starts the next level from the menu. A text is rewritten now
// and then so that writes of every type are in flight.
std::string session_script(int completions) {
  std::string s;
  double t = 0.5;
  for (int k = 0; k < completions; ++k) {
    s += fmt::format("at {:.2f} call //Game_Manager Complete_Fun\n", t);
    s += fmt::format("at {:.2f} set-pref text player_name \"round {}\"\n", t + 0.1, k);
    if (k % 3 == 2) {
      s += fmt::format("at {:.2f} load Main_Menu\n", t + 1.0);
      s += fmt::format("at {:.2f} call //Main_Menu Vehicle_Selection 1\n", t + 2.5);
      s += fmt::format("at {:.2f} call //Main_Menu BuyFun\n", t + 2.6);
      s += fmt::format("at {:.2f} call //Main_Menu LevelSelect {}\n", t + 3.0, std::min(k + 1, kLastNext + 1));
      t += 4.5;
    } else {
      s += fmt::format("at {:.2f} call //Game_Manager GP_Buttons_Fun \"{}\"\n", t + 1.0,
                       k < kLastNext + 1 ? "Next" : "Restart");
      t += 2.0;
    }
  }
  s += fmt::format("at {:.2f} quit\n", t);
  return s;
}

int level_of_completion(int k) { return std::min(k, kLastNext + 1); }

TEST(CrashSuite, KilledAtRandomTheStoreKeepsWhatWasCommittedAndEarned) {
  const long kills = env_count("KS_CRASH_KILLS", 20);
  const fs::path dir = fs::temp_directory_path() / fmt::format("ks_crash_{}", getpid());
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const fs::path script = dir / "session.txt";
  std::ofstream(script) << session_script(4000);
  const fs::path store_file = dir / "data" / "prefs.sqlite";
  const ClassicLevels levels = load_classic_levels(classic_levels_file());
  auto points_of = [&](int k) { return int64_t(levels.levels.at(size_t(level_of_completion(k))).Total_Points); };

  std::mt19937 rng(20261224);
  std::uniform_int_distribution<int> kill_ms(200, 2500);
  long survived = 0, values_checked = 0, completions_seen = 0, purchases_seen = 0;
  for (long round = 0; round < kills; ++round) {
    SCOPED_TRACE(fmt::format("kill {}", round));
    int64_t points0 = 0, mode1_0 = 0;
    {
      log_set_stderr(false);
      auto store = PrefsStore::open(store_file);
      points0 = store->get_int("Points");
      mode1_0 = store->get_int("Mode1");
    }
    Child child({std::string(KS_BINARY_DIR) + "/kerbside", "--headless", "--level", "0", "--weather", "day",
                 "--data-dir", (dir / "data").string(), "--script", script.string(), "--seed",
                 std::to_string(round + 1)});
    ASSERT_TRUE(child.started());
    const auto kill_at = Clock::now() + std::chrono::milliseconds(kill_ms(rng));
    const bool alive = child.read_until(kill_at);
    child.kill_now();
    const int status = child.wait();
    child.drain();
    ASSERT_TRUE(alive) << "the session ended before the kill";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    // Completions whose line arrived more than a second before the kill: their points are kept.
    int all = 0, early = 0;
    for (const Line& l : child.lines()) {
      if (l.text.find(kCompleted) == std::string::npos) continue;
      ++all;
      if (l.at + std::chrono::seconds(1) < kill_at) ++early;
    }
    completions_seen += all;
    // Purchases: the line comes before the car's flag and the points are saved, so a purchase whose
    // line arrived more than a second before the kill is in the store, and none is without its line.
    int64_t spent_seen = 0, spent_early = 0;
    std::map<std::string, int> bought_early;  // flag key -> purchases
    for (const Line& l : child.lines()) {
      const size_t at = l.text.find(kBought);
      if (at == std::string::npos) continue;
      char key[64] = {};
      int price = 0;
      ASSERT_EQ(std::sscanf(l.text.c_str() + at + std::strlen(kBought), "%63s for %d points", key, &price), 2)
          << l.text;
      ++purchases_seen;
      spent_seen += price;
      if (l.at + std::chrono::seconds(1) < kill_at) {
        spent_early += price;
        ++bought_early[key];
      }
    }
    int64_t earned_early = 0, earned_most = 0;
    for (int k = 0; k < early; ++k) earned_early += points_of(k);
    for (int k = 0; k <= all; ++k) earned_most += points_of(k);  // one more may be in flight

    ASSERT_EQ(integrity(store_file), "ok");
    auto store = PrefsStore::open(store_file);
    const int64_t points = store->get_int("Points");
    EXPECT_GE(points, points0 + earned_early - spent_seen)
        << all << " completions, " << early << " a second before the kill; " << spent_seen << " points spent";
    EXPECT_LE(points, points0 + earned_most - spent_early);
    for (const auto& [key, n] : bought_early) {
      EXPECT_EQ(store->get_int(key), 1) << key << " was bought " << n << " times more than a second before the kill";
      ++values_checked;
    }
    // The name is rewritten each round: whatever survived is one of them, never a torn value.
    const std::string name = store->get_string("player_name");
    EXPECT_TRUE(name.empty() || name.rfind("round ", 0) == 0) << name;
    // The unlock is saved at once, before the completion's line is written: completing levels
    // 0..n-1 from a fresh store leaves "Mode1" at n.
    EXPECT_GE(store->get_int("Mode1"), std::max<int64_t>(mode1_0, std::min(all, kLastNext + 2)));
    values_checked += 3;
    if (!::testing::Test::HasFailure()) ++survived;
  }
  std::printf(
      "crash suite: %ld kills survived of %ld, %ld values checked, %ld completions and %ld garage purchases seen\n",
      survived, kills, values_checked, completions_seen, purchases_seen);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ks::reliability
