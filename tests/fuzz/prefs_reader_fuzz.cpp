// The saved store's reader of values. The first byte chooses what the rest is:
//   even: rows (key, type code, storage class, value) put into a well-formed store with plain SQL,
//         as another program or an older build might have written them;
//   odd:  the raw bytes of the file itself.
// Opening must never crash; every value read back must be of the type it reports, and the store
// must still take a write and a save.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/log.h"
#include "engine/prefs_store.h"

namespace {

std::filesystem::path work_file() {
  static const std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("ks_prefs_fuzz_" + std::to_string(getpid())) / "prefs.sqlite";
  return p;
}

void clear(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::remove_all(file.parent_path(), ec);
  std::filesystem::create_directories(file.parent_path(), ec);
}

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  std::string text(size_t max) {
    const size_t len = byte() % (max + 1);
    std::string s;
    while (s.size() < len && n > 0) s += char(byte());
    return s;
  }
};

void write_rows(const std::filesystem::path& file, Reader r) {
  {
    auto store = ks::PrefsStore::open(file);  // a well-formed, empty store
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES (?1, ?2, ?3)", -1, &s, nullptr);
  for (int row = 0; row < 16 && r.n > 0; ++row) {
    const std::string key = r.text(12);
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, int(int8_t(r.byte())) % 5);
    switch (r.byte() % 5) {
      case 0: {
        int64_t v = 0;
        for (int i = 0; i < 8; ++i) v = (v << 8) | r.byte();
        sqlite3_bind_int64(s, 3, v);
        break;
      }
      case 1: {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = (bits << 8) | r.byte();
        double d;
        static_assert(sizeof d == sizeof bits);
        __builtin_memcpy(&d, &bits, sizeof d);
        sqlite3_bind_double(s, 3, d);
        break;
      }
      case 2: {
        const std::string t = r.text(40);
        sqlite3_bind_text(s, 3, t.data(), int(t.size()), SQLITE_TRANSIENT);
        break;
      }
      case 3: {
        const std::string t = r.text(40);
        sqlite3_bind_blob(s, 3, t.data(), int(t.size()), SQLITE_TRANSIENT);
        break;
      }
      default: sqlite3_bind_null(s, 3); break;
    }
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (ks::log_disable(), true);
  (void)quiet;
  if (size == 0) return 0;
  const std::filesystem::path file = work_file();
  clear(file);
  if (data[0] % 2 == 0) {
    write_rows(file, Reader{data + 1, size - 1});
  } else if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  auto store = ks::PrefsStore::open(file);
  store->for_each([&](const std::string& key, ks::PrefsStore::Type type, const std::string&) {
    switch (type) {
      case ks::PrefsStore::Type::Int:
        if (store->get_int(key, 7) != store->get_int(key, 8)) __builtin_trap();
        break;
      case ks::PrefsStore::Type::Float: (void)store->get_float(key, 1.0f); break;
      case ks::PrefsStore::Type::String: (void)store->get_string(key); break;
    }
  });
  (void)store->get_int("Mode1");
  (void)store->get_float("SFXVol", 1.0f);
  store->set_int("Points", 1);
  store->save();
  if (store->get_int("Points") != 1) __builtin_trap();
  return 0;
}
