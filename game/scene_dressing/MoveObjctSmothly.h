#pragma once
// Follows `target` (plus `offset`) in a straight line at `speed` units per second of game time,
// landing exactly on the point once it is closer than one frame's travel.
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class MoveObjctSmothly : public Component {
 public:
  std::string_view type_name() const override { return "MoveObjctSmothly"; }

  ObjRef target;
  float speed = 5.0f;
  Vec3 offset{0.0f};

  void on_update() override;
  /// "following": the target's name, "" without one.
  void dump(nlohmann::json& entry) const override;

 private:
  // The warning is written once per time the target goes missing, not once a frame.
  bool m_warned = false;
};

/// The point at most max_step from `from` on the way to `to`; `to` itself when it is that close.
Vec3 move_towards(Vec3 from, Vec3 to, float max_step);

}  // namespace ks
