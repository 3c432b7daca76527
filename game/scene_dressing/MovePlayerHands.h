#pragma once
// Hand placement: in each frame's inverse-kinematics pass, while `shouldMoveHands` is set, the character's
// left-hand and right-hand goals take the position and rotation of `Hands.leftHand` and
// `Hands.rightHand` at full position weight (the rotation weights are left as they are): hands on a
// steering wheel.
// The state machine is the one on the same object, fetched at start.
#include "engine/animation.h"
#include "engine/component.h"
#include "game/scene_dressing/inverse_hands.h"
#include "game/scene_ref.h"

namespace ks {

class MovePlayerHands : public Component {
 public:
  std::string_view type_name() const override { return "MovePlayerHands"; }

  bool shouldMoveHands = false;
  InverseHands Hands;
  Ref<Animator> myAnimator;

  /// The inverse-kinematics step (the Animator calls it in its pass).
  void on_animator_ik(Animator& a);

 protected:
  void on_start() override;
};

}  // namespace ks
