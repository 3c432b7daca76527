#pragma once
// A deer walking a path. For now only its death: the vehicle's collision handler calls DeathDear when
// the car hits the deer on the deer-crossing level.
#include "engine/anim_clip.h"
#include "engine/animation.h"
#include "engine/component.h"
#include "engine/path_follower.h"
#include "game/scene_ref.h"

namespace ks {

class manage_deer_animations : public Component {
 public:
  manage_deer_animations();
  std::string_view type_name() const override { return "manage_deer_animations"; }

  AnimClip Deathclip;
  /// The deer's clip player.
  Ref<LegacyAnimation> DeerAnimation;
  /// Moves the deer along its path.
  Ref<PathFollower> ThisDollycrt;

  /// Stops the walk and plays the death clip.
  void DeathDear();
};

}  // namespace ks
