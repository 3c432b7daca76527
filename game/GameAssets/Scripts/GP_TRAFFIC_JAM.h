#pragma once
// The button dispatcher of the parking-jam scene: "pause", "resume", "home" and "restart"; any
// other text does nothing.
#include <string>

#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class GP_TRAFFIC_JAM : public Component {
 public:
  GP_TRAFFIC_JAM();
  std::string_view type_name() const override { return "GP_TRAFFIC_JAM"; }

  ObjRef Pause_Panel;
  /// The tutorial overlay, hidden while paused.
  ObjRef TETORIAL_CONVAS;

  void Gp_Buttons_Jam(const std::string& button);
  void ADS_SHOW() {}
};

}  // namespace ks
