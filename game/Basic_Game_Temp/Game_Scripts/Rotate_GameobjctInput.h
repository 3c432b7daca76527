#pragma once
// A turntable: every frame it turns its object by `rotation` (degrees per second about x, y, z) times
// the frame time, or, while the primary pointer button is held, about y by the pointer's horizontal
// movement times `speed`, against the drag. Turns are about the object's own axes or the world's, as
// `space` says. The spinning wheels of cutscene vehicles are turntables too.
#include "engine/component.h"
#include "engine/math.h"

namespace ks {

class Rotate_GameobjctInput : public Component {
 public:
  std::string_view type_name() const override { return "Rotate_GameobjctInput"; }

  enum class Space { Self, World };

  float speed = 0.0f;
  Vec3 rotation{0.0f};
  Space space = Space::Self;

  void on_update() override;
  /// "turning": whether it is switched on.
  void dump(nlohmann::json& entry) const override;
};

}  // namespace ks
