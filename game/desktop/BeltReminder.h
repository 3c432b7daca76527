#pragma once
// A press of the accelerator while the player sits in the car without the seat belt shows the
// scene's own reminder (Game_Manager::SeatBletNotDone), so a player on the keyboard learns why the
// car does not move. Any accelerator counts: its key, the controller's trigger, the on-screen pedal.
#include "engine/component.h"
#include "engine/ref.h"

namespace ks {

class BeltReminder : public Component {
 public:
  std::string_view type_name() const override { return "BeltReminder"; }
  /// The on-screen accelerator pedal, read beside the keys.
  ObjRef accelerator;
  /// How many times the reminder was brought up by a press.
  int shown_count = 0;

  void on_update() override;
  void dump(nlohmann::json& entry) const override;

 private:
  bool m_was_down = false;
};

}  // namespace ks
