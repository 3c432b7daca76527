#pragma once
// Scrolls the main picture of a roadside strip along its first axis. See texture_scroller.h for the shared behaviour.
#include "game/scene_dressing/texture_scroller.h"

namespace ks {

class offset_side_road : public TextureScroller {
 public:
  offset_side_road() : TextureScroller(0.5f) {}
  std::string_view type_name() const override { return "offset_side_road"; }
};

}  // namespace ks
