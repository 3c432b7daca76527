#pragma once
// Components: the behaviour attached to scene objects.
//
// Callbacks and when they run:
//   on_created   once, when the object is first active in the hierarchy (at scene load for active
//                objects, or later on first activation), whether or not the component is enabled
//   on_enabled / on_disabled   each time the component becomes enabled and active in the hierarchy,
//                or stops being so
//   on_start     once, just before the component's first per-frame or per-step callback
//   on_update, on_late_update (after all per-frame work), on_fixed_update (each physics step)
//   on_destroyed when the object or the component is destroyed
//   trigger enter / stay / exit, collision enter, pointer events
//
// One frame runs, in this order: the results other threads posted (engine/main_thread.h); the
// physics steps due (each: per-step callbacks, the step, then the trigger and collision callbacks);
// input and pointer events; per-frame callbacks; timed sequences
// that are due; calls scheduled by name that are due; after-frame callbacks; end-of-frame sequences;
// destroys and scene loads asked for during the frame; drawing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math.h"
#include "engine/operations.h"
#include "engine/sequence.h"

namespace ks {

class GameObject;
class Collider;
struct Collision;
struct PointerEvent;

/// A generational reference to a component: safe to keep after the component is gone, and read in
/// constant time (no walk over its object's components).
struct ComponentHandle {
  uint32_t index = UINT32_MAX;
  uint32_t generation = 0;
  /// The component, or nullptr once it is deleted (or when the handle was never set).
  Component* get() const;
  bool is_valid() const { return get() != nullptr; }
  bool operator==(const ComponentHandle&) const = default;
};

namespace detail {
inline uint32_t g_widget_version = 0;
}  // namespace detail

/// Grows with each change that can show, hide, move or reorder a widget part (a component with a
/// ui_tag()): one added, enabled, disabled, going live or not, its object moved, scaled or
/// re-parented, and the widgets' own settings (engine/ui.h). The UI system keeps its lists until it grows.
inline uint32_t widget_version() { return detail::g_widget_version; }
/// Notes such a change.
inline void note_widget_change() { ++detail::g_widget_version; }

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  GameObject& object() const { return *m_object; }
  /// Set when the component is attached to an object while an engine runs.
  ComponentHandle handle() const { return m_handle; }
  /// Destroyed and waiting to be deleted at the end of the frame (lookups no longer find it).
  bool destroyed() const { return m_destroyed; }
  /// The component's own enabled flag.
  bool enabled() const { return m_enabled; }
  void set_enabled(bool on);
  /// Enabled and its object active in the hierarchy: the state in which callbacks run.
  bool is_active_and_enabled() const { return m_live; }
  /// Class name as the game knows it ("Game_Manager"); used in dumps and error messages.
  virtual std::string_view type_name() const;
  /// Which family of widget parts this is (UiComponent::Kind plus 1), 0 for anything else: lets
  /// component lookups skip the rest of an object's components without a cast.
  uint8_t ui_tag() const { return m_ui_tag; }

  // ---- timed sequences ----
  /// Starts a sequence owned by this component; it runs at once up to its first wait.
  SequenceHandle start_sequence(Sequence seq);
  /// Stops every sequence this component started.
  void stop_all_sequences();

  // ---- calls scheduled by name (they outlive deactivation and end with the object) ----
  void invoke(std::string_view op, float delay);
  void invoke_repeating(std::string_view op, float delay, float rate);
  void cancel_invoke(std::string_view op);
  void cancel_invoke();
  bool is_invoking(std::string_view op) const;
  bool is_invoking() const;

  // ---- named operations ----
  void register_op(std::string name, std::function<void()> fn);
  void register_op_int(std::string name, std::function<void(int)> fn);
  void register_op_float(std::string name, std::function<void(float)> fn);
  void register_op_text(std::string name, std::function<void(const std::string&)> fn);
  void register_op_object(std::string name, std::function<void(GameObject*)> fn);
  const Operation* find_op(std::string_view name) const;
  const std::vector<Operation>& operations() const { return m_ops; }
  /// Calls an operation by name; false (and nothing done) when there is none or the argument does not fit.
  bool call_op(std::string_view name, const OpArg& arg = {});

  /// Adds this component's state to its object's entry in the headless dump.
  virtual void dump(nlohmann::json& /*entry*/) const {}

 protected:
  virtual void on_created() {}
  virtual void on_enabled() {}
  virtual void on_disabled() {}
  virtual void on_start() {}
  virtual void on_destroyed() {}

 public:
  // The base versions note that the class does not use them, so the frame loop stops calling them
  // (a level's many passive components then cost nothing per frame).
  virtual void on_update() { m_unused |= kUnusedUpdate; }
  virtual void on_late_update() { m_unused |= kUnusedLate; }
  virtual void on_fixed_update() { m_unused |= kUnusedFixed; }
  virtual void on_trigger_enter(Collider& /*other*/) {}
  virtual void on_trigger_stay(Collider& /*other*/) {}
  virtual void on_trigger_exit(Collider& /*other*/) {}
  virtual void on_collision_enter(const Collision& /*c*/) {}
  virtual void on_pointer_down(const PointerEvent& /*e*/) {}
  virtual void on_pointer_up(const PointerEvent& /*e*/) {}
  virtual void on_pointer_click(const PointerEvent& /*e*/) {}
  virtual void on_pointer_enter(const PointerEvent& /*e*/) {}
  virtual void on_pointer_exit(const PointerEvent& /*e*/) {}
  virtual void on_drag(const PointerEvent& /*e*/) {}

 private:
  friend class GameObject;
  friend class Engine;
  friend class SequenceScheduler;

  static constexpr uint8_t kUnusedUpdate = 1, kUnusedLate = 2, kUnusedFixed = 4;
  friend class UiComponent;

  GameObject* m_object = nullptr;
  ComponentHandle m_handle;
  std::vector<Operation> m_ops;
  uint32_t m_sequence_head = UINT32_MAX;
  uint32_t m_list_index[3] = {UINT32_MAX, UINT32_MAX, UINT32_MAX};  // update, late, fixed
  uint8_t m_unused = 0;
  uint8_t m_ui_tag = 0;
  bool m_enabled = true;
  bool m_live = false;
  bool m_created = false;
  bool m_started = false;
  bool m_start_queued = false;
  bool m_destroyed = false;
};

}  // namespace ks
