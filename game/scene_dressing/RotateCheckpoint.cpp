#include "game/scene_dressing/RotateCheckpoint.h"

#include "engine/object.h"

namespace ks {

void RotateCheckpoint::on_update() {
  Vec3 axis;
  if (rotateX)
    axis = Vec3(1, 0, 0);
  else if (rotateY)
    axis = Vec3(0, 1, 0);
  else if (rotateZ)
    axis = Vec3(0, 0, 1);
  else
    return;
  GameObject& o = object();
  o.set_local_rotation(o.local_rotation() * glm::angleAxis(glm::radians(rotateSpeed), axis));
}

}  // namespace ks
