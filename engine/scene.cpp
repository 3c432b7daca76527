/*
 * Builds the scene's tree of owned objects, registering each with the engine if there is one, and
 * searches it by name.
 */
#include "engine/scene.h"

#include "engine/engine.h"

namespace ks {

Scene::~Scene() { m_roots.clear(); }

GameObject& Scene::create(std::string name, GameObject* parent) {
  std::unique_ptr<GameObject> o(new GameObject(std::move(name), this));
  GameObject& ref = *o;
  if (has_engine()) engine().register_object(ref);
  if (parent) {
    ref.m_parent = parent;
    // A child joins its parent's scene, which may differ from the one create was called on.
    ref.m_scene = parent->m_scene;
    parent->m_children.push_back(std::move(o));
  } else {
    m_roots.push_back(std::move(o));
  }
  if (!m_building) ref.refresh_activity(parent ? parent->active_in_hierarchy() : true);
  return ref;
}

GameObject* Scene::find(std::string_view name) const {
  for (auto& r : m_roots)
    if (auto* f = r->find_in_subtree(name)) return f;
  return nullptr;
}

}  // namespace ks
