#include "game/scene_dressing/backdrop_camera.h"

#include "engine/object.h"

namespace ks {

void BackdropCamera::on_late_update() {
  Camera* own = object().get_component<Camera>();
  Camera* shown = Camera::main();
  if (!own || !shown || shown == own) return;
  object().set_position_and_rotation(shown->object().position(), shown->object().rotation());
  own->field_of_view = shown->field_of_view;
  own->far_clip = shown->far_clip;
  own->layer_cull_distances = shown->layer_cull_distances;
}

}  // namespace ks
