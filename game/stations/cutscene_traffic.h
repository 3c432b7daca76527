#pragma once
// The traffic of a level as its opening cutscene sees it: a cutscene signal "SpeedVehiclesLvl3" sets
// every listed path follower to 10 m/s, so the railway level's cars hurry on once the camera has shown
// them.
#include <vector>

#include "engine/component.h"
#include "engine/path_follower.h"
#include "game/scene_ref.h"

namespace ks {

class CutsceneTraffic : public Component {
 public:
  CutsceneTraffic();
  std::string_view type_name() const override { return "CutsceneTraffic"; }

  /// The level's traffic cars.
  std::vector<Ref<PathFollower>> VehiclesScrpt;
  float hurry_speed = 10.0f;

  void SpeedVehiclesLvl3();
};

}  // namespace ks
