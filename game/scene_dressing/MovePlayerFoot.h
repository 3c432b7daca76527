#pragma once
// Foot placement (see LimbGoals): the left-foot and right-foot goals follow `Hands.leftHand` and
// `Hands.rightHand`: feet on the pedals of a car, on the rungs of a ladder.
#include "game/scene_dressing/inverse_hands.h"

namespace ks {

class MovePlayerFoot : public LimbGoals {
 public:
  MovePlayerFoot() : LimbGoals(IkGoal::LeftFoot, IkGoal::RightFoot) {}
  std::string_view type_name() const override { return "MovePlayerFoot"; }
};

}  // namespace ks
