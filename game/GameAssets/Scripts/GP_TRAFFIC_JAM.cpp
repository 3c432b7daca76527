#include "game/GameAssets/Scripts/GP_TRAFFIC_JAM.h"

#include "engine/engine.h"

namespace ks {

GP_TRAFFIC_JAM::GP_TRAFFIC_JAM() {
  register_op_text("Gp_Buttons_Jam", [this](const std::string& b) { Gp_Buttons_Jam(b); });
  register_op("ADS_SHOW", [this] { ADS_SHOW(); });
}

void GP_TRAFFIC_JAM::Gp_Buttons_Jam(const std::string& button) {
  if (button == "pause") {
    show(Pause_Panel);
    hide(TETORIAL_CONVAS);
  } else if (button == "resume") {
    hide(Pause_Panel);
    show(TETORIAL_CONVAS);
  } else if (button == "home") {
    engine().load_scene("Main_Menu");
  } else if (button == "restart") {
    if (Scene* s = engine().active_scene()) engine().load_scene(s->build_index());
  }
}

}  // namespace ks
