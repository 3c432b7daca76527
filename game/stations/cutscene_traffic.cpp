#include "game/stations/cutscene_traffic.h"

namespace ks {

CutsceneTraffic::CutsceneTraffic() { register_op("SpeedVehiclesLvl3", [this] { SpeedVehiclesLvl3(); }); }

void CutsceneTraffic::SpeedVehiclesLvl3() {
  for (const Ref<PathFollower>& f : VehiclesScrpt)
    if (PathFollower* p = f.get()) p->speed = hurry_speed;
}

}  // namespace ks
