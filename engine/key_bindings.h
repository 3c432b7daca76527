#pragma once
// What each key and controller button does: one table of actions, each with up to two keys and one
// controller button. Driving and walking read it, the UI presses buttons by it (see key_shortcut.h),
// the showroom turns its camera by it, and the controls screen changes the first key of an action and
// keeps it in the saved store under "Binding_<action name>" (the key's script name as text), apart from
// the game's own saved keys.
//
// Each action is used on one or more screens: in a level (driving, walking, the level's panels, and
// the menus' panels, which share its confirm and back) or in the showroom. Two actions may share a key
// only when no screen uses both (the showroom turns by A and D, which steer in a level).
//
// Look-ups are by Action, an index: nothing here compares strings while the game runs.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input.h"

namespace ks {

class PrefsStore;

enum class Action : uint8_t {
  Accelerate,
  Brake,
  SteerLeft,
  SteerRight,
  Handbrake,
  Run,
  EnterExit,
  SeatBelt,
  Horn,
  Lights,
  Gear,
  Boost,
  Hazard,
  IndicatorLeft,
  IndicatorRight,
  Pause,
  Restart,
  Confirm,
  Back,
  Record,
  Rescue,
  Overlay,
  Settings,
  Home,
  ShowroomLeft,
  ShowroomRight,
  ShowroomUp,
  ShowroomDown,
  Count
};

/// The screens an action is used on (a mask).
enum ScreenMask : uint8_t { kInLevel = 1, kInShowroom = 2 };

struct Binding {
  std::array<Key, 2> keys{Key::Unknown, Key::Unknown};
  PadButton pad = PadButton::Count;  ///< Count: none
};

class KeyBindings {
 public:
  /// The action's name in the saved store and in scripts ("enter_exit"), and what the controls screen
  /// calls it ("Get in / out").
  static const char* name(Action a);
  static const char* label(Action a);
  /// Action by name, or Count.
  static Action from_name(std::string_view name);

  static const Binding& get(Action a) { return s_current[size_t(a)]; }
  static const Binding& default_binding(Action a);
  /// The screens an action is used on (ScreenMask bits).
  static uint8_t screens(Action a);
  /// The action that keeps `k` from `a`, or Count when none does. An action that has `k` and shares a
  /// screen with `a` is given a's old key in exchange; that is refused when it is also used on a screen
  /// `a` is not, where the old key could already be another action's (the showroom's turn left cannot
  /// take Q, the indicator and the showroom's previous car, as A steers in a level).
  static Action taken_by(Action a, Key k);
  /// Replaces the first key; an action that had the key on a screen of this one takes the old key in
  /// exchange, so no two actions of one screen end up on one key by accident. False, changing nothing,
  /// when taken_by() names an action.
  static bool set_key(Action a, Key k);
  /// Every action back to its default, in memory.
  static void reset();

  /// Reads the saved keys; an unknown key name is logged and the default kept.
  static void load(const PrefsStore& prefs);
  /// Writes the first key of each action that differs from its default and removes the others.
  static void save(PrefsStore& prefs);
  /// The saved store's key for an action.
  static std::string pref_key(Action a);

  /// Edges and states of this frame, keys and controller together.
  static bool pressed(Action a, const Input& in);
  static bool released(Action a, const Input& in);
  static bool held(Action a, const Input& in);

  /// A short name for the hint on a button: "F", "Enter", "Esc"; for the controller "X", "Start".
  static std::string key_label(Key k);
  static std::string pad_label(PadButton b);
  /// The hint of an action for the device in use.
  static std::string hint(Action a, bool pad);

  /// Counts changes, so hints redraw only when a binding changed.
  static uint32_t version() { return s_version; }

 private:
  static std::array<Binding, size_t(Action::Count)> s_current;
  static inline uint32_t s_version = 0;
};

}  // namespace ks
