#include "engine/pointer_relay.h"

#include "engine/engine.h"
#include "engine/log.h"

namespace ks {

bool call_named(std::string_view path, std::string_view op) {
  if (op.empty() || !has_engine()) return false;
  GameObject* target = engine().find_path(path);
  Component* owner = target ? target->find_op_owner(op) : nullptr;
  if (!owner) {
    log_warning("no '{}' on '{}' to call", op, path);
    return false;
  }
  return owner->call_op(op);
}

void PointerRelay::on_pointer_down(const PointerEvent&) { call_named(target_path, down_op); }
void PointerRelay::on_pointer_up(const PointerEvent&) { call_named(target_path, up_op); }

}  // namespace ks
