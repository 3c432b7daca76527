#include "game/scene_dressing/layer_culling.h"

#include <array>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/render_components.h"

namespace ks {

void layer_culling::on_start() {
  Camera* cam = object().get_component<Camera>();
  if (!cam) {
    log_warning("layer_culling on '{}': no Camera on the object; draw distances unchanged", object().path());
    return;
  }
  std::array<float, 32> d{};
  d[kSceneryLayer] = 170.0f;
  d[kFurnitureLayer] = 40.0f;
  d[kDetailLayer] = 20.0f;
  cam->set_layer_cull_distances(d);
}

}  // namespace ks
