#include "game/scene_dressing/inverse_hands.h"

namespace ks {

void LimbGoals::on_start() {
  Animator* a = object().get_component<Animator>();
  myAnimator = a;
  if (a) a->add_ik_handler(*this, [this](Animator& an) { on_animator_ik(an); });
}

void LimbGoals::on_animator_ik(Animator& a) {
  if (!shouldMoveHands || !myAnimator) return;
  const std::pair<IkGoal, const ObjRef*> goals[] = {{m_left, &Hands.leftHand}, {m_right, &Hands.rightHand}};
  for (const auto& [goal, ref] : goals) {
    // A goal without its object keeps its weight: pulled towards nowhere, the limb would fly off.
    if (const GameObject* o = ref->get()) {
      a.set_ik_position_weight(goal, 1.0f);
      a.set_ik_position(goal, o->position());
      a.set_ik_rotation(goal, o->rotation());
    }
  }
}

}  // namespace ks
