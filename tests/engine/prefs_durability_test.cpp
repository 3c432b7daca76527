// The saved store under the conditions a player's machine brings: writes the game never saves
// explicitly, a process killed afterwards, a store that can be read but not written.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "engine/log.h"
#include "engine/prefs_store.h"
#include "tests/test_dir.h"

namespace fs = std::filesystem;
using ks::PrefsStore;

namespace {

class PrefsDurability : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ks::testing::fresh_test_dir("ks_prefs_dur");
    file = dir / "prefs.sqlite";
    ks::log_reset();
    ks::log_set_stderr(false);
  }
  void TearDown() override {
    ks::log_set_stderr(true);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  void seed_store() {
    auto store = PrefsStore::open(file);
    store->set_int("Mode1", 5);
    store->set_int("Points", 12345);
    store->set_string("player_name", "Ana");
  }
  fs::path dir, file;
};

std::optional<std::string> committed_value(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<std::string> out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (s && sqlite3_step(s) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

bool logged(std::string_view part) {
  for (const auto& l : ks::log_lines())
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

// Points earned on a level that was already unlocked are never saved explicitly; they reach the
// file on their own soon after, so a kill afterwards keeps them.
TEST_F(PrefsDurability, UnsavedWritesAreCommittedSoonAfterAndSurviveAKill) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto store = PrefsStore::open(file);
    store->set_int("Points", 600);
    store->set_string("player_name", "Ana");
    store->delete_key("nothing");
    if (write(fds[1], "x", 1) != 1) _exit(3);
    for (;;) pause();
  }
  char c;
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  // Generous, for a loaded machine: the promise is about a second.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (committed_value(file, "Points") != "600" && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  close(fds[1]);
  auto store = PrefsStore::open(file);
  EXPECT_EQ(store->get_int("Points"), 600);
  EXPECT_EQ(store->get_string("player_name"), "Ana");
}

// A later explicit save and the background commit never reorder: the file ends with the last value.
TEST_F(PrefsDurability, BackgroundCommitsNeverOvertakeLaterWrites) {
  auto store = PrefsStore::open(file);
  for (int i = 1; i <= 2000; ++i) {
    store->set_int("counter", i);
    if (i % 7 == 0) store->save();
    if (i % 500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
  store->delete_all();
  store->set_int("after_wipe", 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  store->set_int("counter", 7);
  store->save();
  store.reset();
  store = PrefsStore::open(file);
  EXPECT_EQ(store->get_int("counter"), 7);
  EXPECT_EQ(store->get_int("after_wipe"), 1);
}

// A full disk: the store cannot grow its files. What is saved is loaded, play goes on in memory,
// the player is told once, and the file is left as it was.
TEST_F(PrefsDurability, AStoreThatCannotBeWrittenIsLoadedAndLeftAlone) {
  seed_store();
  ASSERT_FALSE(fs::exists(file.string() + "-wal"));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{0, 0};  // no file may grow past 0 bytes: every write that extends a file fails
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(10);
    ks::log_set_stderr(false);
    auto store = PrefsStore::open(file);
    int bad = 0;
    if (store->get_int("Mode1") != 5) bad |= 1;
    if (store->get_int("Points") != 12345) bad |= 2;
    if (store->get_string("player_name") != "Ana") bad |= 4;
    int notices = 0;
    for (const auto& l : ks::log_lines()) notices += l.text.find("will not be kept") != std::string::npos;
    if (notices != 1) bad |= 8;
    store->set_int("Points", 1);
    store->save();
    if (store->get_int("Points") != 1) bad |= 16;
    store.reset();
    _exit(bad);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 Mode1, 2 Points, 4 text lost; 8 not told once; 16 memory write lost";
  EXPECT_EQ(committed_value(file, "Points"), "12345");
  auto store = PrefsStore::open(file);
  EXPECT_EQ(store->get_int("Mode1"), 5);
  EXPECT_TRUE(fs::directory_iterator(dir) != fs::directory_iterator());
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".broken-"), std::string::npos) << "a readable store was moved aside";
}

TEST_F(PrefsDurability, AReadOnlyFolderAndFileAreLoadedAndLeftAlone) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  seed_store();
  fs::permissions(file, fs::perms::owner_read);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  {
    auto store = PrefsStore::open(file);
    EXPECT_EQ(store->get_int("Mode1"), 5);
    EXPECT_EQ(store->get_int("Points"), 12345);
    store->set_int("Points", 2);
    store->save();
  }
  EXPECT_TRUE(logged("will not be kept"));
  EXPECT_EQ(committed_value(file, "Points"), "12345");
}

}  // namespace
