#pragma once
// Keeps its object on the level's car (Game_Manager::_Instance->Vehicle_Selected), so the effects that
// belong to whichever car the player drives (exhaust flames, boost sparks, the coin sparkle, the
// finish fireworks, the weather around the player) stay with it when the car changes.
#include "engine/component.h"
#include "engine/math.h"

namespace ks {

class FollowSelectedCar : public Component {
 public:
  std::string_view type_name() const override { return "FollowSelectedCar"; }

  /// Turn with the car too (effects placed at its rear); off keeps the world's axes (weather).
  bool follow_rotation = true;
  /// Offset from the car, in the car's axes when follow_rotation is on.
  Vec3 offset{0.0f};

  void on_late_update() override;
};

}  // namespace ks
