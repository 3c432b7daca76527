#pragma once
// A handle on a component for callbacks that outlive the call that handed them over: an advert
// that answers seconds later, a cutscene's stopped handler, a listener kept by a persistent object.
// It reads as empty once the component or its object is gone, so the callback is dropped instead
// of running on freed memory. Capture one of these (or use while_alive), never `this`.
#include <functional>

#include "engine/object.h"

namespace ks {

class Component;

class ComponentHandle {
 public:
  ComponentHandle() = default;
  explicit ComponentHandle(const Component& c);
  /// The component, or nullptr once it or its object has been destroyed.
  Component* get() const;
  explicit operator bool() const { return get() != nullptr; }

 private:
  ObjectHandle m_object;
  const Component* m_component = nullptr;
};

/// `fn` wrapped so that it runs only while `owner` exists; empty when `fn` is.
std::function<void()> while_alive(const Component& owner, std::function<void()> fn);

}  // namespace ks
