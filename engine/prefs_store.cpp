#include "engine/prefs_store.h"

// The store is one SQLite table in WAL mode.
//
// Sections:
//   1. Statements and connection helpers
//   2. The store's state; opening: checks, moving a broken file aside, loading
//   3. The background checkpoint
//   4. Saving
//   5. PrefsStore
//
// Why WAL with synchronous=NORMAL: a commit appends to the log and does not fsync, which keeps save()
// around 50 us; a killed process still loses nothing committed because the pages are in the kernel
// already. Only a power cut can lose the last commits, and even then the file stays consistent.
// Folding the log back into the file (the checkpoint) does fsync and can take milliseconds, so the
// main connection never does it: a background thread with its own connection does, and close() does.
// The same thread also makes the first write after a complete checkpoint, because that write starts
// the log over and syncs its new header; save() would otherwise pay that sync every time it runs
// after a quiet moment, which is how the game saves.
//
// Writes the game never saves explicitly (points earned on a level already unlocked, settings) must
// not wait for a clean exit either: every set also goes to an outbox, and the background thread
// commits the outbox once writes have been quiet for kCommitQuiet, and at the latest kCommitMax
// after the first of them, so a crash loses at most about the last second. save() commits the same
// outbox at once on the main connection. Both commit under write_mutex and take the outbox inside
// it, so a later value is never overtaken by an earlier one.
//
// A store that can be read but not written (read-only folder or file, full disk) is loaded and then
// kept in memory: the player keeps their progress for this run and is told once that new progress
// will not be kept; the file is never written, let alone replaced.

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/log.h"

namespace ks {
namespace {

// "KSPF" in the database header: tells our store apart from any other SQLite file with a table
// that happens to be called prefs.
constexpr int32_t kApplicationId = 0x4B535046;
constexpr int kSchemaVersion = 1;

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID";

// The checkpoint thread runs when the log passes this many pages (4 KiB each) and otherwise every
// few seconds while there are new commits, so the log stays small and a restart replays little.
constexpr int kCheckpointPages = 256;
constexpr auto kCheckpointPeriod = std::chrono::seconds(2);
constexpr auto kCommitQuiet = std::chrono::milliseconds(400);
constexpr auto kCommitMax = std::chrono::milliseconds(700);

// A save waits this long for the write lock (only another process holding the same file can hold
// it) before giving up and trying again at the next save.
constexpr int kSaveBusyMs = 20;
constexpr int kCheckpointBusyMs = 500;
constexpr int kOpenBusyMs = 2000;

// Stored type codes; part of the file format.
constexpr int kTypeInt = 0;
constexpr int kTypeFloat = 1;
constexpr int kTypeString = 2;

// ---------------------------------------------------------------------------------------------
// 1. Statements and connection helpers

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

Stmt prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    return nullptr;
  }
  return Stmt(s);
}

// Runs a statement without results; returns the SQLite result code.
int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

