#pragma once
// Scene objects: name, tag, active flag, parent and ordered children, placement, components.
//
// An object is active in the hierarchy when it and all its ancestors are active. Showing and hiding
// an object is set_active(true/false); most game logic is exactly that.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace ks {

class Scene;
class GameObject;

/// A generational reference to an object: safe to keep after the object is gone.
struct ObjectHandle {
  uint32_t index = UINT32_MAX;
  uint32_t generation = 0;
  GameObject* get() const;
  bool is_valid() const { return get() != nullptr; }
  bool operator==(const ObjectHandle&) const = default;
};

/// The component as a T, or nullptr. A dynamic_cast compares type names along the class's bases,
/// which made component lookups in per-frame code a large share of a level's frame. Widget parts
/// (engine/ui.h) carry a family tag, so a lookup of one skips every other component at once and a
/// family's own base needs no cast at all; any other T keeps, per thread, the answers for the last
/// few classes it met (the cast's offset, or none), keyed by their type_info.
template <class T>
T* cast_component(Component* c) {
  if constexpr (requires { T::kUiTag; }) {
    if (c->ui_tag() != T::kUiTag) return nullptr;
    if constexpr (std::is_same_v<T, typename T::UiFamily>) return static_cast<T*>(c);
  }
  struct Seen {
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;
    bool is_t = false;
  };
  constexpr unsigned kSeen = 16;
  thread_local Seen seen[kSeen];
  thread_local unsigned next = 0;
  const std::type_info* type = &typeid(*c);
  for (const Seen& k : seen)
    if (k.type == type) return k.is_t ? reinterpret_cast<T*>(reinterpret_cast<std::intptr_t>(c) + k.offset) : nullptr;
  T* t = dynamic_cast<T*>(c);
  const std::ptrdiff_t offset = t ? reinterpret_cast<std::intptr_t>(t) - reinterpret_cast<std::intptr_t>(c) : 0;
  seen[next++ % kSeen] = {type, offset, t != nullptr};
  return t;
}

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  // ---- identity ----
  const std::string& name() const { return m_name; }
  void set_name(std::string name) { m_name = std::move(name); }
  const std::string& tag() const { return m_tag; }
  void set_tag(std::string tag) { m_tag = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return m_tag == tag; }
  int layer() const { return m_layer; }
  void set_layer(int layer) { m_layer = layer; }
  ObjectHandle handle() const { return m_handle; }
  Scene* scene() const { return m_scene; }
  /// Asked to be destroyed (it goes at the end of the frame).
  bool is_destroying() const { return m_destroying; }

  // ---- activity ----
  bool active_self() const { return m_active_self; }
  bool active_in_hierarchy() const { return m_active_in_hierarchy; }
  /// Shows or hides the object; callbacks of the whole subtree run before this returns.
  void set_active(bool on);

  // ---- hierarchy ----
  GameObject* parent() const { return m_parent; }
  size_t child_count() const { return m_children.size(); }
  /// Child by index, or nullptr when out of range.
  GameObject* child(size_t i) const { return i < m_children.size() ? m_children[i].get() : nullptr; }
  /// Child by name, or by a path of names joined by '/'; nullptr when absent.
  GameObject* find_child(std::string_view path) const;
  /// First object of that name in this subtree (this one included), hierarchy order.
  GameObject* find_in_subtree(std::string_view name);
  size_t sibling_index() const;
  /// Re-parents; keep_world keeps the world placement (else the local one). nullptr makes it a root.
  void set_parent(GameObject* parent, bool keep_world = true);
  const std::vector<std::unique_ptr<GameObject>>& children() const { return m_children; }
  /// "Scene/Root/Child" path used by scripts and dumps.
  std::string path() const;

  // ---- placement ----
  Vec3 local_position() const { return m_local_pos; }
  Quat local_rotation() const { return m_local_rot; }
  Vec3 local_scale() const { return m_local_scale; }
  void set_local_position(Vec3 p);
  void set_local_rotation(Quat q);
  void set_local_scale(Vec3 s);
  Vec3 position() const;
  Quat rotation() const;
  /// Product of the scales up the hierarchy (ignores skew).
  Vec3 lossy_scale() const;
  void set_position(Vec3 p);
  void set_rotation(Quat q);
  void set_position_and_rotation(Vec3 p, Quat q);
  const Mat4& world_matrix() const;
  Vec3 forward() const { return forward_of(rotation()); }
  Vec3 right() const { return right_of(rotation()); }
  Vec3 up() const { return up_of(rotation()); }
  /// Grows each time this object's world placement changes (its own or an ancestor's move).
  uint32_t placement_version() const;
  /// From now on every placement change of this object counts in watched_moves() (it stays so).
  /// Physics watches the objects of its static colliders, so a step where none of them moved can
  /// skip reading their versions.
  void watch_placement() { m_watched = true; }
  /// Placement changes of watched objects so far on this thread.
  static uint64_t watched_moves();
  /// Has had a widget part (a component with a ui_tag()), or lies on the way from a shown widget to
  /// its scene's root (the UI system marks what its lists walk): its moves, scales and components
  /// count as widget changes (see widget_version()).
  bool in_widget_tree() const { return m_has_widget; }
  void mark_widget_tree() const { m_has_widget = true; }

  // ---- components ----
  template <class T, class... A>
  T& add_component(A&&... args) {
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }
  template <class T>
  T* get_component() const {
    for (auto& c : m_components)
      if (auto* t = cast_component<T>(c.get()); t && !c->m_destroyed) return t;
    return nullptr;
  }
  template <class T>
  void get_components(std::vector<T*>& out) const {
    for (auto& c : m_components)
      if (auto* t = cast_component<T>(c.get()); t && !c->m_destroyed) out.push_back(t);
  }
  /// This object first, then its subtree in hierarchy order; inactive ones only when asked.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const {
    if (!include_inactive && !m_active_in_hierarchy) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (auto& ch : m_children)
      if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const {
    if (!include_inactive && !m_active_in_hierarchy) return;
    get_components(out);
    for (auto& ch : m_children) ch->get_components_in_children(out, include_inactive);
  }
  template <class T>
  T* get_component_in_parent() const {
    for (const GameObject* o = this; o; o = o->m_parent)
      if (auto* t = o->get_component<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
  /// First component carrying an operation of this name (what a scenario `call` reaches).
  Component* find_op_owner(std::string_view op) const;

  // ---- templates ----
  /// Makes this object a template: copies are built by this function on a fresh root.
  void set_template(std::function<void(GameObject& copy)> build) { m_template = std::move(build); }
  const std::function<void(GameObject&)>& template_builder() const { return m_template; }

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;
  GameObject(std::string name, Scene* scene);

  void attach(std::unique_ptr<Component> c);
  void mark_placement_dirty();
  void update_world() const;
  const glm::mat3& world_basis_inverse() const;
  Vec3 to_parent_space(Vec3 p) const;
  void refresh_activity(bool parent_active);
  void set_scene_recursive(Scene* s);

  std::string m_name;
  std::string m_tag = "Untagged";
  int m_layer = 0;
  ObjectHandle m_handle;
  Scene* m_scene = nullptr;
  GameObject* m_parent = nullptr;
  std::vector<std::unique_ptr<GameObject>> m_children;
  std::vector<std::unique_ptr<Component>> m_components;
  std::function<void(GameObject&)> m_template;
  // The inverse of the world matrix's 3x3 part, made when a child is first placed in world space
  // after this object moved (a wheel placed each frame on its moving car, traffic cars on the level
  // root): only objects that serve as such parents hold one.
  mutable std::unique_ptr<glm::mat3> m_basis_inverse;

  Vec3 m_local_pos{0.0f};
  Quat m_local_rot{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 m_local_scale{1.0f};
  mutable Mat4 m_world{1.0f};
  mutable Quat m_world_rot{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool m_world_dirty = true;
  bool m_watched = false;
  mutable bool m_basis_inverse_stale = true;
  mutable uint32_t m_version = 0;

  bool m_active_self = true;
  bool m_active_in_hierarchy = false;
  bool m_destroying = false;
  mutable bool m_has_widget = false;
};

}  // namespace ks
