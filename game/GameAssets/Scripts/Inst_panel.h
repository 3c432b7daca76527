#pragma once
// The instruction panel of the driving course: each time it is shown it shows only the page of the
// level being played (`GamePlay::GP->currentlevelmode0`).
#include <vector>

#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class Inst_panel : public Component {
 public:
  std::string_view type_name() const override { return "Inst_panel"; }
  /// One page per level.
  std::vector<ObjRef> instructionpanel;

 protected:
  void on_enabled() override;
};

}  // namespace ks
