#include "game/stations/Brake.h"

#include "engine/physics.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"

namespace ks {
namespace {

void set_drags(float linear, float angular) {
  Game_Manager* gm = Game_Manager::_Instance;
  GameObject* car = gm ? gm->Vehicle_Selected.get() : nullptr;
  if (auto* rb = car ? car->get_component<Rigidbody>() : nullptr) {
    rb->set_drag(linear);
    rb->set_angular_drag(angular);
  }
}

}  // namespace

Brake::Brake() {
  register_op("brake_down", [this] { brake_down(); });
  register_op("brake_up", [this] { brake_up(); });
}

// Holding the button past 2 s does not hold the drag, and a second press does not extend it: every
// press's own timer releases 2 s after that press.
void Brake::brake_down() {
  set_drags(5.0f, 5.0f);
  start_sequence(release_later());
}

void Brake::brake_up() { set_drags(0.05f, 0.1f); }

Sequence Brake::release_later() {
  co_await wait(2.0f);
  set_drags(0.05f, 0.1f);
}

}  // namespace ks
