#include "engine/prefs_store.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/data_dir.h"
#include "engine/log.h"
#include "tests/test_dir.h"

namespace fs = std::filesystem;
using ks::PrefsStore;

namespace {

// A fresh folder per test, removed afterwards.
class PrefsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ks::testing::fresh_test_dir("ks_prefs");
    file = dir / "prefs.sqlite";
    ks::log_reset();
    ks::log_set_stderr(false);
  }
  void TearDown() override {
    ks::log_set_stderr(true);
    fs::remove_all(dir);
  }

  // Looks in the test folder itself, not below it, and matches the marker anywhere in the name.
  // Directory order is unspecified, so callers use the count, or the first entry once they know
  // there is just one.
  std::vector<fs::path> broken_files() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename().string().find(".broken-") != std::string::npos) out.push_back(e.path());
    }
    return out;
  }

  fs::path dir;
  // SetUp() creates the folder but not this file, so a test starts with no store unless it makes
  // one.
  fs::path file;
};

// What another program reading the file right now would find under `key` (committed data only).
std::optional<std::string> committed_value(const fs::path& file, const std::string& key) {
  sqlite3* db = nullptr;
  std::optional<std::string> out;
  // Read-only mode makes a missing file an error instead of creating it. An unopenable file, a
  // missing table and a missing key all come back as nullopt, because stepping a null statement
  // returns an error code and not a row.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    // The text belongs to the statement, so it is copied before the finalize. SQLite converts
    // numbers here too, which is why callers compare with "10" and not 10.
    if (sqlite3_step(s) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  // Needed after a failed open as well, since SQLite usually hands out a handle even then; closing
  // null does nothing.
  sqlite3_close(db);
  return out;
}

std::string integrity(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string out = "cannot open";
  // Without the create flag a missing file stays "cannot open"; a newly created empty database
  // would pass as "ok". Write access lets SQLite recover a log left behind by a killed process.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    // The first row is enough: a sound database gives the single row "ok", otherwise it holds the
    // first problem found.
    out = sqlite3_step(s) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(s, 0)) : sqlite3_errmsg(db);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return out;
}

// Returns void because the ASSERT macros leave the function with a bare return. A failure marks
// the test as failed but does not stop the caller. The text may hold several statements, and the
// file is created if missing.
void run_sql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Binary mode keeps the bytes exact for comparisons. A file that cannot be opened reads as an
// empty string.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const fs::path& p, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the caller opens the file again.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// ---------------------------------------------------------------------------------------------
// Values in one run

TEST_F(PrefsStoreTest, AbsentKeysGiveTheCallersValue) {
  auto store = PrefsStore::open(file);
  EXPECT_EQ(store->get_int("Mode1"), 0);
  EXPECT_EQ(store->get_int("Mode1", -7), -7);
  EXPECT_EQ(store->get_float("music"), 0.0f);
  EXPECT_EQ(store->get_float("SFXVol", 1.0f), 1.0f);
  EXPECT_EQ(store->get_string("player_name"), "");
  EXPECT_EQ(store->get_string("player_name", "nobody"), "nobody");
  // Checked after the reads, so it also shows that asking for a key with a fallback does not
  // create it.
  EXPECT_FALSE(store->has_key("Mode1"));
}

TEST_F(PrefsStoreTest, SetsAreVisibleAtOnceWithoutSave) {
  auto store = PrefsStore::open(file);
  store->set_int("Points", 1500);
  store->set_float("Vol", 0.25f);
  // The explicit length keeps all three bytes; built from a plain C string, the value would end at
  // "A".
  store->set_string("player_name", std::string("A\0B", 3));
  EXPECT_EQ(store->get_int("Points"), 1500);
  EXPECT_EQ(store->get_float("Vol", 1.0f), 0.25f);
  EXPECT_EQ(store->get_string("player_name"), std::string("A\0B", 3));
  store->set_int("Points", -3);
  EXPECT_EQ(store->get_int("Points"), -3);
}

