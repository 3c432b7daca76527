#pragma once
// A key and a controller button for one on-screen widget. The UI system presses the widget when the
// action's key goes down, exactly as a click would (its listeners run, so an advert switch behind a
// button still decides what it does), but only while the widget can be pressed: shown, interactable,
// and on the top panel (nothing that covers the whole screen and takes presses is drawn over it).
// A widget without a Button (a pedal, a relay) is held instead: pressed on the key's press and
// released on its release.
//
// A small hint child "KeyHint" shows the key (or the controller button) on the widget while keys or
// a controller are in use and the key would press it, and hides once the player takes the mouse or
// touches the screen.
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/key_bindings.h"
#include "engine/object.h"
#include "engine/ref.h"
#include "engine/ui.h"

namespace ks {

class KeyShortcut : public Component {
 public:
  ~KeyShortcut() override;
  std::string_view type_name() const override { return "KeyShortcut"; }

  /// Count: no key of its own (a back button only).
  Action action = Action::Count;
  /// Also pressed by the back action (Escape, controller B) while its panel is on top.
  bool back = false;
  /// Takes the focus first when its panel comes up (the panel's main choice).
  bool focus_first = false;
  /// Held like a pedal even though it is a Button: its key sends the press and the release a finger
  /// would (for a button whose work is in its press and release, such as an indicator held on).
  bool hold = false;
  /// When set, the key acts only while this object's shown state equals `condition_shown` (one key
  /// for two buttons that stand side by side, such as the two gears).
  ObjRef condition;
  bool condition_shown = true;
  /// The hint alone: the key is read by a component of its own (the rescue reads its key even where
  /// its button is hidden, to say why it refuses), so the UI does not press the widget for it.
  bool hint_only = false;
  /// The hint and the object of its label's Text.
  ObjectHandle hint, hint_label;

  bool condition_met() const;

  /// Every enabled shortcut on a shown object.
  static const std::vector<KeyShortcut*>& live();

  void on_update() override;
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_enabled() override;
  void on_disabled() override;

 private:
  uint32_t m_hint_version = ~0u;
  int m_hint_mode = -1;
  UiSystem::ReachMemo m_reach;  // whether its widget can be pressed, as last found
};

/// Adds a shortcut to a widget with its hint in the widget's top-left corner.
KeyShortcut& add_key_shortcut(GameObject& widget, Action action, bool back = false);

/// Whether key hints show now: on the desktop until the mouse or a touch is used, elsewhere only
/// after a key or controller press.
bool key_hints_shown();

}  // namespace ks
