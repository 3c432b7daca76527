/*
 * Runs a timed boost and the particles around it. USEBOASTBTN sets the flame, camera view, pedal
 * and speed limit, then a sequence calls USEBOASTBTNOFF to undo them. In between, Usingnospart
 * keeps on_update off the particles; outside a boost, on_update switches them by speed while
 * USEINGNOSE is set. EnableALL and DisableALL act on the glow components independently of all
 * this.
 */
#include "game/stations/BrakeLightsMange.h"

#include "engine/engine.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "vehicle/follow_camera.h"
#include "vehicle/pedal_button.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

BrakeLightsMange::BrakeLightsMange() {
  register_op("USENOSRACE", [this] { USENOSRACE(); });
  register_op("USENOSOFFRACE", [this] { USENOSOFFRACE(); });
  register_op("USEBOASTBTN", [this] { USEBOASTBTN(); });
  register_op("USEBOASTBTNOFF", [this] { USEBOASTBTNOFF(); });
  register_op("EnableALL", [this] { EnableALL(); });
  register_op("DisableALL", [this] { DisableALL(); });
}

void BrakeLightsMange::on_created() { CurrentVehicleNum = Main_Menu::Vehicle_no; }

void BrakeLightsMange::on_start() { CURENTCARV3 = engine().find_component<VehicleController>(); }

Game_Manager* BrakeLightsMange::game_manager() const {
  if (Game_Manager* gm = GM.get()) return gm;
  return Game_Manager::_Instance;
}

void BrakeLightsMange::set_boost_view(bool on) {
  Game_Manager* gm = game_manager();
  FollowCamera* cam = gm ? gm->chase_camera() : nullptr;
  // Reached without a manager or when it has no chase camera; then the FollowCamera the engine
  // finds is used.
  if (!cam) cam = engine().find_component<FollowCamera>();
  if (cam) cam->boost_view = on;
}

void BrakeLightsMange::on_update() {
  if (!USEINGNOSE || Usingnospart) return;
  const VehicleController* car = CURENTCARV3.get();
  if (!car) return;
  // Exactly 70 km/h leaves the particles as they are.
  const float kmh = car->speed_kmh();
  if (kmh < 70.0f) {
    for (const ObjRef& p : Boast_ParticlesALL) show(p);
  } else if (kmh > 70.0f) {
    for (const ObjRef& p : Boast_ParticlesALL) hide(p);
  }
}

void BrakeLightsMange::USENOSRACE() {
  USEINGNOSE = true;
  // Searched again because the reference taken in on_start may be empty or its car gone by now.
  CURENTCARV3 = engine().find_component<VehicleController>();
}

void BrakeLightsMange::USENOSOFFRACE() { USEINGNOSE = false; }

void BrakeLightsMange::USEBOASTBTN() {
  // Stays empty for a vehicle number outside 0 to 4, and show() ignores an empty reference.
  ObjRef flame;
  switch (CurrentVehicleNum) {
    case 2: flame = RedBBoast_Particles; break;
    case 1:
    case 3: flame = OrngeBBoast_Particles; break;
    case 0:
    case 4: {
      // Level 4 is driven in its jeep, whose flame is orange, whichever of these two was chosen.
      const Game_Manager* gm = game_manager();
      // Vehicle 0 gets the orange flame when Level_Number is 4, but BBoast_Particles on level 3 or
      // without a manager.
      flame = gm && gm->Level_Number == 4 ? OrngeBBoast_Particles : BBoast_Particles;
      break;
    }
    default: break;  // no flame, but the boost still runs
  }
  show(flame);
  set_boost_view(true);
  if (PedalButton* pedal = RACEBTN.get()) pedal->pressed = true;
  if (VehicleController* car = CURENTCARV3.get()) car->max_speed_kmh = 150.0f;
  for (const ObjRef& p : Boast_ParticlesALL) show(p);
  Usingnospart = true;
  // Each press starts its own timer; a second press does not extend the boost.
  start_sequence(boost_timer());
}

// Pressed at 0 s and again at 2 s, the first timer ends the boost at 3.5 s and the second repeats
// the clean-up at 5.5 s.
Sequence BrakeLightsMange::boost_timer() {
  co_await wait(3.5f);
  USEBOASTBTNOFF();
}

void BrakeLightsMange::USEBOASTBTNOFF() {
  // All three flames are hidden because the one picked at the start is not remembered.
  hide(BBoast_Particles);
  hide(OrngeBBoast_Particles);
  hide(RedBBoast_Particles);
  hide(BlurImg);
  set_boost_view(false);
  if (PedalButton* pedal = RACEBTN.get()) pedal->pressed = false;
  if (VehicleController* car = CURENTCARV3.get()) car->max_speed_kmh = 120.0f;
  for (const ObjRef& p : Boast_ParticlesALL) hide(p);
  // Hands the particles back to on_update: if USEINGNOSE is still set and the car is below 70
  // km/h, they show again.
  Usingnospart = false;
  if (Game_Manager* gm = game_manager()) {
    show(gm->Nos_Button_AD);
    hide(gm->Nos_Button_Use);
  }
}

void BrakeLightsMange::EnableALL() {
  for (const Ref<Component>& glow : All_CarsbACKlights)
    if (Component* c = glow.get()) c->set_enabled(true);
}

void BrakeLightsMange::DisableALL() {
  for (const Ref<Component>& glow : All_CarsbACKlights)
    if (Component* c = glow.get()) c->set_enabled(false);
}

}  // namespace ks
