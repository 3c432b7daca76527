#pragma once
// The engine: one per run. Owns the scenes, the clock, the timed sequences, the scheduled calls, the
// input state and the systems (physics, UI pointer events, audio) that the frame loop drives.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/sequence.h"
#include "engine/time.h"

namespace ks {

class PrefsStore;

/// A subsystem the frame loop drives. Every hook has an empty default.
class System {
 public:
  virtual ~System() = default;
  /// One physics step of dt game seconds, after the per-step callbacks.
  virtual void fixed_step(float /*dt*/) {}
  /// Input and pointer events phase.
  virtual void input_phase() {}
  /// After after-frame callbacks (cameras have moved): e.g. audio and effects that follow.
  virtual void late_phase() {}
  /// An object is about to be destroyed (its components still exist).
  virtual void on_object_destroyed(GameObject& /*o*/) {}
  /// A component is about to be deleted.
  virtual void on_component_removed(Component& /*c*/) {}
};

enum class Platform { Desktop, Mobile };

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // ---- the frame ----
  /// Runs one whole frame of `unscaled_dt` real seconds (see component.h for the order).
  void frame(float unscaled_dt);
  GameTime& time() { return m_time; }
  const GameTime& time() const { return m_time; }
  void set_time_scale(float s) { m_time.scale = s < 0 ? 0 : s; }
  float time_scale() const { return m_time.scale; }
  Input& input() { return m_input; }

  // ---- systems ----
  void add_system(System* s) { m_systems.push_back(s); }
  void remove_system(System* s);

