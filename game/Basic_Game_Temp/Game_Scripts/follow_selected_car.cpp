#include "game/Basic_Game_Temp/Game_Scripts/follow_selected_car.h"

#include "engine/object.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"

namespace ks {

void FollowSelectedCar::on_late_update() {
  const Game_Manager* gm = Game_Manager::_Instance;
  const GameObject* car = gm ? gm->Vehicle_Selected.get() : nullptr;
  if (!car) return;
  if (follow_rotation) {
    const Quat r = car->rotation();
    object().set_position_and_rotation(car->position() + r * offset, r);
  } else {
    object().set_position(car->position() + offset);
  }
}

}  // namespace ks
