#include "game/services/Interstialads.h"

#include "engine/object.h"

namespace ks {

Interstialads::Interstialads() {
  register_op("Interstial_Step1", [this] { invoke("Interstial_Step2", 1.0f); });
  register_op("Interstial_Step2", [this] { object().set_active(false); });
}

void Interstialads::on_enabled() { invoke("Interstial_Step1", 1.0f); }

}  // namespace ks
