#include "game/stations/parking_car_release.h"

#include "engine/log.h"
#include "engine/object.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"

namespace ks {

void ParkingCarRelease::on_created() {
  Game_Manager* gm = Game_Manager::_Instance;
  if (!gm || !gm->IsParkingMode) return;
  GameObject* car = gm->Vehicle_Selected.get();
  if (!car) {
    log_warning("ParkingCarRelease: parking mode without a selected car; nothing to drive");
    return;
  }
  car->set_parent(&object(), true);
  car->set_active(true);
}

}  // namespace ks
