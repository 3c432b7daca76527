#pragma once
// Foot placement: in each frame's inverse-kinematics pass, while `shouldMoveHands` is set, the character's
// left-foot and right-foot goals take the position and rotation of `Hands.leftHand` and
// `Hands.rightHand` at full position weight (the rotation weights are left as they are): feet on the
// pedals of a car, on the rungs of a ladder.
// The state machine is the one on the same object, fetched at start.
#include "engine/animation.h"
#include "engine/component.h"
#include "game/scene_dressing/inverse_hands.h"
#include "game/scene_ref.h"

namespace ks {

class MovePlayerFoot : public Component {
 public:
  std::string_view type_name() const override { return "MovePlayerFoot"; }

  bool shouldMoveHands = false;
  InverseHands Hands;
  Ref<Animator> myAnimator;

  /// The inverse-kinematics step (the Animator calls it in its pass).
  void on_animator_ik(Animator& a);

 protected:
  void on_start() override;
};

}  // namespace ks
