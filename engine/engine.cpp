#include "engine/engine.h"

#include <algorithm>
#include <cassert>

#include "engine/log.h"
#include "engine/main_thread.h"

namespace ks {
namespace {
Engine* g_engine = nullptr;
}

// Precondition: an Engine is alive. Code that may run before one is created or after it is gone
// asks has_engine() first.
Engine& engine() {
  assert(g_engine && "no engine is running: create a ks::Engine first");
  return *g_engine;
}
bool has_engine() { return g_engine != nullptr; }

// Handles are read many times a frame (a component's references to the objects it drives): here,
// next to the running engine, each is one call with the slot lookup inlined.
GameObject* ObjectHandle::get() const { return g_engine ? g_engine->object_at(index, generation) : nullptr; }
Component* ComponentHandle::get() const { return g_engine ? g_engine->component_at(index, generation) : nullptr; }

Engine::Engine() {
  g_engine = this;
  // Kept apart from m_scenes, so a replacing load, which clears m_scenes, leaves its objects
  // alone. Index -1 matches no build index, since those start at 0.
  m_persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
}

Engine::~Engine() {
  // Components may still reach the engine from their destructors: tear down while it is current.
  m_calls.clear();
  m_scenes.clear();
  m_persistent.reset();
  // Work the online clients finished for this run must not land in the next one (tests make many).
  discard_main_thread_posts();
  g_engine = nullptr;
}

PrefsStore& Engine::prefs() {
  assert(m_prefs && "no saved store is open: call Engine::set_prefs first");
  return *m_prefs;
}

// Systems are not owned here. The frame loop walks m_systems with range-for, so adding or removing
// one from inside a system hook would invalidate that walk.
void Engine::remove_system(System* s) { std::erase(m_systems, s); }

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

template <class F>
void Engine::run_list(int which, uint8_t unused_bit, F&& f) {
  // The list is indexed rather than iterated because a callback may enable a component, and the
  // resulting push_back can reallocate the storage.
  auto& list = m_lists[which];
  const size_t n = list.size();  // components added during the pass wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // A hole is a component switched off since the last compaction. One that is live but has not
    // had on_start yet is passed over, so on_start precedes its first update.
    if (!c || !c->m_started) continue;
    f(*c);
    // Once a component's unused bit is set, it leaves this list and component_live_changed will
    // not add it back. The slot is compared again because the callback may have disabled and
    // re-enabled c: its slot i is then empty and m_list_index already names a new slot, which must
    // not be overwritten.
    if (list[i] == c && (c->m_unused & unused_bit)) {
      list[i] = nullptr;
      c->m_list_index[which] = UINT32_MAX;
      m_list_holes = true;
    }
  }
}

// Closes the holes in place, keeping callback order: k never passes the read position, so [A,
// null, B] becomes [A, B] and B's index goes from 2 to 1. Must not run during a pass, which relies
// on slots staying where they are.
void Engine::compact_lists() {
  for (int w = 0; w < 3; ++w) {
    size_t k = 0;
    auto& list = m_lists[w];
    for (Component* c : list)
      if (c) {
        // component_live_changed finds a component's slot through this index, so it has to follow
        // the move.
        c->m_list_index[w] = uint32_t(k);
        list[k++] = c;
      }
    list.resize(k);
  }
  m_list_holes = false;
}

