#pragma once
// The remote-configuration handler, in its first form: a fixed table of remote values (RemoteData)
// filled from the shipped defaults, and the key look-ups the menu and the advert switches use. The
// fetch from the remote-configuration service replaces what fills the table; the look-ups stay.
//
// Only one handler is published: a later one stays unregistered. A handler on a root object keeps
// its object across scene changes, so the table outlives the splash.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"

namespace ks {

class FirebaseRemoteConfigHandler : public Component {
 public:
  enum class Type { String = 0, Number = 1, Bool = 2 };
  struct remoteData {
    std::string key;
    std::string value;
    std::string defaultvalue;
    Type valueType = Type::String;
  };

  ~FirebaseRemoteConfigHandler() override;
  std::string_view type_name() const override { return "FirebaseRemoteConfigHandler"; }

  /// The registered handler, or nullptr.
  static inline FirebaseRemoteConfigHandler* Instance = nullptr;

  /// In the fixed order the advert switches copy from (positions 0 to 32 at least).
  std::vector<remoteData> RemoteData;
  bool initialized = false;

  /// The value of the first entry whose key is exactly `key`; nothing when none matches.
  std::optional<std::string> GetRemoteDataValueByString(std::string_view key) const;
  /// The value at `index`; nothing when the index is outside the table.
  std::optional<std::string> GetRemoteDataValueByIndex(int index) const;

  /// The shipped default table: every advert placement "True", the two cross-promotion links empty.
  static std::vector<remoteData> default_table();

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_created() override;
};

}  // namespace ks