// A key holds one type at a time; the other getters then see it as absent.
TEST_F(PrefsStoreTest, SettingAnotherTypeReplacesTheValue) {
  auto store = PrefsStore::open(file);
  store->set_int("k", 5);
  store->set_string("k", "five");
  // The fallback differs from any value stored under the key, so a result of -1 can only mean
  // "absent as an int".
  EXPECT_EQ(store->get_int("k", -1), -1);
  EXPECT_EQ(store->get_string("k"), "five");
  store->set_float("k", 5.5f);
  EXPECT_EQ(store->get_string("k", "none"), "none");
  EXPECT_EQ(store->get_int("k", -1), -1);
  EXPECT_EQ(store->get_float("k"), 5.5f);
  EXPECT_TRUE(store->has_key("k"));
  // The type has to be kept in the file too, not just in memory, so the same three reads are
  // repeated on a reopened store.
  store->save();
  store.reset();

  store = PrefsStore::open(file);
  EXPECT_EQ(store->get_float("k"), 5.5f);
  EXPECT_EQ(store->get_int("k", -1), -1);
  EXPECT_EQ(store->get_string("k", "none"), "none");
}

TEST_F(PrefsStoreTest, DeleteKeyAndDeleteAll) {
  auto store = PrefsStore::open(file);
  store->set_int("a", 1);
  store->set_int("b", 2);
  store->set_int("c", 3);
  store->save();
  // This key is already committed, so the delete has to reach the file; dropping a pending write
  // would not be enough. Deleting an unknown key must do no harm.
  store->delete_key("a");
  store->delete_key("never-there");
  EXPECT_FALSE(store->has_key("a"));
  // Deleted then written again before the save: the new value wins.
  store->delete_key("b");
  store->set_string("b", "again");
  store->close();

  store = PrefsStore::open(file);
  EXPECT_FALSE(store->has_key("a"));
  EXPECT_EQ(store->get_string("b"), "again");
  EXPECT_EQ(store->get_int("c"), 3);

  // The wipe and the later set are both pending when the destructor commits. They have to take
  // effect in call order, or "d" would be wiped along with the rest.
  store->delete_all();
  EXPECT_FALSE(store->has_key("c"));
  store->set_int("d", 4);
  store.reset();

  store = PrefsStore::open(file);
  std::vector<std::string> keys;
  // Listing the keys catches any leftover, which asking for known names would miss.
  store->for_each([&](const std::string& k, PrefsStore::Type, const std::string&) { keys.push_back(k); });
  EXPECT_EQ(keys, std::vector<std::string>{"d"});
}

TEST_F(PrefsStoreTest, ForEachIsSortedAndTyped) {
  auto store = PrefsStore::open(file);
  store->set_string("player_age", "12");
  store->set_float("Background_Pref", 0.3f);
  store->set_int("Mode1", -2);
  std::vector<std::string> seen;
  store->for_each([&](const std::string& k, PrefsStore::Type t, const std::string& v) {
    const char* type = t == PrefsStore::Type::Int ? "int" : t == PrefsStore::Type::Float ? "float" : "string";
    seen.push_back(k + " " + type + " " + v);
  });
  // The keys were set in another order, so the sorting is the store's own. The float comes back as
  // "0.3", not as the longer 0.300000012 its binary value would suggest.
  EXPECT_EQ(seen, (std::vector<std::string>{"Background_Pref float 0.3", "Mode1 int -2", "player_age string 12"}));
}

// ---------------------------------------------------------------------------------------------
// Persistence