bool is_corruption(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string text_column(sqlite3_stmt* s, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

std::string path_with_suffix(const std::filesystem::path& p, std::string_view suffix) {
  std::string s = p.string();
  s += suffix;
  return s;
}

std::string float_text(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 2. The store's state; opening

struct PrefsStore::Impl {
  struct Entry {
    Type type = Type::Int;
    bool removed = false;  // in a batch: delete the key
    int32_t i = 0;
    float f = 0.0f;
    std::string s;
  };
  using Map = std::map<std::string, Entry, std::less<>>;
  using Clock = std::chrono::steady_clock;

  // Writes not yet committed, in the order that matters: a wipe first, then the entries.
  struct Batch {
    Map entries;
    bool wipe = false;
    bool empty() const { return !wipe && entries.empty(); }
  };

  // SQLite statements of one connection.
  struct Statements {
    Stmt begin, commit, rollback, upsert, remove, remove_all;
    bool prepare(sqlite3* db);
    void reset() { *this = Statements{}; }
  };

  explicit Impl(std::filesystem::path file) : path(std::move(file)) {}
  ~Impl() { close(); }

  std::filesystem::path path;
  Map values;  // main thread only

  sqlite3* db = nullptr;
  Statements main_st;
  bool save_failing = false;
  bool read_only = false;  // loaded, but the file cannot be written: nothing is ever queued

  // Held by every write transaction of either connection, so the two never meet inside SQLite.
  std::mutex write_mutex;

  // Checkpoint thread state.
  sqlite3* ckpt_db = nullptr;
  std::thread ckpt_thread;
  std::mutex ckpt_mutex;
  std::condition_variable ckpt_cv;
  bool ckpt_stop = false;
  bool ckpt_requested = false;
  bool ckpt_failing = false;
  std::atomic<int> commits_since_checkpoint{0};
  Statements ckpt_st;
  bool background_failing = false;  // checkpoint thread only

  // Under ckpt_mutex: what the next commit writes, and when its writes came.
  Batch outbox;
  bool outbox_news = false;  // the outbox filled since the thread last looked
  Clock::time_point first_pending{}, last_write{};

  enum class Verdict { Ok, Fresh, Broken, Unusable };
  struct Check {
    Verdict verdict;
    std::string reason;
  };

  void open_file();
  bool load_read_only(const std::string& why);
  Check check_and_load();
  bool create_schema();
  bool prepare_statements();
  bool move_aside(const std::string& reason);
  void close_db();

  void start_checkpointer();
  void stop_checkpointer();
  void checkpoint_loop();
  static int on_wal_commit(void* self, sqlite3*, const char*, int pages);

  // Queues the current value of `key` (or its removal) for the next commit.
  void queue(std::string_view key, const Entry* value);
  void queue_wipe();
  Batch take_outbox();
  void give_back(Batch older);
  bool commit_batch(sqlite3* conn, Statements& st, const Batch& b, std::string& what);
  bool save();
  void commit_in_background();
  void wrong_type(const Map::value_type& kv, Type wanted, std::string_view absent_text);
  std::vector<std::string> warned;  // keys already reported as holding another type
  void close();
};

void PrefsStore::Impl::open_file() {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);

  // Two rounds at most: the second runs on a fresh file after a broken one was moved aside.
  for (int round = 0; round < 2; ++round) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    Check check{Verdict::Unusable, {}};
    if (rc != SQLITE_OK) {
      check.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    } else {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, kOpenBusyMs);
      check = check_and_load();
    }
    if (check.verdict == Verdict::Fresh && !create_schema()) {
      check = {Verdict::Unusable, std::string("cannot create the table: ") + sqlite3_errmsg(db)};
    }
    if ((check.verdict == Verdict::Ok || check.verdict == Verdict::Fresh) && !prepare_statements()) {
      check = {Verdict::Unusable, std::string("cannot prepare statements: ") + sqlite3_errmsg(db)};
    }
    switch (check.verdict) {
      case Verdict::Ok:
      case Verdict::Fresh:
        sqlite3_busy_timeout(db, kSaveBusyMs);
        start_checkpointer();
        return;
      case Verdict::Broken:
        close_db();
        values.clear();
        if (round == 0 && move_aside(check.reason)) continue;
        if (round > 0) {
          log_error(
              "saved state: the fresh store {} is not valid either ({}); progress this run is kept in "
              "memory only",
              path.string(), check.reason);
        }
        return;
      case Verdict::Unusable:
        close_db();
        values.clear();
        if (load_read_only(check.reason)) return;
        log_error("saved state: cannot open {} ({}); progress this run is kept in memory only", path.string(),
                  check.reason);
        return;
    }
  }
}

// The file opened for writing failed for a reason that is not damage (no write permission, a full
// disk, a log that cannot be created): read what is there without writing anything.
bool PrefsStore::Impl::load_read_only(const std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  // Plain read-only first, which still sees a log left by a killed run; "immutable" reads even where
  // the shared-memory index cannot be made, but only the main file.
  const std::string uri_path = "file:" + path.string();
  const std::string uris[] = {uri_path + "?mode=ro", uri_path + "?immutable=1"};
  for (const std::string& uri : uris) {
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(uri.c_str(), &db, flags, nullptr) == SQLITE_OK) {
      sqlite3_extended_result_codes(db, 1);
      const Check check = check_and_load();
      close_db();
      if (check.verdict == Verdict::Ok || check.verdict == Verdict::Fresh) {
        read_only = true;
        log_error(
            "saved state: {} can be read but not written ({}); loaded the saved progress, but progress "
            "from this run will not be kept",
            path.string(), why);
        return true;
      }
    } else {
      close_db();
    }
    values.clear();
  }
  return false;
}

