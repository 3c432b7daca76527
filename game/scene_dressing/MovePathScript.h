#pragma once
// Drives its object round an EditorPath, every frame: straight towards the waypoint aimed at, at
// `speed` units per second of game time (landing on it when closer), turning towards it by a
// spherical blend of frame time x `rotationSpeed`; once it was within `reachDisance` of the waypoint
// at the start of the frame it aims at the next one, and after the last at the first again.
#include <cstdint>
#include <string>

#include "engine/component.h"
#include "game/scene_dressing/EditorPath.h"
#include "game/scene_ref.h"

namespace ks {

class MovePathScript : public Component {
 public:
  std::string_view type_name() const override { return "MovePathScript"; }

  Ref<EditorPath> PathFollow;
  int32_t currentWayPointID = 0;
  float speed = 0.0f;
  float reachDisance = 1.0f;
  float rotationSpeed = 5.0f;
  std::string pathName;
  Vec3 last_position{0.0f};
  /// The object's position at the start of the last frame's move.
  Vec3 current_position{0.0f};

  void on_update() override;
  /// "waypoint": the index aimed at.
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;
};

}  // namespace ks
