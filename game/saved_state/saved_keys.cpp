#include "game/saved_state/saved_keys.h"

#include "engine/prefs_store.h"
#include "game/saved_state/level_blocks.h"

namespace saved_keys {
namespace {

std::string joined(std::string_view prefix, int number) {
  std::string key(prefix);
  key += std::to_string(number);
  return key;
}

}  // namespace

std::string vehicle_unlock_key(std::string_view vehicle_object_name) {
  std::string key(vehicle_object_name);
  key += IsUnlock;
  return key;
}

std::string buyed_vehicle_key(int index) { return joined(buyedvehicle, index); }

std::string total_level_unlock_key(int mode) { return joined(Total_level_Unlock, mode); }

std::string selected_level_key(int mode) { return joined(SelectedLevel, mode); }

void raise_level_counter(ks::PrefsStore& store, int level) {
  const std::string_view key = level_blocks::counter_key(level);
  if (key.empty()) return;
  const int counter = store.get_int(key);
  // Replaying an older level of the block leaves the counter alone.
  if (level + 1 < counter + level_blocks::counter_first_level(level)) return;
  store.set_int(key, counter + 1);
  store.save();
}

}  // namespace saved_keys
