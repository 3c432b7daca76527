#pragma once
// The railway crossing's two gates; the scene's crossing sequence calls the four operations.
#include "engine/animation.h"
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class train_manage : public Component {
 public:
  train_manage();
  std::string_view type_name() const override { return "train_manage"; }

  Ref<Animator> GATEanimator1;
  Ref<Animator> GATEanimator2;

  void Gate1_opn();
  void Gate1_CLOSE();
  void Gate2_opn();
  void Gate2_CLOSE();
};

}  // namespace ks