  // ---- scenes ----
  /// Adds a scene to the build table; its build index is its place in the table.
  int register_scene(std::string name, SceneBuilder builder);
  int scene_count() const { return int(m_table.size()); }
  const std::string& scene_name(int build_index) const { return m_table.at(size_t(build_index)).name; }
  /// Build index of a scene name, or -1.
  int scene_index(std::string_view name) const;
  /// Loads at the end of this frame (replacing destroys every object not marked to survive).
  void load_scene(int build_index, LoadMode mode = LoadMode::Replace);
  void load_scene(std::string_view name, LoadMode mode = LoadMode::Replace);
  /// Loads over several frames: progress 0..1; with allow_activation false it stops at 0.9.
  std::shared_ptr<AsyncOperation> load_scene_async(int build_index, LoadMode mode = LoadMode::Replace);
  std::shared_ptr<AsyncOperation> load_scene_async(std::string_view name, LoadMode mode = LoadMode::Replace);
  /// Loads right now, outside the frame (start-up and tests).
  Scene* load_scene_now(int build_index, LoadMode mode = LoadMode::Replace);
  Scene* active_scene() const { return m_active; }
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return m_scenes; }
  Scene* find_scene(std::string_view name) const;
  /// The scene of objects kept across scene changes.
  Scene& persistent_scene();
  /// Keeps a root object alive across replacing loads.
  void keep_across_scenes(GameObject& root);

  // ---- objects ----
  /// Creates a root object in the active scene (or the persistent one when no scene is loaded).
  GameObject& create_object(std::string name);
  /// Destroys at the end of this frame, or after `delay` seconds of game time.
  void destroy(GameObject& o, float delay = 0.0f);
  void destroy_component(Component& c);
  /// A copy of a template at a placement, as a root of the active scene.
  GameObject& instantiate(const GameObject& tmpl, Vec3 position, Quat rotation);
  /// First active object of that name in any loaded scene, hierarchy order.
  GameObject* find_object(std::string_view name) const;
  /// "Scene/Obj/Child" or "//Name" (first of that name anywhere, inactive included).
  GameObject* find_path(std::string_view path) const;
  /// Every object of every loaded scene, hierarchy order (persistent scene last).
  void for_each_object(const std::function<void(GameObject&)>& fn) const;
  template <class T>
  T* find_component() const {
    T* found = nullptr;
    for_each_object([&](GameObject& o) {
      if (!found && o.active_in_hierarchy())
        if (auto* t = o.get_component<T>(); t && t->enabled()) found = t;
    });
    return found;
  }
  template <class T>
  void find_components(std::vector<T*>& out, bool include_inactive = false) const {
    for_each_object([&](GameObject& o) {
      if (include_inactive || o.active_in_hierarchy()) o.get_components(out);
    });
  }
  GameObject* object_at(uint32_t index, uint32_t generation) const {
    if (index >= m_objects.size() || m_generations[index] != generation) return nullptr;
    return m_objects[index];
  }
  Component* component_at(uint32_t index, uint32_t generation) const {
    if (index >= m_components.size() || m_component_generations[index] != generation) return nullptr;
    return m_components[index];
  }

  // ---- services ----
  SequenceScheduler& sequences() { return m_sequences; }
  void set_prefs(PrefsStore* p) { m_prefs = p; }
  PrefsStore& prefs();
  bool has_prefs() const { return m_prefs != nullptr; }
  Platform platform() const { return m_platform; }
  void set_platform(Platform p) { m_platform = p; }
  /// Application quit asked by the game (the loop ends after this frame).
  void quit() { m_quit = true; }
  bool quit_requested() const { return m_quit; }
  /// Takes a quit back (a harness that answers a quit by starting over).
  void cancel_quit() { m_quit = false; }
  /// Screen never sleeps (recorded; the window honours it).
  bool never_sleep = false;
  int target_frame_rate = -1;
  int vsync_count = 1;

  // ---- scheduled calls (Component::invoke uses these) ----
  void schedule_call(Component& c, std::string_view op, float delay, float rate, bool repeating);
  void cancel_calls(const Component& c, std::string_view op);  // empty op: all
  bool has_calls(const Component& c, std::string_view op) const;

  // ---- internal, for GameObject/Component ----
  void register_object(GameObject& o);
  void component_live_changed(Component& c);
  void run_created(Component& c);
  void component_destroyed_now(Component& c);
  void register_component(Component& c);
  void release_component(Component& c);

 private:
  struct TableEntry {
    std::string name;
    SceneBuilder builder;
  };
  struct PendingLoad {
    int index;
    LoadMode mode;
    std::shared_ptr<AsyncOperation> op;
    int frames = 0;
  };
  struct Call {
    Component* comp;
    ObjectHandle owner;
    std::string op;
    double due;
    float rate;
    bool repeating;
    uint64_t order;
  };
  struct TimedDestroy {
    ObjectHandle obj;
    double due;
  };

  Scene* build_scene(int index, LoadMode mode);
  void flush_destroys();
  void process_loads();
  void destroy_now(GameObject& o);
  void run_starts();
  void run_calls();
  template <class F>
  void run_list(int which, uint8_t unused_bit, F&& f);
  void compact_lists();

  GameTime m_time;
  Input m_input;
  SequenceScheduler m_sequences;
  std::vector<System*> m_systems;
  std::vector<TableEntry> m_table;
  std::vector<std::unique_ptr<Scene>> m_scenes;
  std::unique_ptr<Scene> m_persistent;
  Scene* m_active = nullptr;
  std::vector<PendingLoad> m_loads;
  std::vector<GameObject*> m_objects;  // by handle index
  std::vector<uint32_t> m_generations;
  std::vector<uint32_t> m_free_slots;
  // Components by handle index, as for objects; a slot is given back when the component is deleted.
  std::vector<Component*> m_components;
  std::vector<uint32_t> m_component_generations;
  std::vector<uint32_t> m_free_component_slots;
  // Enabled, shown components whose class uses the per-frame, after-frame and per-step callbacks;
  // emptied slots are compacted at the end of the frame.
  std::vector<Component*> m_lists[3];
  bool m_list_holes = false;
  std::vector<Component*> m_pending_start;
  std::vector<ObjectHandle> m_destroy_queue;
  std::vector<Component*> m_component_destroy_queue;
  std::vector<TimedDestroy> m_timed_destroys;
  std::vector<Call> m_calls;
  uint64_t m_call_order = 0;
  double m_fixed_accum = 0;
  PrefsStore* m_prefs = nullptr;
  Platform m_platform = Platform::Desktop;
  bool m_quit = false;
};

/// The running engine (there is exactly one while a run or a test is going on).
Engine& engine();
bool has_engine();

}  // namespace ks
