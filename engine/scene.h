#pragma once
// Scenes: a named set of root objects, built by a registered builder function.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace ks {

class Scene {
 public:
  Scene(std::string name, int build_index) : m_name(std::move(name)), m_build_index(build_index) {}
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return m_name; }
  /// Index in the build table; -1 for the scene of objects that survive scene changes.
  int build_index() const { return m_build_index; }
  /// Creates an object (active) under parent, or as a root of this scene.
  GameObject& create(std::string name, GameObject* parent = nullptr);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return m_roots; }
  /// First object of that name, hierarchy order (inactive ones included).
  GameObject* find(std::string_view name) const;
  /// True while its builder runs: callbacks wait until the build is done.
  bool building() const { return m_building; }

 private:
  friend class Engine;
  friend class GameObject;
  std::string m_name;
  int m_build_index;
  std::vector<std::unique_ptr<GameObject>> m_roots;
  bool m_building = false;
};

/// Thrown by a scene builder whose data is bad: the scene does not load, the game goes on.
struct SceneBuildError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using SceneBuilder = std::function<void(Scene&)>;

enum class LoadMode { Replace, Additive };

}  // namespace ks
