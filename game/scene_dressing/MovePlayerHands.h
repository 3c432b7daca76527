#pragma once
// Hand placement (see LimbGoals): the left-hand and right-hand goals follow `Hands.leftHand` and
// `Hands.rightHand`: hands on a steering wheel.
#include "game/scene_dressing/inverse_hands.h"

namespace ks {

class MovePlayerHands : public LimbGoals {
 public:
  MovePlayerHands() : LimbGoals(IkGoal::LeftHand, IkGoal::RightHand) {}
  std::string_view type_name() const override { return "MovePlayerHands"; }
};

}  // namespace ks