PrefsStore::Impl::Check PrefsStore::Impl::check_and_load() {
  auto sqlite_failure = [this](int rc, std::string_view what) {
    std::string reason = std::string(what) + ": " + sqlite3_errmsg(db);
    return Check{is_corruption(rc) ? Verdict::Broken : Verdict::Unusable, reason};
  };

  // quick_check reads every page, which also replays a log left by a killed run.
  {
    Stmt s = prepare(db, "PRAGMA quick_check");
    if (!s) return sqlite_failure(sqlite3_errcode(db), "quick_check");
    int rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) return sqlite_failure(rc, "quick_check");
    std::string first = text_column(s.get(), 0);
    if (first != "ok") return {Verdict::Broken, "quick_check: " + first};
  }

  int tables = 0;
  bool has_prefs = false;
  {
    Stmt s = prepare(db, "SELECT name FROM sqlite_schema WHERE type = 'table'");
    if (!s) return sqlite_failure(sqlite3_errcode(db), "reading the schema");
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      ++tables;
      if (text_column(s.get(), 0) == "prefs") has_prefs = true;
    }
    if (rc != SQLITE_DONE) return sqlite_failure(rc, "reading the schema");
  }
  if (tables == 0) return {Verdict::Fresh, {}};
  if (!has_prefs) return {Verdict::Broken, "it has tables but no prefs table"};

  {
    Stmt s = prepare(db, "PRAGMA application_id");
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW) return sqlite_failure(sqlite3_errcode(db), "application_id");
    if (sqlite3_column_int(s.get(), 0) != kApplicationId) return {Verdict::Broken, "it was not written by this game"};
  }
  {
    Stmt s = prepare(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
    if (!s) return sqlite_failure(sqlite3_errcode(db), "reading the prefs table");
    std::string columns;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
      if (!columns.empty()) columns += ',';
      columns += text_column(s.get(), 0);
    }
    if (rc != SQLITE_DONE) return sqlite_failure(rc, "reading the prefs table");
    if (columns != "key,type,value") return {Verdict::Broken, "the prefs table has columns (" + columns + ")"};
  }

  Stmt s = prepare(db, "SELECT key, type, value FROM prefs");
  if (!s) return sqlite_failure(sqlite3_errcode(db), "reading the prefs table");
  int rc;
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    std::string key = text_column(s.get(), 0);
    const int type = sqlite3_column_int(s.get(), 1);
    const int storage = sqlite3_column_type(s.get(), 2);
    Entry e;
    if (type == kTypeInt && storage == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(s.get(), 2);
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        log_warning("saved state: {}: value {} of \"{}\" is not a 32-bit integer; ignoring it", path.string(), v, key);
        continue;
      }
      e.type = Type::Int;
      e.i = static_cast<int32_t>(v);
    } else if (type == kTypeFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER || storage == SQLITE_NULL)) {
      // SQLite stores a NaN as NULL; nothing else writes NULL here.
      e.type = Type::Float;
      e.f = storage == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                   : static_cast<float>(sqlite3_column_double(s.get(), 2));
    } else if (type == kTypeString && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
      e.type = Type::String;
      const auto* p = static_cast<const char*>(sqlite3_column_blob(s.get(), 2));
      e.s.assign(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(s.get(), 2)));
    } else {
      log_warning("saved state: {}: \"{}\" has an unknown type {}; ignoring it", path.string(), key, type);
      continue;
    }
    values.insert_or_assign(std::move(key), std::move(e));
  }
  if (rc != SQLITE_DONE) {
    values.clear();
    return sqlite_failure(rc, "reading the prefs table");
  }
  return {Verdict::Ok, {}};
}

bool PrefsStore::Impl::create_schema() {
  // One transaction, so a file killed half-way is either empty (fresh again) or complete.
  const std::string sql = "BEGIN; PRAGMA application_id = " + std::to_string(kApplicationId) +
                          "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; " + kCreateSchema +
                          "; COMMIT";
  if (exec(db, sql.c_str()) != SQLITE_OK) {
    exec(db, "ROLLBACK");
    return false;
  }
  return true;
}

