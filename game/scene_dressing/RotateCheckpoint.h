#pragma once
// A spinning marker: every frame it turns `rotateSpeed` degrees about its own x axis when `rotateX` is
// set, else about y when `rotateY` is, else about z when `rotateZ` is. The turn is per frame, not per
// second, so a marker spins faster on a faster screen: the game has always done so.
#include "engine/component.h"

namespace ks {

class RotateCheckpoint : public Component {
 public:
  std::string_view type_name() const override { return "RotateCheckpoint"; }

  float rotateSpeed = 2.0f;
  bool rotateX = false;
  bool rotateY = false;
  bool rotateZ = false;

  void on_update() override;
};

}  // namespace ks
