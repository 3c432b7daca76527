#pragma once
// A deer walking a stretch of path: every frame, once its path follower is 45 m or more along, it is
// put back to the start, so the deer crosses the same stretch again and again. When the car hits it
// on the deer-crossing level, the vehicle's collision handler calls DeathDear: the walk stops and the
// death clip plays.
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

  /// Where along its path the deer goes back to the start.
  static constexpr float kStretch = 45.0f;

  AnimClip Deathclip;
  /// The deer's clip player.
  Ref<LegacyAnimation> DeerAnimation;
  /// Moves the deer along its path.
  Ref<PathFollower> ThisDollycrt;

  /// Stops the walk and plays the death clip.
  void DeathDear();

  void on_update() override;
};

}  // namespace ks