void Engine::frame(float unscaled_dt) {
  GameTime& t = m_time;
  ++t.frame_count;
  t.unscaled_delta = unscaled_dt;
  t.unscaled_time += unscaled_dt;
  const float dt = std::min(unscaled_dt, GameTime::kMaxDelta) * t.scale;
  t.delta = dt;
  t.time += dt;
  m_sequences.set_now(t.time, t.frame_count);

  // Results of the online clients' threads arrive first, so the whole frame sees them.
  run_main_thread_posts();
  run_starts();

  // Physics steps due: per-step callbacks, the step, then (inside the physics system) the trigger
  // and collision callbacks of that step.
  m_fixed_accum += dt;
  int steps = 0;
  while (m_fixed_accum >= GameTime::kFixedDelta - 1e-6 && steps < 8) {
    t.in_fixed_step = true;
    t.delta = GameTime::kFixedDelta;
    t.fixed_time += GameTime::kFixedDelta;
    ++t.fixed_step_count;
    run_list(2, Component::kUnusedFixed, [](Component& c) { c.on_fixed_update(); });
    for (auto* s : m_systems) s->fixed_step(GameTime::kFixedDelta);
    m_fixed_accum -= GameTime::kFixedDelta;
    ++steps;
  }
  if (steps == 8) m_fixed_accum = 0;  // far behind: drop the backlog rather than spiral
  t.in_fixed_step = false;
  t.delta = dt;

  for (auto* s : m_systems) s->input_phase();
  run_list(0, Component::kUnusedUpdate, [](Component& c) { c.on_update(); });
  m_sequences.run_timed(t.time, t.frame_count);
  run_calls();

  if (!m_timed_destroys.empty()) {
    for (size_t i = 0; i < m_timed_destroys.size();) {
      if (m_timed_destroys[i].due <= t.time) {
        if (GameObject* o = m_timed_destroys[i].obj.get()) destroy(*o);
        m_timed_destroys[i] = m_timed_destroys.back();
        m_timed_destroys.pop_back();
      } else {
        ++i;
      }
    }
  }

  run_list(1, Component::kUnusedLate, [](Component& c) { c.on_late_update(); });
  for (auto* s : m_systems) s->late_phase();
  m_sequences.run_end_of_frame();

  flush_destroys();
  process_loads();

  if (m_list_holes) compact_lists();
}

void Engine::run_starts() {
  if (m_pending_start.empty()) return;
  std::vector<Component*> batch;
  // on_start may enable further components; they go into the emptied member list and start next
  // frame, while this batch stays unchanged.
  batch.swap(m_pending_start);
  for (Component* c : batch) {
    if (!c || c->m_started || c->m_destroyed) continue;
    if (!c->m_live) {
      c->m_start_queued = false;  // queued again when it is next enabled and shown
      continue;
    }
    c->m_started = true;
    c->on_start();
  }
}

// ---------------------------------------------------------------------------------------------
// Component lifecycle
// ---------------------------------------------------------------------------------------------

void Engine::run_created(Component& c) {
  if (c.m_created || c.m_destroyed) return;
  // Set before the callback, so a nested call returns at once and on_created runs no more than
  // once.
  c.m_created = true;
  c.on_created();
}

void Engine::component_live_changed(Component& c) {
  const bool want = c.m_enabled && !c.m_destroyed && c.m_object && c.m_object->active_in_hierarchy();
  if (want == c.m_live) return;
  c.m_live = want;
  // A widget part, or any component of a widget's object or of one above it (a pointer handler
  // that presses bubble up to).
  if (c.m_ui_tag || (c.m_object && c.m_object->in_widget_tree())) note_widget_change();
  static constexpr uint8_t kBits[3] = {Component::kUnusedUpdate, Component::kUnusedLate, Component::kUnusedFixed};
  if (want) {
    for (int w = 0; w < 3; ++w)
      if (!(c.m_unused & kBits[w])) {
        c.m_list_index[w] = uint32_t(m_lists[w].size());
        m_lists[w].push_back(&c);
      }
    if (!c.m_started && !c.m_start_queued) {
      c.m_start_queued = true;
      m_pending_start.push_back(&c);
    }
    c.on_enabled();
  } else {
    for (int w = 0; w < 3; ++w) {
      const uint32_t i = c.m_list_index[w];
      if (i < m_lists[w].size() && m_lists[w][i] == &c) {
        m_lists[w][i] = nullptr;
        m_list_holes = true;
      }
      c.m_list_index[w] = UINT32_MAX;
    }
    c.on_disabled();
  }
}

