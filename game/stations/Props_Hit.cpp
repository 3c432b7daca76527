/*
 * Answers a hit by the player's car through Game_Manager, then rests its own collider.
 * on_collision_enter switches the shape off and starts delay_collider, which switches it on again;
 * the registered op starts that same wait alone.
 */
#include "game/stations/Props_Hit.h"

#include "engine/device.h"
#include "engine/physics.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"

namespace ks {

Props_Hit::Props_Hit() {
  register_op("delay_collider", [this] { start_sequence(delay_collider()); });
}

void Props_Hit::set_shape(bool on) {
  if (auto* shape = object().get_component<Collider>()) shape->set_enabled(on);
}

void Props_Hit::on_collision_enter(const Collision& c) {
  if (!c.other || !c.other->compare_tag("Player")) return;
  Game_Manager* gm = Game_Manager::_Instance;
  // Leaving here keeps the shape on, since no timer has started.
  if (!gm) return;
  show(gm->RED_BGIMG);
  gm->Rule_Imges_OFF();
  set_shape(false);
  gm->HealthShow();
  start_sequence(delay_collider());
  device::vibrate();
  if (SoundsManager* sm = SoundsManager::instance) sm->caralramplay();
}

Sequence Props_Hit::delay_collider() {
  co_await wait(1.5f);
  set_shape(true);
}

}  // namespace ks
