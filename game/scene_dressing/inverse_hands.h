#pragma once
// The pair of objects a character's limbs are put on by MovePlayerFoot and MovePlayerHands, and the
// component both of them are: in each frame's inverse-kinematics pass, while `shouldMoveHands` is set,
// the character's two goals of one pair of limbs take the position and rotation of `Hands.leftHand`
// and `Hands.rightHand` at full position weight (the rotation weights are left as they are). The state
// machine is the one on the same object, fetched at start.
#include <utility>

#include "engine/animation.h"
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

struct InverseHands {
  ObjRef leftHand;
  ObjRef rightHand;
};

class LimbGoals : public Component {
 public:
  bool shouldMoveHands = false;
  InverseHands Hands;
  Ref<Animator> myAnimator;

  /// The inverse-kinematics step (the Animator calls it in its pass).
  void on_animator_ik(Animator& a);

 protected:
  LimbGoals(IkGoal left, IkGoal right) : m_left(left), m_right(right) {}
  void on_start() override;

 private:
  IkGoal m_left, m_right;
};

}  // namespace ks