// Runs the end-of-life callbacks but frees nothing; the owner of the memory does that later. A
// live component is switched off first, so on_disabled comes before on_destroyed. The m_destroyed
// flag makes a repeated call do nothing.
void Engine::component_destroyed_now(Component& c) {
  if (c.m_destroyed) return;
  if (c.m_live) {
    c.m_enabled = false;
    component_live_changed(c);
  }
  c.m_destroyed = true;
  m_sequences.stop_owned_by(&c);
  // Calls hold a raw component pointer, so they must be dropped before the component is freed. The
  // empty name cancels them regardless of operation.
  cancel_calls(c, {});
  if (c.m_created) c.on_destroyed();
  for (auto* s : m_systems) s->on_component_removed(c);
  // Entries are nulled instead of erased; run_starts skips them.
  std::replace(m_pending_start.begin(), m_pending_start.end(), &c, static_cast<Component*>(nullptr));
}

// ---------------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------------

void Engine::register_object(GameObject& o) {
  uint32_t idx;
  if (!m_free_slots.empty()) {
    idx = m_free_slots.back();
    m_free_slots.pop_back();
    m_objects[idx] = &o;
  } else {
    idx = uint32_t(m_objects.size());
    m_objects.push_back(&o);
    m_generations.push_back(1);
  }
  o.m_handle = {idx, m_generations[idx]};
}

void Engine::register_component(Component& c) {
  uint32_t idx;
  if (!m_free_component_slots.empty()) {
    idx = m_free_component_slots.back();
    m_free_component_slots.pop_back();
    m_components[idx] = &c;
  } else {
    idx = uint32_t(m_components.size());
    m_components.push_back(&c);
    m_component_generations.push_back(1);
  }
  c.m_handle = {idx, m_component_generations[idx]};
}

void Engine::release_component(Component& c) {
  const uint32_t idx = c.m_handle.index;
  if (idx < m_components.size() && m_components[idx] == &c) {
    m_components[idx] = nullptr;
    ++m_component_generations[idx];
    m_free_component_slots.push_back(idx);
  }
  c.m_handle = {};
}

GameObject& Engine::create_object(std::string name) {
  Scene* s = m_active ? m_active : m_persistent.get();
  return s->create(std::move(name));
}

void Engine::destroy(GameObject& o, float delay) {
  if (delay > 0.0f) {
    m_timed_destroys.push_back({o.handle(), m_time.time + delay});
    return;
  }
  // Repeated requests within a frame queue the object once. Delayed requests do not set the flag,
  // so an object with a pending delay can still be destroyed earlier.
  if (o.m_destroying) return;
  o.m_destroying = true;
  m_destroy_queue.push_back(o.handle());
}

// Callbacks run immediately, but the memory stays until flush_destroys, so a component may destroy
// itself from its own update.
void Engine::destroy_component(Component& c) {
  if (c.m_destroyed) return;
  component_destroyed_now(c);
  m_component_destroy_queue.push_back(&c);
}

void Engine::destroy_now(GameObject& o) {
  if (o.m_active_in_hierarchy) o.refresh_activity(false);
  // Callbacks of the whole subtree while everything still exists, then the memory.
  std::function<void(GameObject&)> teardown = [&](GameObject& g) {
    g.m_destroying = true;
    // Indexed loop, because a callback can append to the vector being walked.
    for (size_t i = 0; i < g.m_components.size(); ++i) component_destroyed_now(*g.m_components[i]);
    for (auto* s : m_systems) s->on_object_destroyed(g);
    for (size_t i = 0; i < g.m_children.size(); ++i) teardown(*g.m_children[i]);
    const uint32_t idx = g.m_handle.index;
    if (idx < m_objects.size() && m_objects[idx] == &g) {
      m_objects[idx] = nullptr;
      // Outstanding handles to this object stop resolving from here on, even before the slot is
      // reused.
      ++m_generations[idx];
      m_free_slots.push_back(idx);
    }
  };
  teardown(o);
  // Erasing the owning pointer from the parent's children, or from the scene's roots, frees the
  // object along with its subtree.
  auto& list = o.m_parent ? o.m_parent->m_children : o.m_scene->m_roots;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == &o; });
  if (it != list.end()) list.erase(it);
}

