#pragma once
// Plays its clips one after the other on the object's clip player, round and round: 0, 1, 2, 0, ...
// each once the one before has finished. The clips are registered under their own names at start.
// Clips meant for it do not loop (a looping clip never finishes, so the round stops there).
#include <cstdint>
#include <vector>

#include "engine/anim_clip.h"
#include "engine/animation.h"
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class AnimationPlayer : public Component {
 public:
  std::string_view type_name() const override { return "AnimationPlayer"; }

  std::vector<AnimClip> animationClips;
  /// The object's clip player, fetched at start.
  Ref<LegacyAnimation> animationComponent;
  int32_t currentAnimationIndex = 0;

  /// Plays the clip at currentAnimationIndex and moves the index on (wrapping).
  void PlayNextAnimation();

  void on_update() override;
  /// "next": the index of the clip played next.
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;
};

}  // namespace ks
