#pragma once
// Shows or hides the frame-rate overlay (`fpsHolder`) when exactly four fingers touch the screen
// together, all four in the same frame; three or five do nothing. On the desktop its bound key (F1)
// or controller button (left stick press) does the same.
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class TouchDetector : public Component {
 public:
  std::string_view type_name() const override { return "TouchDetector"; }

  ObjRef fpsHolder;

  void on_update() override;
};

}  // namespace ks