bool PrefsStore::Impl::prepare_statements() {
  Stmt mode = prepare(db, "PRAGMA journal_mode = WAL");
  if (!mode || sqlite3_step(mode.get()) != SQLITE_ROW) return false;
  const std::string journal = text_column(mode.get(), 0);
  mode.reset();
  if (journal != "wal") {
    // Some filesystems cannot share memory between connections; a rollback journal still keeps the
    // file consistent, only saves get slower.
    log_warning("saved state: {}: write-ahead log unavailable (journal mode {}); saves will be slower", path.string(),
                journal);
  }
  if (exec(db, "PRAGMA synchronous = NORMAL") != SQLITE_OK) return false;
  // The wal hook installed in start_checkpointer() replaces the automatic checkpoint; this line
  // makes the intent explicit in case the hook is ever removed.
  sqlite3_wal_autocheckpoint(db, 0);

  return main_st.prepare(db);
}

bool PrefsStore::Impl::Statements::prepare(sqlite3* db) {
  begin = ks::prepare(db, "BEGIN IMMEDIATE");
  commit = ks::prepare(db, "COMMIT");
  rollback = ks::prepare(db, "ROLLBACK");
  upsert = ks::prepare(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES (?1, ?2, ?3)");
  remove = ks::prepare(db, "DELETE FROM prefs WHERE key = ?1");
  remove_all = ks::prepare(db, "DELETE FROM prefs");
  return begin && commit && rollback && upsert && remove && remove_all;
}

bool PrefsStore::Impl::move_aside(const std::string& reason) {
  const std::string stamp = ".broken-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string broken = path_with_suffix(path, stamp);
  for (int n = 2; std::filesystem::exists(broken); ++n)
    broken = path_with_suffix(path, stamp + "-" + std::to_string(n));

  std::error_code ec;
  std::filesystem::rename(path, broken, ec);
  if (ec) {
    log_error(
        "saved state: {} is not a valid store ({}); could not move it to {} ({}); progress this run is "
        "kept in memory only",
        path.string(), reason, broken, ec.message());
    return false;
  }
  // A log or journal left beside the broken file belongs to it; replayed into the fresh file it
  // would bring the damage back.
  for (const char* companion : {"-wal", "-journal"}) {
    const std::filesystem::path from = path_with_suffix(path, companion);
    if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, broken + companion, ec);
  }
  std::filesystem::remove(path_with_suffix(path, "-shm"), ec);
  log_error("saved state: {} is not a valid store ({}); moved it to {} and starting a fresh store", path.string(),
            reason, broken);
  return true;
}

void PrefsStore::Impl::close_db() {
  main_st.reset();
  if (db) sqlite3_close(db);
  db = nullptr;
}

// ---------------------------------------------------------------------------------------------
// 3. The background checkpoint

int PrefsStore::Impl::on_wal_commit(void* self, sqlite3*, const char*, int pages) {
  auto* impl = static_cast<Impl*>(self);
  impl->commits_since_checkpoint.fetch_add(1, std::memory_order_relaxed);
  if (pages >= kCheckpointPages) {
    {
      std::lock_guard lock(impl->ckpt_mutex);
      impl->ckpt_requested = true;
    }
    impl->ckpt_cv.notify_one();
  }
  return SQLITE_OK;
}

void PrefsStore::Impl::start_checkpointer() {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &ckpt_db, flags, nullptr) != SQLITE_OK) {
    // Without it the log grows until close(), which folds it in, and writes wait for the next
    // save() or the exit as they did before the outbox.
    log_warning("saved state: {}: no background checkpoint or commit ({})", path.string(),
                ckpt_db ? sqlite3_errmsg(ckpt_db) : "out of memory");
    sqlite3_close(ckpt_db);
    ckpt_db = nullptr;
    return;
  }
  // A connection only attaches to the log at its first read; until then a checkpoint through it
  // silently does nothing.
  if (exec(ckpt_db, "SELECT count(*) FROM sqlite_schema") != SQLITE_OK) {
    log_warning("saved state: {}: no background checkpoint or commit ({})", path.string(), sqlite3_errmsg(ckpt_db));
    sqlite3_close(ckpt_db);
    ckpt_db = nullptr;
    return;
  }
  sqlite3_busy_timeout(ckpt_db, kCheckpointBusyMs);
  exec(ckpt_db, "PRAGMA synchronous = NORMAL");
  // The log is started over by this connection (see checkpoint_loop); after a burst of saves it
  // is cut back to this size then, rather than keeping its largest size until exit.
  exec(ckpt_db, "PRAGMA journal_size_limit = 4194304");
  if (!ckpt_st.prepare(ckpt_db)) {
    log_warning("saved state: {}: no background commit ({})", path.string(), sqlite3_errmsg(ckpt_db));
    ckpt_st.reset();
  }
  sqlite3_wal_hook(db, &Impl::on_wal_commit, this);
  ckpt_stop = false;
  ckpt_thread = std::thread([this] { checkpoint_loop(); });
}