void Engine::flush_destroys() {
  // Teardown callbacks can queue more destroys, so batches are taken until both queues are empty.
  while (!m_destroy_queue.empty() || !m_component_destroy_queue.empty()) {
    std::vector<ObjectHandle> batch;
    batch.swap(m_destroy_queue);
    for (auto h : batch)
      if (GameObject* o = h.get()) destroy_now(*o);
    std::vector<Component*> comps;
    comps.swap(m_component_destroy_queue);
    for (Component* c : comps) {
      // A component whose object went in the same flush is already gone with it.
      bool found = false;
      for (GameObject* o : m_objects) {
        if (!o) continue;
        auto& v = o->m_components;
        // Compares addresses without dereferencing c, which may already have been freed with its
        // object.
        auto it = std::find_if(v.begin(), v.end(), [&](auto& u) { return u.get() == c; });
        if (it != v.end()) {
          v.erase(it);
          found = true;
          break;
        }
      }
      (void)found;
    }
  }
}

GameObject& Engine::instantiate(const GameObject& tmpl, Vec3 position, Quat rotation) {
  Scene* s = m_active ? m_active : m_persistent.get();
  GameObject& copy = s->create(tmpl.name() + "(Clone)");
  // Built hidden so its components wake up together, as a scene's do.
  copy.m_active_self = false;
  copy.m_active_in_hierarchy = false;
  copy.set_tag(tmpl.tag());
  copy.set_layer(tmpl.layer());
  copy.set_local_scale(tmpl.local_scale());
  // A template builder recreates the contents by running again on the copy, and is passed on so
  // the copy can serve as a template too. Without one, the children's names, tags, layers,
  // transforms and active flags are copied, but no components.
  if (tmpl.template_builder()) {
    tmpl.template_builder()(copy);
    copy.set_template(tmpl.template_builder());
  } else {
    std::function<void(const GameObject&, GameObject&)> clone = [&](const GameObject& from, GameObject& to) {
      for (auto& ch : from.children()) {
        GameObject& c = s->create(ch->name(), &to);
        c.m_active_self = ch->active_self();
        c.set_tag(ch->tag());
        c.set_layer(ch->layer());
        c.set_local_position(ch->local_position());
        c.set_local_rotation(ch->local_rotation());
        c.set_local_scale(ch->local_scale());
        clone(*ch, c);
      }
    };
    clone(tmpl, copy);
    if (!tmpl.components().empty())
      log_warning("'{}' has no template builder: its copy has no components", tmpl.name());
  }
  // Placed before activation, so components that wake up in set_active see the final position.
  copy.set_position_and_rotation(position, rotation);
  copy.set_active(tmpl.active_self());
  return copy;
}

GameObject* Engine::find_object(std::string_view name) const {
  GameObject* found = nullptr;
  for_each_object([&](GameObject& o) {
    // The walk cannot be stopped early, so later matches are ignored once found is set.
    if (!found && o.active_in_hierarchy() && o.name() == name) found = &o;
  });
  return found;
}

GameObject* Engine::find_path(std::string_view path) const {
  if (path.starts_with("//")) {
    const std::string_view name = path.substr(2);
    GameObject* found = nullptr;
    for_each_object([&](GameObject& o) {
      if (!found && o.name() == name) found = &o;
    });
    return found;
  }
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) return nullptr;
  Scene* s = find_scene(path.substr(0, slash));
  if (!s) return nullptr;
  std::string_view rest = path.substr(slash + 1);
  const auto next = rest.find('/');
  // For "Level/Door/Handle" the scene is "Level", root_name is "Door" and "Handle" goes to
  // find_child. If several roots share the name, the search moves on to the next when the child is
  // not under the first.
  const std::string_view root_name = rest.substr(0, next);
  for (auto& r : s->roots()) {
    if (r->name() != root_name) continue;
    if (next == std::string_view::npos) return r.get();
    if (auto* f = r->find_child(rest.substr(next + 1))) return f;
  }
  return nullptr;
}

// Visits a parent before its children. Object lists are indexed so fn may append objects, but
// m_scenes is walked by iterator, so fn must not load a scene on the spot.
void Engine::for_each_object(const std::function<void(GameObject&)>& fn) const {
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    fn(o);
    for (size_t i = 0; i < o.m_children.size(); ++i) walk(*o.m_children[i]);
  };
  for (auto& s : m_scenes)
    for (size_t i = 0; i < s->m_roots.size(); ++i) walk(*s->m_roots[i]);
  for (size_t i = 0; i < m_persistent->m_roots.size(); ++i) walk(*m_persistent->m_roots[i]);
}

