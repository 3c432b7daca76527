/*
 * Passes the player's touch on to the Game_Manager, then switches off the volume's parent.
 */
#include "game/stations/health_mange.h"

#include "engine/physics.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"

namespace ks {

void health_mange::on_trigger_enter(Collider& other) {
  if (!other.object().compare_tag("Player")) return;
  Game_Manager* gm = Game_Manager::_Instance;
  // Without a manager nothing is gained and the pick-up stays active.
  if (!gm) return;
  show(gm->GREEN_BGIMG);
  gm->Rule_Imges_OFF();
  gm->Health_Add();
  if (GameObject* pickup = object().parent()) pickup->set_active(false);
}

}  // namespace ks
