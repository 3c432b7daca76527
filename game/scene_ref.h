#pragma once
// The few one-line helpers every classic component uses beside its references (engine/ref.h): show
// and hide an optional object, and look up a per-level array entry with a log line instead of running
// off its end.
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace ks {

/// Shows or hides an object when it is set.
inline void set_shown(const ObjRef& o, bool on) {
  if (GameObject* g = o.get()) g->set_active(on);
}
inline void show(const ObjRef& o) { set_shown(o, true); }
inline void hide(const ObjRef& o) { set_shown(o, false); }
/// Whether the object is set and shown (its own flag, as the panels test it).
inline bool shown(const ObjRef& o) {
  GameObject* g = o.get();
  return g && g->active_self();
}

/// The entry `index` of a per-level (or per-vehicle) array, or nullptr with a log line naming the
/// owner and the array when the index runs past it: a level number the scene has no entry for must
/// not take the session down.
template <class T>
const T* entry_or_log(const std::vector<T>& array, int index, std::string_view owner, std::string_view array_name) {
  if (index >= 0 && size_t(index) < array.size()) return &array[size_t(index)];
  log_warning("{}: no entry {} in {} ({} entries); step skipped", owner, index, array_name, array.size());
  return nullptr;
}

}  // namespace ks
