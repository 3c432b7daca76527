#include "game/front_end/SceneLoad.h"

#include "engine/engine.h"

namespace ks {

void SceneLoad::on_start() { engine().load_scene(1); }

}  // namespace ks
