#include "engine/object.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace ks {

GameObject::GameObject(std::string name, Scene* scene) : m_name(std::move(name)), m_scene(scene) {}

GameObject::~GameObject() {
  // Children first, then components in reverse order of addition.
  m_children.clear();
  while (!m_components.empty()) m_components.pop_back();
}

void GameObject::set_active(bool on) {
  if (m_active_self == on) return;
  m_active_self = on;
  if (m_scene && m_scene->building()) {
    // During a build, activity is settled once the builder is done.
    return;
  }
  // A root has no parent to hide it, so it is treated as having an active one.
  refresh_activity(m_parent ? m_parent->m_active_in_hierarchy : true);
}

void GameObject::refresh_activity(bool parent_active) {
  const bool now = parent_active && m_active_self;
  // No change here means none for the descendants, so the walk stops. Hiding a child of an already
  // hidden parent therefore runs no callbacks.
  if (now == m_active_in_hierarchy) return;
  m_active_in_hierarchy = now;
  if (!has_engine()) return;
  Engine& e = engine();
  if (now) {
    // Components first (created, then enabled), then the children, so a parent is ready first.
    for (size_t i = 0; i < m_components.size(); ++i) {
      // The loop goes by index and rereads the size because a callback may add components and
      // reallocate the vector. The reference is to the component itself, not the vector slot, so
      // it survives that.
      Component& c = *m_components[i];
      if (c.m_destroyed) continue;
      if (!c.m_created) e.run_created(c);
      // Tested after run_created, since that callback may have hidden the object, disabled the
      // component or already made it live.
      if (m_active_in_hierarchy && c.m_enabled && !c.m_live) e.component_live_changed(c);
    }
    if (!m_active_in_hierarchy) return;  // a callback hid it again
  } else {
    for (size_t i = 0; i < m_components.size(); ++i) {
      Component& c = *m_components[i];
      if (c.m_live) e.component_live_changed(c);
      // Outside the m_live test, so sequences owned by a disabled component stop as well.
      e.sequences().stop_owned_by(&c);
    }
  }
  // Passes the field, not `now`, because a callback above may have changed it in the meantime.
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->refresh_activity(m_active_in_hierarchy);
}

// Walks one path part at a time through direct children: "a/b" takes the first child named "a",
// then looks for "b" in it. There is no backtracking, so a second sibling also named "a" is not
// tried.
GameObject* GameObject::find_child(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (auto& ch : cur->m_children)
      if (ch->m_name == part) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  // An empty path never leaves this object and gives nullptr, not the object itself.
  return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

GameObject* GameObject::find_in_subtree(std::string_view name) {
  if (m_name == name) return this;
  for (auto& ch : m_children)
    if (auto* f = ch->find_in_subtree(name)) return f;
  return nullptr;
}

size_t GameObject::sibling_index() const {
  const auto& list = m_parent ? m_parent->m_children : m_scene->m_roots;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

void GameObject::set_scene_recursive(Scene* s) {
  // The scene decides the draw order of widgets in different scenes.
  if (m_has_widget) note_widget_change();
  m_scene = s;
  for (auto& ch : m_children) ch->set_scene_recursive(s);
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
  if (parent == m_parent) return;
  for (GameObject* p = parent; p; p = p->m_parent)
    if (p == this) {
      log_error("cannot make '{}' a child of its own descendant '{}'", m_name, parent->m_name);
      return;
    }
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossy_scale();

  auto& from = m_parent ? m_parent->m_children : m_scene->m_roots;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& u) { return u.get() == this; });
  std::unique_ptr<GameObject> self = std::move(*it);
  from.erase(it);
  m_parent = parent;
  if (parent) {
    if (parent->m_scene != m_scene) set_scene_recursive(parent->m_scene);
    parent->m_children.push_back(std::move(self));
  } else {
    m_scene->m_roots.push_back(std::move(self));
  }
  if (keep_world) {
    if (parent) {
      const Quat pr = parent->rotation();
      const Vec3 ps = parent->lossy_scale();
      m_local_rot = glm::inverse(pr) * wr;
      m_local_pos = (glm::inverse(pr) * (wp - parent->position())) / ps;
      m_local_scale = ws / ps;
    } else {
      m_local_pos = wp;
      m_local_rot = wr;
      m_local_scale = ws;
    }
  }
  mark_placement_dirty();
  // A canvas's place in the hierarchy decides its draw order, whatever it carries.
  note_widget_change();
  refresh_activity(parent ? parent->m_active_in_hierarchy : true);
}

std::string GameObject::path() const {
  std::string p = m_name;
  for (const GameObject* o = m_parent; o; o = o->m_parent) p = o->m_name + "/" + p;
  return (m_scene ? m_scene->name() : std::string("?")) + "/" + p;
}

