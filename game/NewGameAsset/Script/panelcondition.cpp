#include "game/NewGameAsset/Script/panelcondition.h"

#include "engine/animation.h"

namespace ks {

namespace {
void set_flags(GameObject& o, bool open) {
  if (Animator* a = o.get_component<Animator>()) {
    a->set_bool("open", open);
    a->set_bool("close", !open);
  }
}
}  // namespace

void panelcondition::on_enabled() { set_flags(object(), true); }
void panelcondition::on_disabled() { set_flags(object(), false); }

}  // namespace ks
