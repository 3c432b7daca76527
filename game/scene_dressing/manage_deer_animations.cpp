#include "game/scene_dressing/manage_deer_animations.h"

namespace ks {

manage_deer_animations::manage_deer_animations() {
  register_op("DeathDear", [this] { DeathDear(); });
}

void manage_deer_animations::DeathDear() {
  if (PathFollower* path = ThisDollycrt.get()) path->on = false;
  if (LegacyAnimation* anim = DeerAnimation.get()) {
    anim->set_clip(Deathclip);
    anim->play();
  }
}

void manage_deer_animations::on_update() {
  PathFollower* path = ThisDollycrt.get();
  if (path && path->position >= kStretch) path->position = 0.0f;
}

}  // namespace ks
