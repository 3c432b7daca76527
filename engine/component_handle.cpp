#include "engine/component_handle.h"

#include "engine/component.h"

namespace ks {

ComponentHandle::ComponentHandle(const Component& c) : m_object(c.object().handle()), m_component(&c) {}

Component* ComponentHandle::get() const {
  GameObject* o = m_object.get();
  if (!o || !m_component) return nullptr;
  // Components can be removed from a live object one by one, so the object alone does not say it.
  for (const auto& owned : o->components())
    if (owned.get() == m_component) return owned.get();
  return nullptr;
}

std::function<void()> while_alive(const Component& owner, std::function<void()> fn) {
  if (!fn) return {};
  return [handle = ComponentHandle(owner), fn = std::move(fn)] {
    if (handle) fn();
  };
}

}  // namespace ks
