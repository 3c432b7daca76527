#include "game/scene_dressing/LookAt.h"

#include <nlohmann/json.hpp>

#include "vehicle/vehicle_controller.h"

namespace ks {

void LookAt::find_target() {
  if (VehicleController* car = VehicleController::active_player()) target = &car->object();
}

void LookAt::on_start() { find_target(); }

void LookAt::on_update() {
  if (!target) find_target();
  GameObject* t = target.get();
  if (!t) return;
  GameObject& o = object();
  o.set_rotation(look_rotation(o.position(), t->position()));
}

void LookAt::dump(nlohmann::json& entry) const {
  const GameObject* t = target.get();
  entry["looking_at"] = t ? t->name() : std::string();
}

}  // namespace ks
