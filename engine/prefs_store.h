#pragma once
// The saved game state: named 32-bit integers, 32-bit floats and texts that survive a restart.
//
// The in-memory map is the truth: a set is visible to every get at once and stays pending until
// save(), which commits all pending writes as one transaction. close() and the destructor commit
// too, so a normal exit keeps everything; a crash loses at most the writes since the last save()
// and never a committed one. Main thread only (a private background thread keeps the file small).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ks {

class PrefsStore {
 public:
  enum class Type { Int, Float, String };

  /// Opens the store in `file`, or creates it; a file that is not a valid store is moved aside to
  /// "<name>.broken-<unix time>" and a fresh store is created. Never null: if the file cannot be
  /// used at all the store keeps its values in memory only and says so in the log.
  static std::unique_ptr<PrefsStore> open(const std::filesystem::path& file);

  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;
  /// Commits what is pending and closes the file.
  ~PrefsStore();

  /// The integer under `key`, or `absent` when the key is missing or holds another type.
  int32_t get_int(std::string_view key, int32_t absent = 0) const;
  /// The float under `key`, or `absent` when the key is missing or holds another type.
  float get_float(std::string_view key, float absent = 0.0f) const;
  /// The text under `key`, or `absent` when the key is missing or holds another type.
  std::string get_string(std::string_view key, std::string_view absent = {}) const;

  /// Stores an integer under `key`, replacing a value of any type; pending until save().
  void set_int(std::string_view key, int32_t v);
  /// Stores a float under `key`, replacing a value of any type; pending until save().
  void set_float(std::string_view key, float v);
  /// Stores a text under `key`, replacing a value of any type; pending until save().
  void set_string(std::string_view key, std::string_view v);

  /// True when a value of any type is stored under `key`.
  bool has_key(std::string_view key) const;
  /// Removes `key`; pending until save().
  void delete_key(std::string_view key);
  /// Removes every key; pending until save().
  void delete_all();

  /// Commits every pending write now, as one transaction (main thread; tens of microseconds).
  void save();
  /// Commits, folds the write-ahead log into the file and closes it; later sets stay in memory.
  void close();

  /// Calls `fn` for every key in key order with its type and its value as text.
  void for_each(const std::function<void(const std::string& key, Type, const std::string& value_text)>& fn) const;

  /// The file this store was opened on.
  const std::filesystem::path& path() const;

 private:
  struct Impl;
  explicit PrefsStore(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> m_impl;
};

}  // namespace ks
