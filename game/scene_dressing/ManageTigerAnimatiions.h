#pragma once
// A tiger that keeps step with a character: while the character's state machine is in "Idle" the tiger
// plays its "idle", while it is in "Locomotion" its "walk"; in any other state the tiger is left alone.
#include "engine/animation.h"
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class ManageTigerAnimatiions : public Component {
 public:
  std::string_view type_name() const override { return "ManageTigerAnimatiions"; }

  Ref<Animator> TigerAnimator;
  Ref<Animator> ChrecterAnimator;

  void on_update() override;
};

}  // namespace ks
