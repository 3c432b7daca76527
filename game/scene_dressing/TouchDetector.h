#pragma once
// Shows or hides the frame-rate overlay (`fpsHolder`) when exactly four fingers touch the screen
// together, all four in the same frame; three or five do nothing. On the desktop F1, or a
// controller's Back button, does the same.
#include "engine/component.h"
#include "game/scene_ref.h"

namespace ks {

class TouchDetector : public Component {
 public:
  std::string_view type_name() const override { return "TouchDetector"; }

  ObjRef fpsHolder;

  void on_update() override;

 private:
  bool m_back_held = false;
};

}  // namespace ks