TEST_F(PrefsStoreTest, ValuesSurviveReopenExactly) {
  // The smallest positive float is lost if the value is rounded to a fixed number of decimals or
  // flushed to zero on the way.
  const float tiny = std::numeric_limits<float>::denorm_min();
  {
    auto store = PrefsStore::open(file);
    store->set_int("min", std::numeric_limits<int32_t>::min());
    store->set_int("max", std::numeric_limits<int32_t>::max());
    store->set_float("third", 1.0f / 3.0f);
    store->set_float("tiny", tiny);
    store->set_float("inf", -std::numeric_limits<float>::infinity());
    // SQLite turns a NaN bound as a double into NULL, so this value would not survive being stored
    // that way.
    store->set_float("nan", std::numeric_limits<float>::quiet_NaN());
    // Quotes and SQL text would break a statement built by pasting the value in; here they must
    // come back as plain data.
    store->set_string("quote", "it's \"fine\"; DROP TABLE prefs; --");
    store->set_string("empty", "");
    store->set_string("", "empty key");
    store->save();
  }
  auto store = PrefsStore::open(file);
  EXPECT_EQ(store->get_int("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(store->get_int("max"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(store->get_float("third"), 1.0f / 3.0f);
  EXPECT_EQ(store->get_float("tiny"), tiny);
  EXPECT_EQ(store->get_float("inf"), -std::numeric_limits<float>::infinity());
  // NaN compares unequal to itself, so an equality check could not pass.
  EXPECT_TRUE(std::isnan(store->get_float("nan")));
  EXPECT_EQ(store->get_string("quote"), "it's \"fine\"; DROP TABLE prefs; --");
  // An empty string and an absent key both read as "", so has_key() is what tells them apart.
  EXPECT_TRUE(store->has_key("empty"));
  EXPECT_EQ(store->get_string("", "x"), "empty key");
}

// Sets stay pending until save() (so one save commits a group of writes together); close() and the
// destructor commit whatever is pending.
TEST_F(PrefsStoreTest, PendingUntilSaveCommittedByCloseAndDestructor) {
  auto store = PrefsStore::open(file);
  store->set_int("Points", 10);
  EXPECT_EQ(committed_value(file, "Points"), std::nullopt);
  store->save();
  EXPECT_EQ(committed_value(file, "Points"), "10");
  store->set_int("Points", 20);
  // The second connection still sees the old number, while the handle's own getters would already
  // give 20.
  EXPECT_EQ(committed_value(file, "Points"), "10");
  store->close();
  // Checked before committed_value() runs, because that opens a connection of its own and could
  // bring the side files back.
  EXPECT_FALSE(fs::exists(file.string() + "-wal")) << "close() folds the log into the file";
  EXPECT_EQ(committed_value(file, "Points"), "20");

  store = PrefsStore::open(file);
  EXPECT_EQ(store->get_int("Points"), 20);
  store->set_int("Points", 30);
  // Same commit as above, but through the destructor with no close() call.
  store.reset();
  EXPECT_EQ(committed_value(file, "Points"), "30");
}

// The main connection never checkpoints; the background one must, or the log grows until exit.
// Waits for the file itself to receive the pages, with a generous deadline for a loaded machine.
TEST_F(PrefsStoreTest, BackgroundCheckpointFoldsTheLogIntoTheFile) {
  auto store = PrefsStore::open(file);
  // The values alone come to 400 x 4000 = 1,600,000 bytes, so the main file cannot reach that size
  // until their pages have been copied out of the log.
  const std::string text(4000, 't');
  for (int i = 0; i < 400; ++i) {
    store->set_string(fmt::format("k{}", i), text);
    store->save();
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The store stays open during the wait, so the copying done at close cannot satisfy the check.
  // The steady clock keeps the deadline right if the system time changes.
  while (fs::file_size(file) < 400u * 4000u && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(fs::file_size(file), 400u * 4000u) << "nothing was checkpointed while the store was open";
}

TEST_F(PrefsStoreTest, OpenCreatesMissingFolders) {
  const fs::path deep = dir / "a" / "b" / "prefs.sqlite";
  auto store = PrefsStore::open(deep);
  EXPECT_EQ(store->path(), deep);
  store->set_int("x", 1);
  store->close();
  EXPECT_EQ(committed_value(deep, "x"), "1");
}

// ---------------------------------------------------------------------------------------------
// Files that are not a valid store

struct BrokenCase {
  // Used as the test name's suffix, so it must be unique and a valid test name, without spaces or
  // dashes.
  const char* name;
  // Writes the bad file at the path; returns false when the file should be accepted as is.
  bool (*make)(const fs::path& file);
};

bool make_random_bytes(const fs::path& file) {
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::string bytes(10000, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  write_all(file, bytes);
  return true;
}

bool make_text_file(const fs::path& file) {
  // At 19 bytes this is even shorter than SQLite's 100-byte file header.
  write_all(file, "Mode1=3\nPoints=100\n");
  return true;
}

bool make_other_schema(const fs::path& file) {
  // A sound database, but with no prefs table; it must be moved aside rather than gain one.
  run_sql(file, "CREATE TABLE scores(name TEXT, score INTEGER); INSERT INTO scores VALUES('x', 1);");
  return true;
}

bool make_prefs_with_wrong_columns(const fs::path& file) {
  // The table name matches, but the columns are k and v where the store's shape has key, type and
  // value.
  run_sql(file, "PRAGMA application_id = 1263751238; CREATE TABLE prefs(k TEXT, v);");
  return true;
}

bool make_foreign_prefs_table(const fs::path& file) {
  // Same table shape, but some other program's file.
  run_sql(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;");
  return true;
}

bool make_truncated_store(const fs::path& file) {
  {
    // The inner scope destroys the store, which commits the pending writes and leaves a complete
    // file to read back.
    auto store = PrefsStore::open(file);
    for (int i = 0; i < 2000; ++i) store->set_string(fmt::format("key{}", i), std::string(200, 'x'));
  }
  const std::string bytes = read_all(file);
  // The values take at least 400,000 bytes, so the cut removes real pages while the header at the
  // start stays intact.
  write_all(file, bytes.substr(0, bytes.size() / 2));
  return true;
}

bool make_damaged_pages(const fs::path& file) {
  {
    auto store = PrefsStore::open(file);
    for (int i = 0; i < 2000; ++i) store->set_string(fmt::format("key{}", i), std::string(200, 'x'));
  }
  std::string bytes = read_all(file);
  // Overwrites bytes 12288 to 24575, which are pages 4 to 6 at 4096 bytes a page. The first pages
  // stay whole, so the damage does not show in the header. The pattern is the low byte of i * 31:
  // 0 at 12288, then 31, 62 and so on.
  for (size_t i = 4096 * 3; i < 4096 * 6; ++i) bytes[i] = static_cast<char>(i * 31);
  write_all(file, bytes);
  return true;
}

bool make_empty_file(const fs::path& file) {
  // SQLite treats a zero-length file as a new, empty database, so this case expects no move and no
  // error.
  write_all(file, "");
  return false;
}

class BrokenFileTest : public PrefsStoreTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenFileTest, MovedAsideAndFreshStoreWorks) {
  const bool broken = GetParam().make(file);
  // Has to be read before open(), which moves the bad file away and puts a new one at the same
  // path.
  const std::string before = read_all(file);

  auto store = PrefsStore::open(file);
  // The truncated and damaged stores did contain "key0", so its absence shows that nothing was
  // carried over.
  EXPECT_FALSE(store->has_key("key0"));
  store->set_int("Mode1", 4);
  store->close();
  // The second open must accept the fresh file. Were it judged broken again, the counts below
  // would be two instead of one.
  store = PrefsStore::open(file);
  EXPECT_EQ(store->get_int("Mode1"), 4) << "the fresh store persists";
  store.reset();

  const auto moved = broken_files();
  std::vector<std::string> errors;
  for (const auto& l : ks::log_lines()) {
    if (l.level == ks::LogLevel::Error) errors.push_back(l.text);
  }
  if (!broken) {
    EXPECT_TRUE(moved.empty());
    // The message is evaluated only when the check fails, and then there is a first error to show.
    EXPECT_TRUE(errors.empty()) << errors.front();
    return;
  }
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(read_all(moved[0]), before) << "the old file is kept untouched";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(moved[0].filename().string().rfind("prefs.sqlite.broken-", 0), 0u) << moved[0];
  // One report for the whole event, naming both the original path and the new one so that the old
  // data can be found.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(moved[0].string()), std::string::npos) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFileTest,
                         ::testing::Values(BrokenCase{"RandomBytes", make_random_bytes},
                                           BrokenCase{"TextFile", make_text_file},
                                           BrokenCase{"OtherSchema", make_other_schema},
                                           BrokenCase{"PrefsWithWrongColumns", make_prefs_with_wrong_columns},
                                           BrokenCase{"ForeignPrefsTable", make_foreign_prefs_table},
                                           BrokenCase{"TruncatedStore", make_truncated_store},
                                           BrokenCase{"DamagedPages", make_damaged_pages},
                                           BrokenCase{"EmptyFileIsFresh", make_empty_file}),
                         [](const auto& info) { return std::string(info.param.name); });

// A log left beside a broken file belongs to it: it goes aside too (or SQLite drops it), and never
// reaches the fresh store.
TEST_F(PrefsStoreTest, StaleLogBesideBrokenFileDoesNotReachFreshStore) {
  make_random_bytes(file);
  // The text is too short to be a log header, so SQLite has nothing to replay from it.
  write_all(file.string() + "-wal", "stale log");
  auto store = PrefsStore::open(file);
  store->set_int("x", 1);
  store->close();
  EXPECT_FALSE(fs::exists(file.string() + "-wal"));
  EXPECT_EQ(integrity(file), "ok");
  store = PrefsStore::open(file);
  EXPECT_EQ(store->get_int("x"), 1);
}

// A file we cannot open is not evidence of damage: it must stay where it is.
TEST_F(PrefsStoreTest, UnopenablePathKeepsValuesInMemory) {
  fs::create_directories(file);  // a folder where the file should be
  auto store = PrefsStore::open(file);
  store->set_int("Points", 5);
  store->save();
  EXPECT_EQ(store->get_int("Points"), 5);
  store.reset();
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_TRUE(broken_files().empty());
  bool logged = false;
  for (const auto& l : ks::log_lines())
    logged |= l.level == ks::LogLevel::Error && l.text.find("memory") != std::string::npos;
  EXPECT_TRUE(logged);
}

// ---------------------------------------------------------------------------------------------
// Crashes

// The child writes a group of keys and saves, over and over, and reports "saved N" after each
// save() returns; it also closes and reopens now and then, so kills land in every phase: writes,
// commits, background checkpoints, close-time checkpoints and opening.
[[noreturn]] void crash_child(const fs::path& file, int report_fd) {
  auto store = PrefsStore::open(file);
  // Carries on from the last committed number, so the counter keeps rising across kills. The other
  // values derive from it: for n = 7 they are 14, "7fff..." and 3.5, and a mix of two saves would
  // not fit together.
  int32_t n = store->get_int("counter");
  const std::string filler(3000, 'f');
  for (int round = 1;; ++round) {
    ++n;
    store->set_int("counter", n);
    store->set_int("twice", 2 * n);
    store->set_string("text", std::to_string(n) + filler);
    store->set_float("half", static_cast<float>(n) * 0.5f);
    store->save();
    char line[32];
    const int len = std::snprintf(line, sizeof line, "saved %d\n", n);
    // Written straight to the pipe, with no stdio buffer, so a report that was made survives the
    // kill. It must come after save() returns, or the parent would demand data that was not yet
    // promised. _exit() skips the exit handlers inherited from the test process.
    if (write(report_fd, line, static_cast<size_t>(len)) != len) _exit(3);
    if (round % 300 == 0) {
      store.reset();
      store = PrefsStore::open(file);
    }
  }
}

TEST_F(PrefsStoreTest, KilledAtRandomMomentsLosesNothingSaved) {
  std::mt19937 rng(12345);
  int32_t last_reported = 0;
  for (int round = 0; round < 30; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      crash_child(file, fds[1]);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(1000, 150000)(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with " << status;

    // Everything written before the kill is in the pipe; the last whole line is the last save
    // that returned.
    std::string reports;
    char buf[4096];
    for (ssize_t r; (r = read(fds[0], buf, sizeof buf)) > 0;) reports.append(buf, static_cast<size_t>(r));
    close(fds[0]);
    const size_t end = reports.rfind('\n');
    if (end != std::string::npos) {
      const size_t start = reports.rfind("saved ", end);
      last_reported = std::stoi(reports.substr(start + 6, end - start - 6));
    }

    ASSERT_EQ(integrity(file), "ok") << "round " << round;
    auto store = PrefsStore::open(file);
    const int32_t n = store->get_int("counter");
    ASSERT_GE(n, last_reported) << "round " << round;
    // One save is one transaction: the group is never half there.
    ASSERT_EQ(store->get_int("twice"), 2 * n) << "round " << round;
    // A child killed before its first save leaves nothing (on a busy machine it may not get that far).
    if (n > 0) {
      ASSERT_EQ(store->get_string("text").substr(0, std::to_string(n).size() + 1), std::to_string(n) + "f")
          << "round " << round;
    }
    ASSERT_EQ(store->get_float("half"), static_cast<float>(n) * 0.5f);
    last_reported = n;
  }
  EXPECT_GT(last_reported, 30) << "the children should have saved many times";
  EXPECT_TRUE(broken_files().empty());
}

// A write that was never saved dies with the process; the saved ones before it stay.
TEST_F(PrefsStoreTest, KilledBeforeSaveKeepsLastSave) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto store = PrefsStore::open(file);
    store->set_int("Mode1", 3);
    store->save();
    store->set_int("Mode1", 4);
    store->set_int("Points", 99);
    // Tells the parent that the unsaved sets are done, so the kill cannot come too early.
    if (write(fds[1], "x", 1) != 1) _exit(3);
    // Keeps the store alive until the kill; running its destructor would commit the pending
    // values.
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  close(fds[1]);

  auto store = PrefsStore::open(file);
  EXPECT_EQ(store->get_int("Mode1"), 3);
  EXPECT_FALSE(store->has_key("Points"));
}

// ---------------------------------------------------------------------------------------------
// Data folder

struct EnvGuard {
  explicit EnvGuard(const char* name) : name(name) {
    if (const char* v = std::getenv(name)) old = v;
  }
  ~EnvGuard() {
    if (old)
      setenv(name, old->c_str(), 1);
    else
      unsetenv(name);
  }
  const char* name;
  std::optional<std::string> old;
};

TEST_F(PrefsStoreTest, DataDirFollowsXdgThenHome) {
  EnvGuard xdg("XDG_DATA_HOME");
  EnvGuard home("HOME");
  setenv("HOME", (dir / "home").c_str(), 1);
  const std::string xdg_dir = (dir / "xdg").string();

  struct Case {
    const char* xdg;  // nullptr: unset
    fs::path expected;
  };
  const Case cases[] = {
      {nullptr, dir / "home/.local/share/kerbside"},
      {"", dir / "home/.local/share/kerbside"},
      {"relative/data", dir / "home/.local/share/kerbside"},
      {xdg_dir.c_str(), dir / "xdg/kerbside"},
  };
  for (const Case& c : cases) {
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    const fs::path got = ks::default_data_dir();
    EXPECT_EQ(got, c.expected) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_TRUE(fs::is_directory(got));
  }
}

}  // namespace
