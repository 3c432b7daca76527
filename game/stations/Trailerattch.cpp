#include "game/stations/Trailerattch.h"

#include "engine/engine.h"
#include "engine/physics.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "vehicle/car_placement.h"
#include "vehicle/follow_camera.h"

namespace ks {

Trailerattch::Trailerattch() {
  register_op("Jeep_Lvl5fun", [this] { Jeep_Lvl5fun(); });
}

// A call by name, not a sequence: the jeep that is hidden here may well carry this component, and
// the call must still come.
void Trailerattch::on_trigger_enter(Collider& other) {
  GameObject& volume = other.object();
  if (!volume.compare_tag("trailer")) return;
  if (GameObject* jeep = Jeep_Lvl5.get())
    if (GameObject* hitch = volume.child(0)) {
      place_car_at_rest(*jeep, hitch->position(), hitch->rotation());
    }
  show(Trailer_Lvl5);
  show(Awrwa_Drop);
  hide(Awrws_Pick);
  hide(Jeep_Lvl5);
  show(Cut_Scene_Jeep_Lvl5);
  invoke("Jeep_Lvl5fun", 2.5f);
}

void Trailerattch::Jeep_Lvl5fun() {
  cancel_invoke("Jeep_Lvl5fun");
  show(Jeep_Lvl5);
  // Back from the coupling scene standing still, whatever it was doing when it was hidden.
  if (GameObject* jeep = Jeep_Lvl5.get()) stop_car(*jeep);
  Game_Manager* gm = Game_Manager::_Instance;
  FollowCamera* cam = gm ? gm->chase_camera() : nullptr;
  if (!cam) cam = engine().find_component<FollowCamera>();
  if (cam) {
    cam->distance = 15.0f;
    cam->height = 3.0f;
  }
  hide(Cut_Scene_Jeep_Lvl5);
  hide(colider_trailer);
}

}  // namespace ks