void PrefsStore::Impl::checkpoint_loop() {
  std::unique_lock lock(ckpt_mutex);
  auto next_checkpoint = Clock::now() + kCheckpointPeriod;
  while (!ckpt_stop) {
    // Wake for whichever comes first: the outbox's commit, a requested or periodic checkpoint.
    auto wake = next_checkpoint;
    if (!outbox.empty() && ckpt_st.commit)
      wake = std::min({wake, last_write + kCommitQuiet, first_pending + kCommitMax});
    ckpt_cv.wait_until(lock, wake, [&] { return ckpt_stop || ckpt_requested || outbox_news; });
    if (ckpt_stop) break;
    outbox_news = false;
    const auto now = Clock::now();
    if (!outbox.empty() && ckpt_st.commit && (now >= last_write + kCommitQuiet || now >= first_pending + kCommitMax)) {
      lock.unlock();
      commit_in_background();
      lock.lock();
      continue;
    }
    if (!ckpt_requested && now < next_checkpoint) continue;
    ckpt_requested = false;
    next_checkpoint = now + kCheckpointPeriod;
    if (commits_since_checkpoint.exchange(0, std::memory_order_relaxed) == 0) continue;
    lock.unlock();
    // PASSIVE never waits for the writer and never blocks it: a save() running meanwhile simply
    // leaves its frames for the next round.
    int log_frames = 0;
    int done_frames = 0;
    int rc = sqlite3_wal_checkpoint_v2(ckpt_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log_frames, &done_frames);
    if (rc == SQLITE_OK && log_frames > 0 && done_frames == log_frames) {
      // Once the whole log is in the file, the next writer starts the log over, and starting over
      // syncs the new log header to disk: up to milliseconds. Doing that first write here
      // (rewriting the version the file already has) keeps the sync out of save(), which at
      // worst waits for it on write_mutex instead of sleeping in SQLite's busy handler.
      std::lock_guard write_lock(write_mutex);
      if (commits_since_checkpoint.load(std::memory_order_relaxed) == 0) {
        static const std::string restart_log = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
        rc = exec(ckpt_db, restart_log.c_str());
      }
    }
    lock.lock();
    if (rc != SQLITE_OK && rc != SQLITE_BUSY && !ckpt_failing) {
      // Only the log's size is at stake; close() tries once more.
      log_warning("saved state: {}: background checkpoint failed ({})", path.string(), sqlite3_errstr(rc));
    }
    ckpt_failing = rc != SQLITE_OK && rc != SQLITE_BUSY;
  }
}

void PrefsStore::Impl::commit_in_background() {
  std::lock_guard write_lock(write_mutex);
  Batch b = take_outbox();
  if (b.empty()) return;
  std::string what;
  if (commit_batch(ckpt_db, ckpt_st, b, what)) {
    commits_since_checkpoint.fetch_add(1, std::memory_order_relaxed);
    if (background_failing) log_info("saved state: committing to {} works again", path.string());
    background_failing = false;
    return;
  }
  if (!background_failing) {
    log_error("saved state: committing to {} in the background failed at {} ({}); will retry", path.string(), what,
              sqlite3_errmsg(ckpt_db));
  }
  background_failing = true;
  give_back(std::move(b));
  // Wait a quiet period before the next try rather than spinning on a full disk.
  std::lock_guard lock(ckpt_mutex);
  last_write = Clock::now();
}

void PrefsStore::Impl::stop_checkpointer() {
  if (ckpt_thread.joinable()) {
    {
      std::lock_guard lock(ckpt_mutex);
      ckpt_stop = true;
    }
    ckpt_cv.notify_one();
    ckpt_thread.join();
  }
  if (db) sqlite3_wal_hook(db, nullptr, nullptr);
  ckpt_st.reset();
  if (ckpt_db) sqlite3_close(ckpt_db);
  ckpt_db = nullptr;
}

// ---------------------------------------------------------------------------------------------
// 4. Saving

