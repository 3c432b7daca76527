#pragma once
// The controls screen: one button per action showing its key; pressing one waits for the next key
// and binds it (Escape gives up; a key refused by the bindings table is named with the action that
// keeps it), "Reset" brings every default back, and a switch keeps the on-screen driving controls up
// on the desktop. Every change is saved at once under the bindings' own keys (see
// engine/key_bindings.h) and "Binding_touch_controls".
//
// Operations: "Rebind" (int action index), "ResetBindings", "ToggleTouchControls".
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/key_bindings.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace ks {

class PrefsStore;

class ControlsScreen : public Component {
 public:
  ControlsScreen();
  ~ControlsScreen() override;
  std::string_view type_name() const override { return "ControlsScreen"; }

  /// One per action, in Action order: the button whose "Text" child shows the key.
  std::vector<ObjectHandle> key_buttons;
  /// "Press a key for ..." while waiting.
  ObjRef prompt;
  /// The switch's label.
  ObjRef touch_label;

  void Rebind(int action);
  void ResetBindings();
  void ToggleTouchControls();
  bool waiting() const { return m_waiting != Action::Count; }

  /// The saved bindings and the touch-controls choice, read at start-up.
  static void load_saved(const PrefsStore& prefs);
  static constexpr const char* kTouchControlsKey = "Binding_touch_controls";

  void on_update() override;
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  void show();
  void stop_waiting();
  Action m_waiting = Action::Count;
  uint64_t m_asked_frame = 0;
  std::string m_refused;  // why the last key was not taken, shown until the next choice
};

}  // namespace ks
