#include "game/NewGameAsset/Script/SOUNDANDCONTROLLER.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/prefs_store.h"
#include "game/saved_state/saved_keys.h"
#include "vehicle/control_settings.h"

namespace ks {

namespace {
void looks(const ObjRef& button, bool selected) {
  GameObject* b = button.get();
  if (!b) return;
  if (GameObject* c = b->child(0)) c->set_active(!selected);
  if (GameObject* c = b->child(1)) c->set_active(selected);
}
}  // namespace

SOUNDANDCONTROLLER::SOUNDANDCONTROLLER() {
  register_op_int("CONTROLLER", [this](int t) { CONTROLLER(t); });
  register_op("setmusic", [this] { setmusic(); });
  register_op("SETSOUND", [this] { SETSOUND(); });
}

SOUNDANDCONTROLLER::~SOUNDANDCONTROLLER() {
  if (scontrol == this) scontrol = nullptr;
}

void SOUNDANDCONTROLLER::on_start() {
  scontrol = this;
  if (!engine().has_prefs()) return;
  PrefsStore& p = engine().prefs();
  if (p.get_int(saved_keys::f) == 0) {
    CONTROLLER(0);
    p.set_float(saved_keys::sound, 0.3f);
    p.set_float(saved_keys::music, 0.3f);
    p.set_int(saved_keys::f, 1);
  }
  if (Slider* s = SOUND.get()) s->set_value(p.get_float(saved_keys::sound));
  if (Slider* m = MUSIC.get()) m->set_value(p.get_float(saved_keys::music));
  setmusic();
}

void SOUNDANDCONTROLLER::CONTROLLER(int TYPE) {
  using K = ControlSettings::ControlKind;
  K kind;
  switch (TYPE) {
    case 0: kind = K::TouchButtons; break;
    case 1: kind = K::Tilt; break;
    case 2: kind = K::SteeringWheel; break;
    default: return;
  }
  looks(ARROW, TYPE == 0);
  looks(TILT, TYPE == 1);
  looks(STEERING, TYPE == 2);
  ControlSettings::control_kind = kind;
}

void SOUNDANDCONTROLLER::setmusic() {
  if (Slider* m = MUSIC.get(); m && engine().has_prefs()) engine().prefs().set_float(saved_keys::music, m->value());
}

void SOUNDANDCONTROLLER::dump(nlohmann::json& entry) const {
  const char* kind = ControlSettings::control_kind == ControlSettings::ControlKind::TouchButtons ? "touch buttons"
                     : ControlSettings::control_kind == ControlSettings::ControlKind::Tilt       ? "tilt"
                                                                                                 : "steering wheel";
  entry["SOUNDANDCONTROLLER"] = {
      {"control", kind}, {"sound", SOUND ? SOUND->value() : 0.0f}, {"music", MUSIC ? MUSIC->value() : 0.0f}};
}

}  // namespace ks
