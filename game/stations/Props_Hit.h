#pragma once
// An obstacle that costs health: colliding with the player's car (tagged "Player") shows the red
// tint and takes one health point, then its collision shape rests for 1.5 s, so one obstacle costs
// at most a point per 1.5 s.
#include "engine/component.h"
#include "engine/sequence.h"

namespace ks {

class Props_Hit : public Component {
 public:
  Props_Hit();
  std::string_view type_name() const override { return "Props_Hit"; }

  /// Re-enables the collision shape 1.5 s later.
  Sequence delay_collider();

  void on_collision_enter(const Collision& c) override;

 private:
  void set_shape(bool on);
};

}  // namespace ks
