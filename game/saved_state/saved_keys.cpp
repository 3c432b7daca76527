#include "game/saved_state/saved_keys.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/engine.h"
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
  const int32_t counter = store.get_int(key);
  // Replaying an older level of the block leaves the counter alone (compared in 64 bits: a stored
  // counter may be anything).
  if (int64_t(level) + 1 < int64_t(counter) + level_blocks::counter_first_level(level)) return;
  const int32_t raised = saturating_add(counter, 1);
  if (raised == counter) return;  // already at the limit: nothing to write
  store.set_int(key, raised);
  store.save();
}

int32_t saturating_add(int32_t a, int32_t b) {
  const int64_t sum = int64_t(a) + int64_t(b);
  return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

ks::PrefsStore* running_store() {
  return ks::has_engine() && ks::engine().has_prefs() ? &ks::engine().prefs() : nullptr;
}

int saved_int(std::string_view key) {
  ks::PrefsStore* p = running_store();
  return p ? p->get_int(key) : 0;
}

void save_int(std::string_view key, int value) {
  if (ks::PrefsStore* p = running_store()) p->set_int(key, value);
}

}  // namespace saved_keys
