#pragma once
// What a cutscene's signals reach: "StopRotateTyres" and "StopRotateTyres2" switch off the spinning
// wheels of the cutscene's first and second vehicles (each list on its own, so one car can pull up
// while the other drives on), and "SpeedVehiclesLvl3" sets the vehicles' path follower to 10 m/s, so
// the railway level's traffic hurries on once the camera has shown it.
#include <vector>

#include "engine/component.h"
#include "engine/path_follower.h"
#include "game/Basic_Game_Temp/Game_Scripts/Rotate_GameobjctInput.h"
#include "game/scene_ref.h"

namespace ks {

class ManGEtIMElINES : public Component {
 public:
  ManGEtIMElINES();
  std::string_view type_name() const override { return "ManGEtIMElINES"; }

  static constexpr float kHurrySpeed = 10.0f;

  std::vector<Ref<Rotate_GameobjctInput>> TyresAll;
  std::vector<Ref<Rotate_GameobjctInput>> TyresAll2;
  Ref<PathFollower> VehiclesScrpt;

  void StopRotateTyres();
  void StopRotateTyres2();
  void SpeedVehiclesLvl3();
  /// "tyres_turning", "tyres2_turning": how many wheels of each list still turn.
  void dump(nlohmann::json& entry) const override;
};

}  // namespace ks