namespace {
thread_local uint64_t t_watched_moves = 0;
}  // namespace

uint64_t GameObject::watched_moves() { return t_watched_moves; }

void GameObject::mark_placement_dirty() {
  m_world_dirty = true;
  m_basis_inverse_stale = true;
  ++m_version;
  if (m_watched) ++t_watched_moves;
  for (auto& ch : m_children) ch->mark_placement_dirty();
}

void GameObject::update_world() const {
  if (!m_world_dirty) return;
  // translate * rotate * scale written out: the rotation's columns scaled, the position as the last
  // column (the same numbers as the matrix products, without two of them).
  Mat4 local = glm::mat4_cast(m_local_rot);
  local[0] *= m_local_scale.x;
  local[1] *= m_local_scale.y;
  local[2] *= m_local_scale.z;
  local[3] = Vec4(m_local_pos, 1.0f);
  if (m_parent) {
    m_world = m_parent->world_matrix() * local;
    m_world_rot = m_parent->rotation() * m_local_rot;
  } else {
    m_world = local;
    m_world_rot = m_local_rot;
  }
  m_world_dirty = false;
}

const Mat4& GameObject::world_matrix() const {
  update_world();
  return m_world;
}

void GameObject::set_local_position(Vec3 p) {
  m_local_pos = p;
  mark_placement_dirty();
  if (m_has_widget) note_widget_change();
}
void GameObject::set_local_rotation(Quat q) {
  m_local_rot = glm::normalize(q);
  mark_placement_dirty();
}
void GameObject::set_local_scale(Vec3 s) {
  m_local_scale = s;
  mark_placement_dirty();
  if (m_has_widget) note_widget_change();
}

Vec3 GameObject::position() const { return Vec3(world_matrix()[3]); }
Quat GameObject::rotation() const {
  update_world();
  return m_world_rot;
}
Vec3 GameObject::lossy_scale() const {
  Vec3 s = m_local_scale;
  for (const GameObject* o = m_parent; o; o = o->m_parent) s *= o->m_local_scale;
  return s;
}

// A world point in the space of the parent's world matrix. The matrix is affine (translate, rotate,
// scale down the tree), so inverting its 3x3 part is enough: half the work of a 4x4 inverse. The
// inverse is kept until the parent next moves, so children placed one after another share it.
const glm::mat3& GameObject::world_basis_inverse() const {
  if (!m_basis_inverse) m_basis_inverse = std::make_unique<glm::mat3>();
  if (m_basis_inverse_stale) {
    *m_basis_inverse = glm::inverse(glm::mat3(world_matrix()));
    m_basis_inverse_stale = false;
  }
  return *m_basis_inverse;
}

Vec3 GameObject::to_parent_space(Vec3 p) const {
  return m_parent->world_basis_inverse() * (p - Vec3(m_parent->world_matrix()[3]));
}

void GameObject::set_position(Vec3 p) {
  if (m_parent) {
    m_local_pos = to_parent_space(p);
  } else {
    m_local_pos = p;
  }
  mark_placement_dirty();
  if (m_has_widget) note_widget_change();
}

void GameObject::set_rotation(Quat q) {
  // World rotation is parent * local, so the local one is inverse(parent) * q. Normalizing keeps
  // rounding errors from building up over repeated turns.
  m_local_rot = glm::normalize(m_parent ? glm::inverse(m_parent->rotation()) * q : q);
  mark_placement_dirty();
}

void GameObject::set_position_and_rotation(Vec3 p, Quat q) {
  // One dirty walk of the subtree for both: physics places every moving body this way each step.
  if (m_parent) {
    m_local_pos = to_parent_space(p);
    m_local_rot = glm::normalize(glm::inverse(m_parent->rotation()) * q);
  } else {
    m_local_pos = p;
    m_local_rot = glm::normalize(q);
  }
  mark_placement_dirty();
  if (m_has_widget) note_widget_change();
}

uint32_t GameObject::placement_version() const { return m_version; }

Component* GameObject::find_op_owner(std::string_view op) const {
  for (auto& c : m_components)
    if (!c->m_destroyed && c->find_op(op)) return c.get();
  return nullptr;
}

void GameObject::attach(std::unique_ptr<Component> c) {
  Component& ref = *c;
  ref.m_object = this;
  if (ref.m_ui_tag) {
    m_has_widget = true;
    note_widget_change();
  }
  if (has_engine()) engine().register_component(ref);
  m_components.push_back(std::move(c));
  if (m_scene && m_scene->building()) return;
  if (m_active_in_hierarchy && has_engine()) {
    engine().run_created(ref);
    if (ref.m_enabled && m_active_in_hierarchy && !ref.m_live && !ref.m_destroyed) engine().component_live_changed(ref);
  }
}

}  // namespace ks