void PrefsStore::Impl::queue(std::string_view key, const Entry* value) {
  if (read_only || !db) return;
  const auto now = Clock::now();
  bool was_empty;
  {
    std::lock_guard lock(ckpt_mutex);
    was_empty = outbox.empty();
    auto it = outbox.entries.find(key);
    if (it == outbox.entries.end()) it = outbox.entries.emplace(std::string(key), Entry{}).first;
    if (value) {
      it->second = *value;
      it->second.removed = false;
    } else {
      it->second = Entry{};
      it->second.removed = true;
    }
    if (was_empty) {
      first_pending = now;
      outbox_news = true;
    }
    last_write = now;
  }
  if (was_empty) ckpt_cv.notify_one();
}

void PrefsStore::Impl::queue_wipe() {
  if (read_only || !db) return;
  const auto now = Clock::now();
  bool was_empty;
  {
    std::lock_guard lock(ckpt_mutex);
    was_empty = outbox.empty();
    outbox.entries.clear();
    outbox.wipe = true;
    if (was_empty) {
      first_pending = now;
      outbox_news = true;
    }
    last_write = now;
  }
  if (was_empty) ckpt_cv.notify_one();
}

PrefsStore::Impl::Batch PrefsStore::Impl::take_outbox() {
  std::lock_guard lock(ckpt_mutex);
  Batch b;
  std::swap(b, outbox);
  return b;
}

// A batch that failed to commit goes back under what was queued since, which is newer.
void PrefsStore::Impl::give_back(Batch older) {
  std::lock_guard lock(ckpt_mutex);
  if (outbox.wipe) return;  // everything was removed after the failed batch
  const bool was_empty = outbox.empty();
  outbox.wipe = outbox.wipe || older.wipe;
  outbox.entries.merge(older.entries);  // keeps the newer entry where both have the key
  if (was_empty && !outbox.empty()) first_pending = Clock::now();
}

