#pragma once
// Per-layer draw distances for the camera on the same object, given once at start: layer 10 (mid-size
// scenery) 170 m, layer 11 (street furniture) 40 m, layer 12 (small details and drop shadows) 20 m;
// every other layer is drawn out to the far clip plane.
#include "engine/component.h"

namespace ks {

class layer_culling : public Component {
 public:
  std::string_view type_name() const override { return "layer_culling"; }

  static constexpr int kSceneryLayer = 10;
  static constexpr int kFurnitureLayer = 11;
  static constexpr int kDetailLayer = 12;

 protected:
  void on_start() override;
};

}  // namespace ks