// ---------------------------------------------------------------------------------------------
// Scenes
// ---------------------------------------------------------------------------------------------

int Engine::register_scene(std::string name, SceneBuilder builder) {
  m_table.push_back({std::move(name), std::move(builder)});
  return int(m_table.size()) - 1;
}

int Engine::scene_index(std::string_view name) const {
  for (size_t i = 0; i < m_table.size(); ++i)
    if (m_table[i].name == name) return int(i);
  return -1;
}

Scene* Engine::find_scene(std::string_view name) const {
  for (auto& s : m_scenes)
    if (s->name() == name) return s.get();
  if (m_persistent->name() == name) return m_persistent.get();
  return nullptr;
}

Scene& Engine::persistent_scene() { return *m_persistent; }

void Engine::keep_across_scenes(GameObject& root) {
  if (root.parent()) {
    log_warning("only root objects can survive scene changes ('{}' has a parent)", root.name());
    return;
  }
  Scene* from = root.scene();
  if (from == m_persistent.get()) return;
  auto& list = from->m_roots;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == &root; });
  // Ownership moves between root lists while the object stays at its address, so pointers and
  // handles to it remain valid.
  auto owned = std::move(*it);
  list.erase(it);
  root.set_scene_recursive(m_persistent.get());
  m_persistent->m_roots.push_back(std::move(owned));
}

void Engine::load_scene(int build_index, LoadMode mode) {
  if (build_index < 0 || build_index >= scene_count()) {
    log_error("no scene with build index {} in the build table", build_index);
    return;
  }
  m_loads.push_back({build_index, mode, nullptr});
}

void Engine::load_scene(std::string_view name, LoadMode mode) {
  const int idx = scene_index(name);
  if (idx < 0) {
    log_error("no scene named '{}' in the build table", name);
    return;
  }
  load_scene(idx, mode);
}

std::shared_ptr<AsyncOperation> Engine::load_scene_async(int build_index, LoadMode mode) {
  auto op = std::make_shared<AsyncOperation>();
  if (build_index < 0 || build_index >= scene_count()) {
    log_error("no scene with build index {} in the build table", build_index);
    op->finish();
    return op;
  }
  m_loads.push_back({build_index, mode, op});
  return op;
}

std::shared_ptr<AsyncOperation> Engine::load_scene_async(std::string_view name, LoadMode mode) {
  const int idx = scene_index(name);
  if (idx < 0) {
    log_error("no scene named '{}' in the build table", name);
    auto op = std::make_shared<AsyncOperation>();
    op->finish();
    return op;
  }
  return load_scene_async(idx, mode);
}

Scene* Engine::load_scene_now(int build_index, LoadMode mode) {
  if (build_index < 0 || build_index >= scene_count()) {
    log_error("no scene with build index {} in the build table", build_index);
    return nullptr;
  }
  return build_scene(build_index, mode);
}

void Engine::process_loads() {
  if (m_loads.empty()) return;
  std::vector<PendingLoad> work;
  work.swap(m_loads);
  // Loads read side by side but activate in the order they were asked for: one still reading or held
  // back holds every later one, so an environment added after its base scene never lands before it.
  bool held = false;
  for (size_t i = 0; i < work.size(); ++i) {
    PendingLoad& l = work[i];
    if (l.op) {
      // An asynchronous load reads its data over a few frames; activation is the last step.
      ++l.frames;
      l.op->set_progress(std::min(0.9f, 0.3f * float(l.frames)));
      if (!l.op->allow_activation && l.op.use_count() == 1) {
        // Whoever held it back is gone (its sequence ended with its object) and nobody else can let
        // it go: held, it would hold every later load for the rest of the run. It goes ahead.
        log_warning("scene '{}': its load was held back by a caller that is gone; it goes ahead",
                    m_table[size_t(l.index)].name);
        l.op->allow_activation = true;
      }
      if (l.op->progress() < 0.9f || !l.op->allow_activation) held = true;
    }
    if (held) {
      m_loads.push_back(l);
      continue;
    }
    build_scene(l.index, l.mode);
    if (l.op) l.op->finish();
  }
}

