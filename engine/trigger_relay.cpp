#include "engine/trigger_relay.h"

#include "engine/log.h"
#include "engine/physics.h"

namespace ks {

bool TriggerRelay::matches(Collider& other) const {
  const GameObject* who = &other.object();
  if (const Rigidbody* rb = other.attached_rigidbody()) who = &rb->object();
  if (source) return who == source.get() || &other.object() == source.get();
  return tag.empty() || who->compare_tag(tag) || other.object().compare_tag(tag);
}

void TriggerRelay::run(const std::vector<Call>& calls) {
  for (const Call& c : calls) {
    Component* t = c.target.get();
    if (!t || !t->call_op(c.op)) log_warning("TriggerRelay '{}': no operation '{}' to call", object().path(), c.op);
  }
}

void TriggerRelay::on_trigger_enter(Collider& other) {
  if ((once && m_fired) || !matches(other)) return;
  m_fired = true;
  run(on_enter);
}

void TriggerRelay::on_trigger_exit(Collider& other) {
  if (!matches(other)) return;
  run(on_exit);
}

}  // namespace ks
