#include "engine/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"

namespace ks {

Component::~Component() {
  if (m_handle.index != UINT32_MAX && has_engine()) engine().release_component(*this);
}

std::string_view Component::type_name() const {
  // Demangled once per class; the names live as long as the program.
  static std::mutex mutex;
  // Rehashing an unordered_map does not move its elements, and no entry is erased or rewritten
  // here, so a returned view stays valid after the lock is released.
  static std::unordered_map<std::type_index, std::string> names;
  std::lock_guard lock(mutex);
  auto [it, fresh] = names.try_emplace(std::type_index(typeid(*this)));
  if (fresh) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                             std::free);
    std::string n = (status == 0 && d) ? d.get() : typeid(*this).name();
    // Keeps only what follows the last "::", so "ks::Door" becomes "Door".
    if (auto p = n.rfind("::"); p != std::string::npos) n.erase(0, p + 2);
    it->second = std::move(n);
  }
  return it->second;
}

void Component::set_enabled(bool on) {
  if (m_enabled == on) return;
  m_enabled = on;
  if (m_ui_tag || (m_object && m_object->in_widget_tree())) note_widget_change();
  if (m_object && m_object->active_in_hierarchy() && !m_destroyed && has_engine()) {
    if (m_object->scene() && m_object->scene()->building()) return;
    engine().component_live_changed(*this);
  }
}

SequenceHandle Component::start_sequence(Sequence seq) {
  auto h = seq.release();
  if (!m_object || !m_object->active_in_hierarchy()) {
    // The engine this game was made for refuses too: a sequence needs a shown object.
    log_error("timed sequence started on an inactive object '{}' ({}): show the object first",
              m_object ? m_object->name() : std::string("?"), type_name());
    // After release() the Sequence no longer owns the handle, so a refused start has to destroy it
    // here.
    h.destroy();
    return {};
  }
  return engine().sequences().start(this, h);
}

void Component::stop_all_sequences() {
  if (has_engine()) engine().sequences().stop_owned_by(this);
}

void Component::invoke(std::string_view op, float delay) { engine().schedule_call(*this, op, delay, 0.0f, false); }
void Component::invoke_repeating(std::string_view op, float delay, float rate) {
  engine().schedule_call(*this, op, delay, rate, true);
}
void Component::cancel_invoke(std::string_view op) { engine().cancel_calls(*this, op); }
void Component::cancel_invoke() { engine().cancel_calls(*this, {}); }
bool Component::is_invoking(std::string_view op) const { return engine().has_calls(*this, op); }
bool Component::is_invoking() const { return engine().has_calls(*this, {}); }

void Component::register_op(std::string name, std::function<void()> fn) {
  m_ops.push_back({std::move(name), OpArgKind::None, [f = std::move(fn)](const OpArg&) { f(); }});
}
void Component::register_op_int(std::string name, std::function<void(int)> fn) {
  m_ops.push_back({std::move(name), OpArgKind::Int, [f = std::move(fn)](const OpArg& a) { f(std::get<int>(a)); }});
}
void Component::register_op_float(std::string name, std::function<void(float)> fn) {
  m_ops.push_back({std::move(name), OpArgKind::Float, [f = std::move(fn)](const OpArg& a) { f(std::get<float>(a)); }});
}
void Component::register_op_text(std::string name, std::function<void(const std::string&)> fn) {
  m_ops.push_back(
      {std::move(name), OpArgKind::Text, [f = std::move(fn)](const OpArg& a) { f(std::get<std::string>(a)); }});
}
void Component::register_op_object(std::string name, std::function<void(GameObject*)> fn) {
  m_ops.push_back(
      {std::move(name), OpArgKind::Object, [f = std::move(fn)](const OpArg& a) { f(std::get<GameObject*>(a)); }});
}

// With duplicate names the first registered wins. The pointer refers into m_ops, so registering
// another operation may invalidate it.
const Operation* Component::find_op(std::string_view name) const {
  for (auto& op : m_ops)
    if (op.name == name) return &op;
  return nullptr;
}

bool Component::call_op(std::string_view name, const OpArg& arg) {
  const Operation* op = find_op(name);
  if (!op) return false;
  OpArg coerced;
  if (!coerce_op_arg(op->kind, arg, coerced)) {
    log_error("operation {}.{} takes {}", type_name(), name, op_arg_kind_name(op->kind));
    return false;
  }
  op->fn(coerced);
  return true;
}

}  // namespace ks
