/*
 * Judges the player's car as it enters the trigger and reports through Game_Manager.
 * on_trigger_enter picks one check from the flags and hands a message to RuleFollowdFun or
 * RuleNotFollowdFun, which are also registered as text ops. Both set the banner, then its text,
 * then call Rule_Imges_OFF; only the violation adds WarningFunMange. The deer branch changes scene
 * objects and shows no banner.
 */
#include "game/stations/NewDrivingLevlsMange.h"

#include "engine/log.h"
#include "engine/physics.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

NewDrivingLevlsMange::NewDrivingLevlsMange() {
  register_op_text("RuleFollowdFun", [this](const std::string& m) { RuleFollowdFun(m); });
  register_op_text("RuleNotFollowdFun", [this](const std::string& m) { RuleNotFollowdFun(m); });
}

void NewDrivingLevlsMange::on_trigger_enter(Collider& other) {
  if (!other.object().compare_tag("Player")) return;
  if (IsLeftTurnLvl) {
    // Right and hazard lights both count as the wrong indicator.
    const VehicleController* car = VehicleController::active_player();
    // With no active player car the else branch runs, so the entry counts as a violation.
    if (car && car->indicator == Indicator::Left) {
      RuleFollowdFun("All Good You Are Doing Well");
    } else {
      RuleNotFollowdFun("Please Turn On Left Indicator");
    }
  } else if (IsWalkThroughLvl) {
    Game_Manager* gm = Game_Manager::_Instance;
    const VehicleController* car = gm ? gm->selected_controller() : nullptr;
    if (!car) {
      log_warning("NewDrivingLevlsMange: slow-down check without a selected car; skipped");
      return;
    }
    // Exactly 60 km/h still passes; 61 is a violation.
    if (car->speed_kmh() > 60.0f) {
      RuleNotFollowdFun("Please Stop Or Slow Down Vehicle");
    } else {
      RuleFollowdFun("All Good You Are Doing Well");
    }
  } else if (IsDeerRunningLvl) {
    // Without a child nothing appears, yet the trigger box below is still switched off.
    if (GameObject* deer = object().child(0)) deer->set_active(true);
    // Its own trigger box goes off, so the deer runs once.
    if (auto* box = object().get_component<Collider>()) box->set_enabled(false);
  }
}

void NewDrivingLevlsMange::RuleFollowdFun(const std::string& message) {
  Game_Manager* gm = Game_Manager::_Instance;
  if (!gm) return;
  gm->show_rule_banner(true);
  gm->set_rule_text(true, message);
  gm->Rule_Imges_OFF();
}

void NewDrivingLevlsMange::RuleNotFollowdFun(const std::string& message) {
  Game_Manager* gm = Game_Manager::_Instance;
  if (!gm) return;
  gm->show_rule_banner(false);
  gm->set_rule_text(false, message);
  gm->Rule_Imges_OFF();
  gm->WarningFunMange();
}

}  // namespace ks
