#include "game/Basic_Game_Temp/Game_Scripts/Vehicle_collision.h"

#include <nlohmann/json.hpp>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/render_components.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"
#include "game/saved_state/level_blocks.h"
#include "game/scene_dressing/manage_deer_animations.h"
#include "vehicle/car_placement.h"
#include "vehicle/vehicle_controller.h"

namespace ks {
namespace {

// An object that already has a body keeps it, so its settings survive and no second one is added.
void add_body_if_missing(GameObject& o) {
  if (!o.get_component<Rigidbody>()) o.add_component<Rigidbody>();
}

// A station fires once: its trigger box and its visible surface go off together.
void switch_off_volume(Collider& volume) {
  volume.set_enabled(false);
  if (auto* mesh = volume.object().get_component<MeshRenderer>()) mesh->set_enabled(false);
}

}  // namespace

Vehicle_collision::Vehicle_collision() {
  // Started by name, these are the same sequences the handlers start directly.
  register_op("Delay_rccconvas", [this] { start_sequence(Delay_rccconvas()); });
  register_op("delay_completefriest", [this] { start_sequence(delay_completefriest()); });
  register_op("delayfuel", [this] { start_sequence(delayfuel()); });
  register_op("delaypolicechk", [this] { start_sequence(delaypolicechk()); });
  register_op("delayhitedobj", [this] { start_sequence(delayhitedobj()); });
}

void Vehicle_collision::on_start() { hide(DriverObj); }

void Vehicle_collision::dump(nlohmann::json& entry) const {
  entry["Vehicle_Health"] = Vehicle_Health;
  // Reports how many objects were knocked over; hidden ones still count, because delayhitedobj
  // leaves the list as it is.
  entry["Hited_Obj"] = Hited_Obj.size();
}

// Higher values hold the car harder: 10 at the finish, 30 at the police check, 100 at the fuel
// station. The station sequences set 0.01 to let it roll again.
void Vehicle_collision::set_drag(float drag) {
  if (auto* rb = object().get_component_in_parent<Rigidbody>()) rb->set_drag(drag);
}

// A missing link at any step gives nullptr, which set_chase_view takes as nothing to switch.
Camera* Vehicle_collision::chase_view(Game_Manager& gm) {
  GameObject* rig = gm.Rcc_camera.get();
  GameObject* pivot = rig ? rig->child(0) : nullptr;
  GameObject* holder = pivot ? pivot->child(0) : nullptr;
  return holder ? holder->get_component<Camera>() : nullptr;
}

void Vehicle_collision::set_chase_view(Game_Manager& gm, bool on) {
  if (Camera* cam = chase_view(gm)) cam->set_enabled(on);
}

// Turned off at the finish and at both stations; only the station sequences turn it back on.
void Vehicle_collision::set_boost_button(Game_Manager& gm, bool interactable) {
  if (GameObject* b = gm.RaceBtnRcc.get())
    if (auto* button = b->get_component<Selectable>()) button->interactable = interactable;
}

// ------------------------------------------------------------------------------------ triggers

void Vehicle_collision::on_trigger_enter(Collider& other) {
  const std::string& tag = other.object().tag();
  // Read once per event. Tags that need the level do nothing without a Game_Manager, while
  // "electric box" and "Car" are handled without one.
  Game_Manager* gm = Game_Manager::_Instance;
  SoundsManager* sm = SoundsManager::instance;
  if (tag == "Finish") {
    if (gm) finish_line(*gm, other);
  } else if (tag == "fuel") {
    if (gm) fuel_station(*gm, other);
  } else if (tag == "policechk") {
    if (gm) police_check(*gm, other);
  } else if (tag == "electric box") {
    electric_box(other);
  } else if (tag == "streetlight") {
    if (gm) street_light(*gm, other);
  } else if (tag == "speed") {
    if (gm) speed_check(*gm);
  } else if (tag == "Car") {
    if (sm) sm->Play_Hit_Sound();
  } else if (tag == "coin") {
    if (gm) coin(*gm, other);
  }
}

void Vehicle_collision::finish_line(Game_Manager& gm, Collider& volume) {
  if (VehicleController* car = gm.selected_controller()) car->kill_engine();
  set_boost_button(gm, false);
  GameObject& v = volume.object();
  if (level_blocks::celebrates_finish(gm.Level_Number)) {
    show(gm.FireworksParticles);
    if (GameObject* first = v.child(0)) first->set_active(false);
    // The volume stays shown (its dancers are children of it); only its trigger box goes off.
    volume.set_enabled(false);
    GameObject* dancers = v.child(1);
    for (size_t i = 0; i < 4; ++i) {
      GameObject* d = dancers ? dancers->child(i) : nullptr;
      Animator* a = d ? d->get_component<Animator>() : nullptr;
      if (a) {
        DancersFinishANimtr.emplace_back(a);
      } else {
        log_warning("Vehicle_collision: finish volume '{}' has no dancer Animator at index {}; skipped", v.path(), i);
      }
    }
    for (const Ref<Animator>& a : DancersFinishANimtr)
      if (Animator* anim = a.get()) anim->play("dance");
  } else {
    v.set_active(false);
  }
  set_drag(10.0f);
  start_sequence(Delay_rccconvas());
  if (gm.IsParkingMode) {
    start_sequence(delay_completefriest());
    show(gm.Before_Finish_Confiti);
    show(gm.Before_Finishtxt);
  } else {
    // A driving level completes when the player steps out here (FinishExitVehicleFun).
    show(gm.ExitVehicleBtnFinish);
    hide(gm.ExitVehicleBtn);
  }
}

void Vehicle_collision::fuel_station(Game_Manager& gm, Collider& volume) {
  set_boost_button(gm, false);
  switch_off_volume(volume);
  GameObject& v = volume.object();
  CameraFuelvl1 = v.child(0);
  ChrectrFuelvl1 = v.child(1);
  GameObject& car = object();
  const Vec3 at = v.position();
  // Placed at rest: the drag alone would let it slide on out of the bay at the speed it came in.
  place_car_at_rest(car, Vec3(at.x, car.position().y, at.z), v.rotation());
  set_drag(100.0f);
  set_chase_view(gm, false);
  show(gm.FuelFillImgLvl1);
  show(CameraFuelvl1);
  show(ChrectrFuelvl1);
  start_sequence(delayfuel());
}

void Vehicle_collision::police_check(Game_Manager& gm, Collider& volume) {
  set_boost_button(gm, false);
  switch_off_volume(volume);
  GameObject& v = volume.object();
  CameraFuelvl2 = v.child(1);
  ChrectrFuelvl2 = v.child(2);
  if (GameObject* stop = v.child(0)) {
    place_car_at_rest(object(), stop->position(), stop->rotation());
  } else {
    log_warning("Vehicle_collision: police volume '{}' has no stop point (first child); the car stays put", v.path());
  }
  set_drag(30.0f);
  set_chase_view(gm, false);
  show(gm.Policechkinglvl2);
  show(CameraFuelvl2);
  show(ChrectrFuelvl2);
  start_sequence(delaypolicechk());
}

void Vehicle_collision::electric_box(Collider& volume) {
  GameObject* box = volume.object().parent();
  if (!box) {
    log_warning("Vehicle_collision: electric box volume '{}' has no parent to knock over; skipped",
                volume.object().path());
    return;
  }
  volume.set_enabled(false);
  add_body_if_missing(*box);
  Hited_Obj.emplace_back(box);
  start_sequence(delayhitedobj());
}

void Vehicle_collision::street_light(Game_Manager& gm, Collider& volume) {
  GameObject& light = volume.object();
  strretlighthit = light;
  light.set_active(false);
  GameObject* tmpl = gm.streetlightinst.get();
  if (!tmpl) {
    log_warning("Vehicle_collision: no street light template (Game_Manager.streetlightinst); nothing falls");
    return;
  }
  GameObject& fallen = engine().instantiate(*tmpl, light.position(), light.rotation());
  // The template is kept hidden so it never stands in the level itself; a copy takes that hidden state
  // along, and a hidden copy cannot fall. The copy is what the player sees topple.
  fallen.set_active(true);
  engine().destroy(fallen, 4.0f);
}

void Vehicle_collision::speed_check(Game_Manager& gm) {
  VehicleController* car = gm.selected_controller();
  if (!car) {
    log_warning("Vehicle_collision: speed check without a VehicleController on the selected car; skipped");
    return;
  }
  // The limit checked is 90 km/h although the message says 50; speeding costs no warning.
  const bool speeding = car->speed_kmh() > 90.0f;
  // The comparison is strict: at exactly 90 km/h banner and text both get the good variant, at
  // 90.1 both get the other.
  gm.show_rule_banner(!speeding);
  gm.set_rule_text(!speeding, speeding ? "Please Drive Under 50KMPH" : "All Good You Are Doing Well");
  // Runs on the Game_Manager rather than on this car, as the banner belongs to the level.
  gm.start_sequence(gm.RULEIMGS());
}

void Vehicle_collision::coin(Game_Manager& gm, Collider& volume) {
  // Hiding the coin keeps it from being collected twice; the particles and the sound come from
  // other objects, so they still play.
  volume.object().set_active(false);
  if (ParticleSystem* p = gm.coinparticles.get()) p->play();
  if (SoundsManager* sm = SoundsManager::instance) sm->Play_CoinHit_Sound();
}

// ---------------------------------------------------------------------------------- collisions

void Vehicle_collision::on_collision_enter(const Collision& c) {
  GameObject* hit = c.other;
  Game_Manager* gm = Game_Manager::_Instance;
  // Unlike the triggers, every reaction here needs the Game_Manager; without one even the crash
  // sound stays silent.
  if (!hit || !gm) return;
  SoundsManager* sm = SoundsManager::instance;
  const std::string& tag = hit->tag();
  if (tag == "Failed") {
    // The controls stay visible but stop taking touches; the CanvasGroup that does this is added
    // if the object has none.
    if (GameObject* controls = gm->Rcc_convas.get()) {
      auto* group = controls->get_component<CanvasGroup>();
      if (!group) group = &controls->add_component<CanvasGroup>();
      group->blocks_raycasts = false;
    }
    gm->Faild_Fun();
    if (gm->Level_Number == 34)
      if (auto* deer = hit->get_component<manage_deer_animations>()) deer->DeathDear();
  } else if (tag == "People") {
    // The Animator is looked for on the parent because the object hit is only a part of the
    // pedestrian.
    Animator* a = hit->parent() ? hit->parent()->get_component<Animator>() : nullptr;
    if (a) {
      a->play("death");
    } else {
      log_warning("Vehicle_collision: pedestrian '{}' has no Animator on its parent; no fall animation", hit->path());
    }
    add_body_if_missing(*hit);
    // Retagged so that touching the body again is no longer a pedestrian hit.
    hit->set_tag("stop");
    engine().destroy(*hit, 4.0f);
    if (sm) sm->Play_people_Hit_Sound();
    // Hitting a person fails the level only in level 31, and there only once CutScneEnded is set.
    if (gm->Level_Number == 31 && gm->CutScneEnded) gm->Faild_Fun();
  } else if (tag == "hit") {
    show(gm->RED_BGIMG);
    gm->start_sequence(gm->RULEIMGS());
    gm->HealthShow();
    device::vibrate();
    if (sm) sm->caralramplay();
  }
  // Outside the tag chain, so a "hit" in a parking level asks for both the alarm and the crash, on
  // separate channels.
  if (gm->IsParkingMode && sm) sm->Crash_Hit_Sound();
}

// -------------------------------------------------------------------------------- timed steps

Sequence Vehicle_collision::Delay_rccconvas() {
  co_await wait(0.2f);
  if (Game_Manager* gm = Game_Manager::_Instance) hide(gm->Rcc_convas);
}

Sequence Vehicle_collision::delay_completefriest() {
  co_await wait(4.5f);
  // Fetched after the wait, since the level controller may have gone in those 4.5 s.
  Game_Manager* gm = Game_Manager::_Instance;
  if (!gm) co_return;
  hide(gm->Before_Finish_Confiti);
  hide(gm->Before_Finishtxt);
  gm->Complete_Fun();
  hide(gm->Rcc_camera);
}

Sequence Vehicle_collision::delayfuel() {
  co_await wait(4.0f);
  hide(CameraFuelvl1);
  hide(ChrectrFuelvl1);
  // Comes before the Game_Manager check, so the car is released even if the level controller is
  // gone.
  set_drag(0.01f);
  Game_Manager* gm = Game_Manager::_Instance;
  if (!gm) co_return;
  set_chase_view(*gm, true);
  show(gm->Rcc_convas);
  hide(gm->FuelFillImgLvl1);
  set_boost_button(*gm, true);
}

Sequence Vehicle_collision::delaypolicechk() {
  co_await wait(1.0f);
  if (Game_Manager* gm = Game_Manager::_Instance) hide(gm->Rcc_convas);
  co_await wait(4.0f);
  hide(CameraFuelvl2);
  hide(ChrectrFuelvl2);
  set_drag(0.01f);
  // Looked up again because the pointer used above is 4 s old by now.
  Game_Manager* gm = Game_Manager::_Instance;
  if (!gm) co_return;
  set_chase_view(*gm, true);
  show(gm->Rcc_convas);
  hide(gm->Policechkinglvl2);
  set_boost_button(*gm, true);
}

// Whatever the list holds when the wait ends is hidden, so a second box knocked over within the
// 4 s goes with the first.
Sequence Vehicle_collision::delayhitedobj() {
  co_await wait(4.0f);
  // Entries stay listed, so hiding repeats harmlessly: boxes hit at 0 s and 3 s both go at 4 s,
  // and the second sequence hides them again at 7 s.
  for (const ObjRef& o : Hited_Obj) hide(o);
}

}  // namespace ks
