#pragma once
// On the walking character's trigger volume: while it stays in a car's boarding volume (tagged
// "RccVehicle") that car becomes the level's car and the enter-vehicle button shows; leaving the
// volume hides the button. Entering alone does nothing.
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class TPS_Collison : public Component {
 public:
  std::string_view type_name() const override { return "TPS_Collison"; }

  /// Set per scene; nothing reads it.
  ObjRef LinePostion;

  void on_trigger_stay(Collider& other) override;
  void on_trigger_exit(Collider& other) override;
};

}  // namespace ks