bool PrefsStore::Impl::commit_batch(sqlite3* conn, Statements& st, const Batch& b, std::string& what) {
  auto run = [](sqlite3_stmt* q) {
    const int rc = sqlite3_step(q);
    sqlite3_reset(q);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  };
  auto fail = [&](std::string_view where) {
    what = where;
    if (!sqlite3_get_autocommit(conn)) {
      sqlite3_step(st.rollback.get());
      sqlite3_reset(st.rollback.get());
    }
    return false;
  };
  if (!run(st.begin.get())) return fail("begin");
  if (b.wipe && !run(st.remove_all.get())) return fail("delete all");
  for (const auto& [key, e] : b.entries) {
    if (e.removed) {
      sqlite3_bind_text(st.remove.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      const bool ok = run(st.remove.get());
      sqlite3_clear_bindings(st.remove.get());
      if (!ok) return fail("delete");
      continue;
    }
    sqlite3_stmt* q = st.upsert.get();
    sqlite3_bind_text(q, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    switch (e.type) {
      case Type::Int:
        sqlite3_bind_int(q, 2, kTypeInt);
        sqlite3_bind_int(q, 3, e.i);
        break;
      case Type::Float:
        sqlite3_bind_int(q, 2, kTypeFloat);
        sqlite3_bind_double(q, 3, static_cast<double>(e.f));
        break;
      case Type::String:
        sqlite3_bind_int(q, 2, kTypeString);
        sqlite3_bind_text(q, 3, e.s.data(), static_cast<int>(e.s.size()), SQLITE_STATIC);
        break;
    }
    const bool ok = run(q);
    sqlite3_clear_bindings(q);
    if (!ok) return fail("write");
  }
  if (!run(st.commit.get())) return fail("commit");
  return true;
}

bool PrefsStore::Impl::save() {
  if (!db) return true;
  std::lock_guard write_lock(write_mutex);
  Batch b = take_outbox();
  if (b.empty()) return true;
  std::string what;
  if (!commit_batch(db, main_st, b, what)) {
    // One line per run of failures, not one per frame; the writes stay for the next save.
    if (!save_failing) {
      log_error("saved state: saving to {} failed at {} ({}); will retry at the next save", path.string(), what,
                sqlite3_errmsg(db));
    }
    save_failing = true;
    give_back(std::move(b));
    return false;
  }
  if (save_failing) log_info("saved state: saving to {} works again", path.string());
  save_failing = false;
  return true;
}

void PrefsStore::Impl::close() {
  stop_checkpointer();
  if (!db) return;
  save();
  // The last connection to close folds the log into the file and removes it.
  close_db();
}

// ---------------------------------------------------------------------------------------------
// 5. PrefsStore

PrefsStore::PrefsStore(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

PrefsStore::~PrefsStore() = default;

std::unique_ptr<PrefsStore> PrefsStore::open(const std::filesystem::path& file) {
  auto impl = std::make_unique<Impl>(file);
  impl->open_file();
  return std::unique_ptr<PrefsStore>(new PrefsStore(std::move(impl)));
}

namespace {

const char* type_text(PrefsStore::Type t) {
  switch (t) {
    case PrefsStore::Type::Int: return "an integer";
    case PrefsStore::Type::Float: return "a float";
    case PrefsStore::Type::String: return "a text";
  }
  return "a value";
}

}  // namespace

// A key read as another type than it holds (edited by hand, written by an older build) reads as the
// caller's value for an absent key; the saved value stays as it is until the game writes the key.
void PrefsStore::Impl::wrong_type(const Map::value_type& kv, Type wanted, std::string_view absent_text) {
  if (std::find(warned.begin(), warned.end(), kv.first) != warned.end()) return;
  warned.push_back(kv.first);
  log_warning("saved state: \"{}\" holds {}, not {}; reading {} and leaving the saved value as it is", kv.first,
              type_text(kv.second.type), type_text(wanted), absent_text);
}

int32_t PrefsStore::get_int(std::string_view key, int32_t absent) const {
  auto it = m_impl->values.find(key);
  if (it == m_impl->values.end()) return absent;
  if (it->second.type == Type::Int) return it->second.i;
  m_impl->wrong_type(*it, Type::Int, std::to_string(absent));
  return absent;
}

float PrefsStore::get_float(std::string_view key, float absent) const {
  auto it = m_impl->values.find(key);
  if (it == m_impl->values.end()) return absent;
  if (it->second.type == Type::Float) return it->second.f;
  m_impl->wrong_type(*it, Type::Float, float_text(absent));
  return absent;
}

std::string PrefsStore::get_string(std::string_view key, std::string_view absent) const {
  auto it = m_impl->values.find(key);
  if (it == m_impl->values.end()) return std::string(absent);
  if (it->second.type == Type::String) return it->second.s;
  m_impl->wrong_type(*it, Type::String, "\"" + std::string(absent) + "\"");
  return std::string(absent);
}

namespace {

// Finds or makes the entry for `key`; only a key never seen before allocates.
template <class Map>
typename Map::value_type& find_or_add(Map& values, std::string_view key) {
  auto it = values.find(key);
  if (it == values.end()) it = values.emplace(std::string(key), typename Map::mapped_type{}).first;
  return *it;
}

}  // namespace

void PrefsStore::set_int(std::string_view key, int32_t v) {
  auto& kv = find_or_add(m_impl->values, key);
  kv.second.type = Type::Int;
  kv.second.i = v;
  kv.second.s.clear();
  m_impl->queue(kv.first, &kv.second);
}

void PrefsStore::set_float(std::string_view key, float v) {
  auto& kv = find_or_add(m_impl->values, key);
  kv.second.type = Type::Float;
  kv.second.f = v;
  kv.second.s.clear();
  m_impl->queue(kv.first, &kv.second);
}

void PrefsStore::set_string(std::string_view key, std::string_view v) {
  auto& kv = find_or_add(m_impl->values, key);
  kv.second.type = Type::String;
  kv.second.s.assign(v);
  m_impl->queue(kv.first, &kv.second);
}

bool PrefsStore::has_key(std::string_view key) const { return m_impl->values.find(key) != m_impl->values.end(); }

void PrefsStore::delete_key(std::string_view key) {
  auto& impl = *m_impl;
  auto it = impl.values.find(key);
  if (it == impl.values.end()) return;
  impl.queue(it->first, nullptr);
  impl.values.erase(it);
}

void PrefsStore::delete_all() {
  auto& impl = *m_impl;
  impl.values.clear();
  impl.queue_wipe();
}

void PrefsStore::save() { m_impl->save(); }

void PrefsStore::close() { m_impl->close(); }

void PrefsStore::for_each(
    const std::function<void(const std::string& key, Type, const std::string& value_text)>& fn) const {
  std::string text;
  for (const auto& [key, e] : m_impl->values) {
    switch (e.type) {
      case Type::Int: text = std::to_string(e.i); break;
      case Type::Float: text = float_text(e.f); break;
      case Type::String: text = e.s; break;
    }
    fn(key, e.type, text);
  }
}

const std::filesystem::path& PrefsStore::path() const { return m_impl->path; }

}  // namespace ks
