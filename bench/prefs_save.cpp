// Cost of the saved state on the main thread: one save() after a few writes, as the game does after
// a level completion or a purchase, with the write-ahead log growing and the background checkpoint
// folding it in meanwhile. A save must never cost a frame: the p99 target is under 0.2 ms.
//
// The file goes in $KS_BENCH_DIR or the working directory (a real disk, unlike a tmpfs /tmp, so the
// checkpoint's fsync costs what it costs for players).
//
// The table row: the p99 of that save against the p99 of a bare SQLite commit of the same four keys
// (the same table, write-ahead log and sync setting, a prepared upsert, SQLite's own checkpoints),
// measured in the same run; the target is the save's p99 under 0.2 ms.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/table_row.h"
#include "engine/prefs_store.h"

namespace {

namespace fs = std::filesystem;

fs::path bench_file(const char* name) {
  const char* dir = std::getenv("KS_BENCH_DIR");
  fs::path file = fs::path(dir && *dir ? dir : ".") / name;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  return file;
}

double wal_mb(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file.string() + "-wal", ec);
  return ec ? 0.0 : static_cast<double>(size) / (1024.0 * 1024.0);
}

void remove_store(const fs::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
}

// Percentiles go into counters, since a mean hides exactly the slow saves this is about.
void report_percentiles(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  auto at = [&](double q) {
    return us[std::min(us.size() - 1, static_cast<size_t>(q * static_cast<double>(us.size())))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["p999_us"] = at(0.999);
  state.counters["max_us"] = us.back();
}

double percentile(std::vector<double> us, double q) {
  if (us.empty()) return 0.0;
  std::sort(us.begin(), us.end());
  return us[std::min(us.size() - 1, static_cast<size_t>(q * static_cast<double>(us.size())))];
}

// The floor: the same keys committed straight through SQLite, n times; the commit times in us.
std::vector<double> bare_sqlite_commits(int n) {
  const fs::path file = bench_file("bench_prefs_bare.sqlite");
  sqlite3* db = nullptr;
  std::vector<double> us;
  if (sqlite3_open(file.string().c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return us;
  }
  sqlite3_exec(db,
               "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; "
               "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt *begin = nullptr, *commit = nullptr, *upsert = nullptr;
  sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
  sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES (?1, ?2, ?3)", -1, &upsert, nullptr);
  auto run = [](sqlite3_stmt* s) {
    sqlite3_step(s);
    sqlite3_reset(s);
  };
  auto put = [&](const char* key, int type, auto bind_value) {
    sqlite3_bind_text(upsert, 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, type);
    bind_value(upsert);
    run(upsert);
  };
  const std::string name = "player";
  us.reserve(static_cast<size_t>(n));
  for (int i = 1; i <= n; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    run(begin);
    put("Mode1", 0, [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, i); });
    put("Points", 0, [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, i * 10); });
    put("music", 1, [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, static_cast<double>(i) * 0.001); });
    put("player_name", 2, [&](sqlite3_stmt* s) { sqlite3_bind_text(s, 3, name.data(), -1, SQLITE_STATIC); });
    run(commit);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  sqlite3_finalize(begin);
  sqlite3_finalize(commit);
  sqlite3_finalize(upsert);
  sqlite3_close(db);
  remove_store(file);
  return us;
}

// A completion's worth of writes: counters, money, a float and a text, then save().
void BM_SaveAfterFewWrites(benchmark::State& state) {
  const std::vector<double> bare = bare_sqlite_commits(static_cast<int>(state.max_iterations));
  const fs::path file = bench_file("bench_prefs_save.sqlite");
  auto store = ks::PrefsStore::open(file);
  for (int i = 0; i < 40; ++i) store->set_int(fmt::format("key{}", i), i);
  store->save();

  std::vector<double> us;
  us.reserve(static_cast<size_t>(state.max_iterations));
  int32_t n = 0;
  const std::string name = "player";
  for (auto _ : state) {
    ++n;
    store->set_int("Mode1", n);
    store->set_int("Points", n * 10);
    store->set_float("music", static_cast<float>(n) * 0.001f);
    store->set_string("player_name", name);
    const auto t0 = std::chrono::steady_clock::now();
    store->save();
    const auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  const double save_p99 = percentile(us, 0.99);
  report_percentiles(state, us);
  state.counters["wal_mb"] = wal_mb(file);
  store.reset();
  remove_store(file);
  ks::bench::table_row("save p99 on the main thread / bare SQLite commit", save_p99, percentile(bare, 0.99), "us",
                       ks::bench::Bound::Figure_at_most, 200.0);
}
BENCHMARK(BM_SaveAfterFewWrites)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same with a 4 KiB text in every save, so the log grows fast and the background checkpoint
// runs often while saves go on. `idle_every` > 0 leaves the store alone for 5 ms after that many
// saves, as the game does between saves: the checkpoint then catches up and the log is reused
// from its start instead of growing.
void save_with_large_text(benchmark::State& state, const char* name, int idle_every) {
  const fs::path file = bench_file(name);
  auto store = ks::PrefsStore::open(file);
  std::string text(4096, 'x');
  std::vector<double> us;
  us.reserve(static_cast<size_t>(state.max_iterations));
  int32_t n = 0;
  for (auto _ : state) {
    ++n;
    text[static_cast<size_t>(n) % text.size()] = static_cast<char>('a' + n % 26);
    store->set_int("Mode1", n);
    store->set_string("blob", text);
    const auto t0 = std::chrono::steady_clock::now();
    store->save();
    const auto t1 = std::chrono::steady_clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    if (idle_every > 0 && n % idle_every == 0) {
      state.PauseTiming();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      state.ResumeTiming();
    }
  }
  report_percentiles(state, us);
  state.counters["wal_mb"] = wal_mb(file);
  store.reset();
  remove_store(file);
}

void BM_SaveLargeTextNonStop(benchmark::State& state) {
  save_with_large_text(state, "bench_prefs_save_large.sqlite", 0);
}
BENCHMARK(BM_SaveLargeTextNonStop)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_SaveLargeTextWithIdleGaps(benchmark::State& state) {
  save_with_large_text(state, "bench_prefs_save_gaps.sqlite", 100);
}
BENCHMARK(BM_SaveLargeTextWithIdleGaps)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Reads run every frame in some components; they must stay a map lookup.
void BM_GetInt(benchmark::State& state) {
  const fs::path file = bench_file("bench_prefs_get.sqlite");
  auto store = ks::PrefsStore::open(file);
  for (int i = 0; i < 60; ++i) store->set_int(fmt::format("key{}", i), i);
  store->set_int("User_Coin", 500);
  for (auto _ : state) benchmark::DoNotOptimize(store->get_int("User_Coin"));
  store.reset();
  remove_store(file);
}
BENCHMARK(BM_GetInt);

// A set of a key that exists already: no allocation, only the lookup and the pending mark.
void BM_SetIntExisting(benchmark::State& state) {
  const fs::path file = bench_file("bench_prefs_set.sqlite");
  auto store = ks::PrefsStore::open(file);
  for (int i = 0; i < 60; ++i) store->set_int(fmt::format("key{}", i), i);
  int32_t n = 0;
  for (auto _ : state) store->set_int("key30", ++n);
  store.reset();
  remove_store(file);
}
BENCHMARK(BM_SetIntExisting);

}  // namespace

BENCHMARK_MAIN();
