#pragma once
// The forward and reverse gear buttons: shift the active player car and light the matching button.
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class Gear_manage : public Component {
 public:
  Gear_manage();
  std::string_view type_name() const override { return "Gear_manage"; }

  /// Shown while the car drives forward.
  ObjRef RED;
  /// Shown while the car is in reverse.
  ObjRef GREEN;

  void DriveForwardFun();
  void DriveReverseFun();
};

}  // namespace ks
