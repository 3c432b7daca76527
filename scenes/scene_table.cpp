#include "scenes/scene_table.h"

#include "engine/engine.h"
#include "scenes/start_scene.h"

namespace ks {

void register_scenes(Engine& e) {
  // Build index 0 is what a run opens by default.
  e.register_scene("Start", build_start_scene);
}

}  // namespace ks
