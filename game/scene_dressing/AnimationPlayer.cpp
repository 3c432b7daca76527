#include "game/scene_dressing/AnimationPlayer.h"

#include <nlohmann/json.hpp>

#include "engine/object.h"

namespace ks {

void AnimationPlayer::on_start() {
  LegacyAnimation* anim = object().get_component<LegacyAnimation>();
  animationComponent = anim;
  if (!anim || animationClips.empty()) return;
  // The round decides what plays: the clip player must not start its first clip on its own each
  // time the object is shown again, out of turn.
  anim->play_automatically = false;
  for (const AnimClip& c : animationClips) anim->add_clip(c, c.name);
  PlayNextAnimation();
}

void AnimationPlayer::on_update() {
  LegacyAnimation* anim = animationComponent.get();
  if (anim && !anim->is_playing()) PlayNextAnimation();
}

void AnimationPlayer::PlayNextAnimation() {
  LegacyAnimation* anim = animationComponent.get();
  const int32_t n = int32_t(animationClips.size());
  if (!anim || n == 0) return;
  if (currentAnimationIndex < 0 || currentAnimationIndex >= n) currentAnimationIndex = 0;
  anim->play(animationClips[size_t(currentAnimationIndex)].name);
  currentAnimationIndex = (currentAnimationIndex + 1) % n;
}

void AnimationPlayer::dump(nlohmann::json& entry) const { entry["next"] = currentAnimationIndex; }

}  // namespace ks
