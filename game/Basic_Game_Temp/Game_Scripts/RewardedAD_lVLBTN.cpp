#include "game/Basic_Game_Temp/Game_Scripts/RewardedAD_lVLBTN.h"

#include <nlohmann/json.hpp>

#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/services/adscalling.h"
#include "platform/ad_gateway.h"

namespace ks {

RewardedAD_lVLBTN::RewardedAD_lVLBTN() {
  register_op("SHOWREWARDED", [this] { SHOWREWARDED(); });
  register_op("RewardGiven", [this] { RewardGiven(); });
}

void RewardedAD_lVLBTN::SHOWREWARDED() {
  if (!adscalling::switch_on(&adscalling::level_unlock_rewarded)) {
    if (Main_Menu* m = Main_Menu::_ins) m->Ad_Fun();
    return;
  }
  AdGateway* ads = AdGateway::instance();
  if (!ads) return;
  // The gateway answers later, maybe after the menu scene is gone: reach the button by handle.
  const ObjectHandle self = object().handle();
  ads->ShowRewarded(
      [self] {
        if (GameObject* o = self.get())
          if (auto* r = o->get_component<RewardedAD_lVLBTN>()) r->RewardGiven();
      },
      [] {
        if (Main_Menu* m = Main_Menu::_ins) m->Ad_Fun();
      });
}

void RewardedAD_lVLBTN::RewardGiven() {
  GameObject& o = object();
  if (auto* b = o.get_component<Button>()) b->interactable = true;
  if (GameObject* c = o.child(1)) c->set_active(true);
  if (GameObject* c = o.child(3)) c->set_active(false);
  if (GameObject* c = o.child(4)) c->set_active(false);
  Main_Menu::IsFrom_Rewarded = true;
}

void RewardedAD_lVLBTN::dump(nlohmann::json& entry) const { entry["num"] = num; }

}  // namespace ks
