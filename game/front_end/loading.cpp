#include "game/front_end/loading.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"

namespace ks {

loading::loading() {
  register_op("A", [this] { A(); });
  register_op("B", [this] { B(); });
}

void loading::A() { load(2); }
void loading::B() { load(3); }

void loading::load(int build_index) {
  show(panel);
  if (build_index >= engine().scene_count()) {
    log_warning("loading: the build table has no scene {}; nothing loaded", build_index);
    return;
  }
  engine().load_scene_async(build_index);
}

void loading::dump(nlohmann::json& entry) const { entry["panel_shown"] = shown(panel); }

}  // namespace ks
