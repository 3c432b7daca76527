#pragma once
// Scrolls the main picture of any surface along its first axis. See texture_scroller.h for the shared behaviour.
#include "game/scene_dressing/texture_scroller.h"

namespace ks {

class Offset_Change : public TextureScroller {
 public:
  Offset_Change() : TextureScroller(0.5f) {}
  std::string_view type_name() const override { return "Offset_Change"; }
};

}  // namespace ks
