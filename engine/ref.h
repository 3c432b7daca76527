#pragma once
// References from a component to another scene object or to a component of another object: the one
// kind of field that names something else in a scene. Each holds generational handles, so a reference
// that outlives what it names (a coin destroyed, a scene unloaded) reads as empty instead of touching
// freed memory, and reading one costs two table look-ups, never a walk over the object's components.
#include <functional>

#include "engine/component.h"
#include "engine/object.h"

namespace ks {

/// A scene object, or empty.
class ObjRef {
 public:
  ObjRef() = default;
  ObjRef(GameObject* o) : m_handle(o ? o->handle() : ObjectHandle{}) {}  // NOLINT: set like a plain pointer
  ObjRef(GameObject& o) : m_handle(o.handle()) {}                        // NOLINT
  ObjRef(ObjectHandle h) : m_handle(h) {}                                // NOLINT
  /// The object, or nullptr when unset or destroyed.
  GameObject* get() const { return m_handle.get(); }
  GameObject* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool is_valid() const { return get() != nullptr; }
  bool operator==(const ObjRef& o) const { return m_handle == o.m_handle; }
  ObjectHandle handle() const { return m_handle; }

 private:
  ObjectHandle m_handle;
};

/// A component of some scene object, or empty.
template <class T>
class Ref {
 public:
  Ref() = default;
  // NOLINTNEXTLINE: set like a plain pointer
  Ref(T* c) : m_object(c ? &c->object() : nullptr), m_component(c ? c->handle() : ComponentHandle{}), m_ptr(c) {}
  Ref(T& c) : Ref(&c) {}  // NOLINT
  /// The component, or nullptr when unset, or when its object or the component itself is gone.
  /// The object is checked as well as the component: an object being destroyed reads as gone before
  /// its components are deleted.
  T* get() const {
    if (!m_ptr || !m_object.get() || !m_component.get()) return nullptr;
    return m_ptr;
  }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  /// Whether a component was ever set, gone or not.
  bool is_set() const { return m_ptr != nullptr; }
  bool operator==(const Ref& o) const { return m_component == o.m_component && m_object == o.m_object; }

 private:
  ObjRef m_object;
  ComponentHandle m_component;
  T* m_ptr = nullptr;
};

/// `fn` wrapped so that it runs only while `owner` exists; empty when `fn` is. For callbacks that outlive
/// the call that handed them over (an advert that answers seconds later): capture this, never `this`.
inline std::function<void()> while_alive(const Component& owner, std::function<void()> fn) {
  if (!fn) return {};
  return [owner_ref = Ref<const Component>(&owner), fn = std::move(fn)] {
    if (owner_ref) fn();
  };
}

}  // namespace ks
