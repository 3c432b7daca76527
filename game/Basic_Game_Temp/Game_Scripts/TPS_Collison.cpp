#include "game/Basic_Game_Temp/Game_Scripts/TPS_Collison.h"

#include "engine/physics.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"

namespace ks {

// The boarding volume is a child of its car, so its parent is the car the player may enter.
void TPS_Collison::on_trigger_stay(Collider& other) {
  GameObject& volume = other.object();
  if (!volume.compare_tag("RccVehicle")) return;
  Game_Manager* gm = Game_Manager::_Instance;
  if (!gm) return;
  gm->Vehicle_Selected = volume.parent();
  show(gm->EnterVehicleBtn);
  gm->TriggerVehicle = volume;
}

void TPS_Collison::on_trigger_exit(Collider& other) {
  if (!other.object().compare_tag("RccVehicle")) return;
  if (Game_Manager* gm = Game_Manager::_Instance) hide(gm->EnterVehicleBtn);
}

}  // namespace ks
