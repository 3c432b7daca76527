#pragma once
// Marks a widget that only a touch screen needs (pedals, steering buttons, a walking stick): it shows
// while touch input is in use, or on a mobile platform, or when the player has asked for the on-screen
// controls; with keys, a controller or the mouse it is see-through and lets presses pass. It stays
// active, so the game's own logic that reads or shows it (a pedal the boost holds down) is unchanged.
#include "engine/component.h"

namespace ks {

class TouchOnly : public Component {
 public:
  std::string_view type_name() const override { return "TouchOnly"; }

  /// The player's choice in the controls screen: always show the on-screen controls.
  static inline bool always_shown = false;
  /// Whether touch-only widgets show right now.
  static bool touch_in_use();

  bool visible() const { return m_visible; }
  void on_update() override;
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_enabled() override;

 private:
  void apply(bool visible);
  bool m_visible = true;
  bool m_applied = false;
};

}  // namespace ks
