#include "game/Basic_Game_Temp/Game_Scripts/game_play_hud.h"

#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/stations/BrakeLightsMange.h"
#include "game/stations/Gear_manage.h"
#include "vehicle/pedal_button.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

namespace {

template <class T>
T* component_of(GameObject* o, Ref<T>& cache) {
  if (!o) return nullptr;
  if (T* c = cache.get(); c && &c->object() == o) return c;
  T* c = o->get_component<T>();
  cache = c;
  return c;
}

}  // namespace

void GamePlayHud::on_start() {
  std::vector<BrakeLightsMange*> boosts;
  engine().find_components(boosts, true);
  for (BrakeLightsMange* b : boosts) {
    if (!b->BlurImg) b->BlurImg = blur_img.get();
    if (!b->RACEBTN)
      if (GameObject* a = accelerator.get()) b->RACEBTN = a->get_component<PedalButton>();
  }
  std::vector<Gear_manage*> gears;
  engine().find_components(gears, true);
  for (Gear_manage* g : gears) {
    if (!g->RED) g->RED = gear_forward_mark.get();
    if (!g->GREEN) g->GREEN = gear_reverse_mark.get();
  }
}

void GamePlayHud::on_late_update() {
  if (!m_instructions_done)
    if (GameObject* brief = instructions.get()) {
      const Game_Manager* gm = Game_Manager::_Instance;
      const VehicleController* car = gm ? gm->selected_controller() : nullptr;
      if (car && car->can_control()) {
        brief->set_active(false);
        m_instructions_done = true;
      }
    }
  if (GameObject* skip = skip_button.get()) {
    const Game_Manager* gm = Game_Manager::_Instance;
    const CutscenePlayer* cut = gm ? gm->Current_Cut_Scene.get() : nullptr;
    const bool playing = gm && !gm->CutScneEnded && cut && cut->object().active_in_hierarchy();
    if (skip->active_self() != playing) skip->set_active(playing);
  }
  if (time_panel && time_text) {
    const bool counting = !time_text->text.empty();
    if (time_panel->enabled() != counting) time_panel->set_enabled(counting);
  }
  if (GameObject* race = race_button.get()) {
    GameObject* ad = nos_ad.get();
    GameObject* use = nos_use.get();
    const bool offered = (ad && ad->active_self()) || (use && use->active_self());
    if (Image* pad = component_of(race, m_race_pad); pad && pad->enabled() != offered) pad->set_enabled(offered);
    if (auto* own = component_of(race, m_race_selectable)) {
      if (auto* sel = component_of(ad, m_ad_selectable)) sel->interactable = own->interactable;
      if (auto* sel = component_of(use, m_use_selectable)) sel->interactable = own->interactable;
    }
  }
}

}  // namespace ks
