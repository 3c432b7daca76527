#include "scenes/start_scene.h"

#include "engine/scene.h"

namespace ks {

void build_start_scene(Scene& s) {
  GameObject& root = s.create("Start");
  GameObject& ground = s.create("Ground", &root);
  ground.set_local_scale({40, 0.2f, 40});
  GameObject& box = s.create("Box", &root);
  box.set_local_position({0, 1, 6});
}

}  // namespace ks