Scene* Engine::build_scene(int index, LoadMode mode) {
  // Refers into m_table and is used again after the builder returns, so a builder must not
  // register scenes.
  const TableEntry& entry = m_table[size_t(index)];
  if (mode == LoadMode::Replace) {
    for (auto& s : m_scenes) {
      while (!s->m_roots.empty()) destroy_now(*s->m_roots.back());
    }
    m_scenes.clear();
    m_active = nullptr;
  }
  m_scenes.push_back(std::make_unique<Scene>(entry.name, index));
  Scene* s = m_scenes.back().get();
  // An added scene leaves the current active scene in place; it becomes active itself only when
  // there is none.
  if (!m_active) m_active = s;
  s->m_building = true;
  try {
    entry.builder(*s);
  } catch (const std::exception& e) {
    log_error("scene '{}' did not load: {}", entry.name, e.what());
    s->m_building = false;
    // Nothing of it has woken up yet: drop it without callbacks.
    for (auto& r : s->m_roots) {
      std::function<void(GameObject&)> forget = [&](GameObject& g) {
        for (auto& c : g.m_components) c->m_destroyed = true;
        for (auto& ch : g.m_children) forget(*ch);
        const uint32_t idx = g.m_handle.index;
        if (idx < m_objects.size() && m_objects[idx] == &g) {
          m_objects[idx] = nullptr;
          ++m_generations[idx];
          m_free_slots.push_back(idx);
        }
      };
      forget(*r);
    }
    if (m_active == s) m_active = nullptr;
    m_scenes.pop_back();
    if (!m_active && !m_scenes.empty()) m_active = m_scenes.front().get();
    return nullptr;
  }
  s->m_building = false;
  // Waking waits until the scene is fully built, so early callbacks can find objects the builder
  // made later.
  for (size_t i = 0; i < s->m_roots.size(); ++i) s->m_roots[i]->refresh_activity(true);
  return s;
}

// ---------------------------------------------------------------------------------------------
// Calls scheduled by name
// ---------------------------------------------------------------------------------------------

void Engine::schedule_call(Component& c, std::string_view op, float delay, float rate, bool repeating) {
  if (!c.find_op(op)) {
    log_error("cannot schedule '{}' on {} of '{}': no such operation", op, c.type_name(), c.object().name());
    return;
  }
  if (repeating && rate <= 0.0f) {
    log_error("repeating call '{}' needs a positive rate", op);
    return;
  }
  m_calls.push_back(
      {&c, c.object().handle(), std::string(op), m_time.time + std::max(0.0f, delay), rate, repeating, m_call_order++});
}

void Engine::cancel_calls(const Component& c, std::string_view op) {
  std::erase_if(m_calls, [&](const Call& k) { return k.comp == &c && (op.empty() || k.op == op); });
}

bool Engine::has_calls(const Component& c, std::string_view op) const {
  return std::any_of(m_calls.begin(), m_calls.end(),
                     [&](const Call& k) { return k.comp == &c && (op.empty() || k.op == op); });
}

void Engine::run_calls() {
  if (m_calls.empty()) return;
  const double now = m_time.time;
  std::vector<std::pair<double, uint64_t>> due;
  for (auto& k : m_calls)
    if (k.due <= now) due.push_back({k.due, k.order});
  if (due.empty()) return;
  std::sort(due.begin(), due.end());
  for (auto& [when, order] : due) {
    const auto wanted = order;  // clang 14 cannot capture a structured binding
    auto it = std::find_if(m_calls.begin(), m_calls.end(), [&](const Call& k) { return k.order == wanted; });
    if (it == m_calls.end()) continue;  // cancelled by an earlier call this frame
    Component* c = it->comp;
    const std::string op = it->op;
    if (it->repeating)
      it->due += it->rate;
    else
      m_calls.erase(it);
    if (!c->object().handle().is_valid() || c->m_destroyed) continue;
    c->call_op(op);
  }
}

}  // namespace ks
