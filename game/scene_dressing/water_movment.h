#pragma once
// Scrolls the main picture of a water surface slowly along its first axis. See texture_scroller.h for the shared
// behaviour.
#include "game/scene_dressing/texture_scroller.h"

namespace ks {

class water_movment : public TextureScroller {
 public:
  water_movment() : TextureScroller(0.01f) {}
  std::string_view type_name() const override { return "water_movment"; }
};

}  // namespace ks
