#pragma once
// The remote-configuration handler: registers defaults with RemoteConfigClient, fetches, activates,
// and copies the values into its table (`RemoteData`) as text, where the advert switches and the
// menu read them. One handler is registered as `Instance`; a later copy stays unregistered but still
// runs its callbacks. From its first frame on it persists across scene loads when its object is a
// root.
//
// Start-up (first frame): CheckInitilization, which runs InitializeFirebase_RemoteConfig(dict): the
// dependency check, the defaults, one fetch (cache expiration 0) and its completion, then
// `initialized`. A fetch that succeeds is activated and refreshes the table (twice while the handler
// is enabled: it is also a subscriber of RemoteConfigUpdated; the result is the same). A fetch that
// fails keeps the table as it was. Status lines go through PrintStatus, written only while the
// advert layer is in debug mode; the dependency lines are written always.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "platform/remote_config_client.h"

namespace ks {

/// A static event: handlers in the order they subscribed; a handler may unsubscribe while it runs.
class StaticEvent {
 public:
  using Token = int;
  Token subscribe(std::function<void()> fn);
  void unsubscribe(Token t);
  bool has_subscribers() const { return !m_subs.empty(); }
  void raise();
  void clear() { m_subs.clear(); }

 private:
  std::vector<std::pair<Token, std::function<void()>>> m_subs;
  Token m_next = 1;
};

class FirebaseRemoteConfigHandler : public Component {
 public:
  enum class Type { String = 0, Number = 1, Bool = 2 };
  struct remoteData {
    std::string key;
    std::string value;
    std::string defaultvalue;
    Type valueType = Type::String;
  };

  FirebaseRemoteConfigHandler();
  ~FirebaseRemoteConfigHandler() override;
  std::string_view type_name() const override { return "FirebaseRemoteConfigHandler"; }

  static inline FirebaseRemoteConfigHandler* Instance = nullptr;
  /// Raised after a fetch was activated.
  static inline StaticEvent RemoteConfigUpdated;
  /// Raised when the last fetch failed.
  static inline StaticEvent RemoteConfigureFailed;

  /// The table the advert switches copy by position (see adscalling); set per scene.
  std::vector<remoteData> RemoteData;
  /// Defaults handed to the client at start-up; the advert layer may add its own keys first.
  RemoteDefaults dict;
  bool initialized = false;

  /// The value of the first entry whose key is exactly `key`; nothing when none is.
  std::optional<std::string> GetRemoteDataValueByString(std::string_view key) const;
  /// The value at `index`; nothing when it is out of range.
  std::optional<std::string> GetRemoteDataValueByIndex(int index) const;
  /// Refreshes every entry from the client, read as its type says.
  void LoadManual_RemoteData();
  /// Fetches and runs FetchComplete; the handle ends when both are done.
  SequenceHandle FetchDataAsync();
  /// The fetch's completion: its status line, then activation, the failure event or nothing.
  Sequence FetchComplete(std::shared_ptr<RemoteTask> task);
  Sequence InitializeFirebase_RemoteConfig(RemoteDefaults defaults);
  void CheckInitilization();
  /// A known key's value; otherwise registers `defaultValue`, fetches in the background and returns
  /// `value`.
  std::string AddOrUpdateKey(const std::string& key, const std::string& value, const std::string& defaultValue);
  double AddOrUpdateKey_Number(const std::string& key, double value, double defaultValue);
  bool AddOrUpdateKey_Bool(const std::string& key, bool value, bool defaultValue);
  /// A status line, written only when the advert gateway exists and is in debug mode.
  void PrintStatus(std::string_view text, bool errorLog = false) const;

  /// The table the game ships with: 33 entries in the order the switches copy them, with the keys,
  /// types and values of assets/remote_config/template.json.
  static std::vector<remoteData> shipped_table();

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_created() override;
  void on_enabled() override;
  void on_disabled() override;
  void on_start() override;

 private:
  Sequence fetch_sequence();
  Sequence add_key_sequence(std::string key, std::shared_ptr<RemoteTask> fetch);
  StaticEvent::Token m_updated_token = 0;
  bool m_persist = false;
  // What the last completion saw, for the dump (the client may be gone when it is written).
  std::string m_source;
  std::string m_last_status;
};

const char* remote_type_name(FirebaseRemoteConfigHandler::Type t);

}  // namespace ks
