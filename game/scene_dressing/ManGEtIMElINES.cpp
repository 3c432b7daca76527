#include "game/scene_dressing/ManGEtIMElINES.h"

#include <nlohmann/json.hpp>

namespace ks {

ManGEtIMElINES::ManGEtIMElINES() {
  register_op("StopRotateTyres", [this] { StopRotateTyres(); });
  register_op("StopRotateTyres2", [this] { StopRotateTyres2(); });
  register_op("SpeedVehiclesLvl3", [this] { SpeedVehiclesLvl3(); });
}

void ManGEtIMElINES::StopRotateTyres() {
  for (const auto& t : TyresAll)
    if (Rotate_GameobjctInput* r = t.get()) r->set_enabled(false);
}

void ManGEtIMElINES::StopRotateTyres2() {
  for (const auto& t : TyresAll2)
    if (Rotate_GameobjctInput* r = t.get()) r->set_enabled(false);
}

void ManGEtIMElINES::SpeedVehiclesLvl3() {
  if (PathFollower* f = VehiclesScrpt.get()) f->speed = kHurrySpeed;
}

void ManGEtIMElINES::dump(nlohmann::json& entry) const {
  auto turning = [](const std::vector<Ref<Rotate_GameobjctInput>>& ws) {
    int n = 0;
    for (const auto& w : ws) n += w && w->enabled();
    return n;
  };
  entry["tyres_turning"] = turning(TyresAll);
  entry["tyres2_turning"] = turning(TyresAll2);
}

}  // namespace ks
