#pragma once
// A turntable: turns its own object at `rotation` degrees per second, or, while the primary pointer
// button is held, about y by the horizontal pointer movement. `space` chooses the object's own axes
// or the world's.
#include "engine/component.h"
#include "engine/math.h"

namespace ks {

class Rotate_GameobjctInput : public Component {
 public:
  enum class Space { Self, World };
  std::string_view type_name() const override { return "Rotate_GameobjctInput"; }

  float speed = 0.0f;
  /// Degrees per second about x, y and z.
  Vec3 rotation{0.0f};
  Space space = Space::Self;

  void on_update() override;

  void dump(nlohmann::json& entry) const override;

 private:
  void turn(Vec3 degrees);
};

}  // namespace ks
