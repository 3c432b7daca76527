#pragma once
// A health pick-up: a trigger volume under the pick-up object. The player's car (tagged "Player")
// entering it gains one health point, with the green tint, and the pick-up (the volume's parent) is
// gone, so a second volume under the same parent can never fire.
#include "engine/component.h"

namespace ks {

class health_mange : public Component {
 public:
  std::string_view type_name() const override { return "health_mange"; }
  void on_trigger_enter(Collider& other) override;
};

}  // namespace ks
