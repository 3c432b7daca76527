#pragma once
// References from a gameplay component to scene objects and to components of other objects, as the
// scene builders set them. Each holds a generational handle, so a reference that outlives what it
// names (a coin destroyed, a scene unloaded) reads as empty instead of touching freed memory.
//
// Also the few one-line helpers every classic component uses: show and hide an optional object, and
// look up a per-level array entry with a log line instead of running off its end.
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "engine/object.h"

namespace ks {

/// A scene object set per scene, or empty.
class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(GameObject* o) : m_handle(o ? o->handle() : ObjectHandle{}) {}  // NOLINT: set like a plain pointer
  ObjRef(GameObject& o) : m_handle(o.handle()) {}                        // NOLINT
  /// The object, or nullptr when unset or destroyed.
  GameObject* get() const { return m_handle.get(); }
  GameObject* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjRef& o) const { return m_handle == o.m_handle; }
  ObjectHandle handle() const { return m_handle; }

 private:
  ObjectHandle m_handle;
};

/// A component of some scene object set per scene, or empty.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* c) : m_object(c ? &c->object() : nullptr), m_ptr(c) {}  // NOLINT: set like a plain pointer
  Ref(T& c) : m_object(&c.object()), m_ptr(&c) {}                 // NOLINT
  /// The component, or nullptr when unset, or when its object or the component itself is gone.
  T* get() const {
    GameObject* o = m_object.get();
    if (!o || !m_ptr) return nullptr;
    for (const auto& c : o->components())
      if (c.get() == m_ptr) return m_ptr;
    return nullptr;
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  ObjRef m_object;
  T* m_ptr = nullptr;
};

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
