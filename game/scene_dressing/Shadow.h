#pragma once
// A drop shadow under its owner. At start it leaves its parent, so it no longer leans when the owner
// tilts; then, after every frame's moves, it sits at the owner's position raised by `offset` and turns
// only with the owner's heading (the vertical-axis part of the owner's rotation).
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class Shadow : public Component {
 public:
  std::string_view type_name() const override { return "Shadow"; }

  /// The owner.
  ObjRef target;
  /// Height above the owner.
  float offset = 0.0f;

  // After the frame's updates rather than among them: the owner moves in its own per-frame callback,
  // and a shadow placed before that would trail it by a frame.
  void on_late_update() override;
  /// "shadow_of": the owner's name.
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;
};

/// The rotation keeping only the vertical-axis part of q: its x and z components set to 0, normalised.
Quat heading_only(Quat q);

}  // namespace ks
