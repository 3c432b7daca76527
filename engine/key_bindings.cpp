#include "engine/key_bindings.h"

#include <cctype>

#include "engine/log.h"
#include "engine/prefs_store.h"

namespace ks {

namespace {

struct ActionInfo {
  const char* name;
  const char* label;
  Binding binding;
  uint8_t screens = kInLevel;
};

constexpr uint8_t kBoth = kInLevel | kInShowroom;

using K = Key;
using P = PadButton;

// The driving keys keep their second key (WASD beside the arrows); every button of the gameplay
// screen has one key and one controller button.
const ActionInfo kActions[] = {
    {"accelerate", "Accelerate / walk", {{K::Up, K::W}, P::Count}},
    {"brake", "Brake / reverse", {{K::Down, K::S}, P::Count}},
    {"steer_left", "Steer left", {{K::Left, K::A}, P::Count}},
    {"steer_right", "Steer right", {{K::Right, K::D}, P::Count}},
    {"handbrake", "Handbrake", {{K::Space, K::Unknown}, P::Count}},
    {"run", "Run", {{K::LeftShift, K::RightShift}, P::Count}},
    {"enter_exit", "Get in / get out", {{K::F, K::Unknown}, P::X}},
    {"seat_belt", "Seat belt", {{K::B, K::Unknown}, P::Y}},
    {"horn", "Horn", {{K::H, K::Unknown}, P::DPadUp}},
    {"lights", "Lights", {{K::L, K::Unknown}, P::DPadDown}},
    {"gear", "Gear R / D", {{K::G, K::Unknown}, P::DPadLeft}},
    {"boost", "Boost", {{K::N, K::Unknown}, P::DPadRight}},
    {"hazard", "Hazard lights", {{K::X, K::Unknown}, P::Back}},
    // In the showroom they show the previous and next car.
    {"indicator_left", "Left indicator", {{K::Q, K::Unknown}, P::LeftShoulder}, kBoth},
    {"indicator_right", "Right indicator", {{K::E, K::Unknown}, P::RightShoulder}, kBoth},
    {"pause", "Pause", {{K::P, K::Unknown}, P::Start}},
    {"restart", "Restart the level", {{K::R, K::Unknown}, P::Y}},
    {"confirm", "Skip / confirm", {{K::Return, K::Unknown}, P::A}, kBoth},
    {"back", "Back", {{K::Escape, K::Unknown}, P::B}, kBoth},
    {"record", "Record a replay", {{K::F9, K::Unknown}, P::Count}, kBoth},
    {"rescue", "Back on the road", {{K::Backspace, K::Unknown}, P::RightStick}},
    {"overlay", "Frame-rate overlay", {{K::F1, K::Unknown}, P::LeftStick}, kBoth},
    // Y is the seat belt and the panels' restart elsewhere; no screen has the settings button with either.
    {"settings", "Settings in a level", {{K::O, K::Unknown}, P::Y}},
    // HOME on the pause panel; X gets in and out of the car, which the pause panel covers.
    {"home", "Home from the pause", {{K::M, K::Unknown}, P::X}},
    // The showroom's camera; the right stick turns it on a controller.
    {"showroom_left", "Showroom: turn left", {{K::A, K::Unknown}, P::Count}, kInShowroom},
    {"showroom_right", "Showroom: turn right", {{K::D, K::Unknown}, P::Count}, kInShowroom},
    {"showroom_up", "Showroom: tilt up", {{K::W, K::Unknown}, P::Count}, kInShowroom},
    {"showroom_down", "Showroom: tilt down", {{K::S, K::Unknown}, P::Count}, kInShowroom},
};
static_assert(std::size(kActions) == size_t(Action::Count));

std::array<Binding, size_t(Action::Count)> defaults() {
  std::array<Binding, size_t(Action::Count)> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = kActions[i].binding;
  return out;
}

}  // namespace

std::array<Binding, size_t(Action::Count)> KeyBindings::s_current = defaults();

const char* KeyBindings::name(Action a) { return size_t(a) < size_t(Action::Count) ? kActions[size_t(a)].name : ""; }
const char* KeyBindings::label(Action a) { return size_t(a) < size_t(Action::Count) ? kActions[size_t(a)].label : ""; }

Action KeyBindings::from_name(std::string_view n) {
  for (size_t i = 0; i < size_t(Action::Count); ++i)
    if (n == kActions[i].name) return Action(i);
  return Action::Count;
}

const Binding& KeyBindings::default_binding(Action a) { return kActions[size_t(a)].binding; }

uint8_t KeyBindings::screens(Action a) { return size_t(a) < size_t(Action::Count) ? kActions[size_t(a)].screens : 0; }

Action KeyBindings::taken_by(Action a, Key k) {
  if (size_t(a) >= size_t(Action::Count)) return Action::Count;
  const uint8_t mine = screens(a);
  for (size_t i = 0; i < size_t(Action::Count); ++i) {
    const Binding& other = s_current[i];
    const bool has = other.keys[0] == k || other.keys[1] == k;
    const uint8_t theirs = screens(Action(i));
    if (Action(i) != a && has && (theirs & mine) && (theirs & ~mine)) return Action(i);
  }
  return Action::Count;
}

bool KeyBindings::set_key(Action a, Key k) {
  if (size_t(a) >= size_t(Action::Count) || k == Key::Unknown) return false;
  Binding& mine = s_current[size_t(a)];
  const Key old = mine.keys[0];
  if (old == k) return true;
  if (taken_by(a, k) != Action::Count) return false;
  // Wherever the new key was on a screen of this action, it takes this action's old key in exchange.
  const uint8_t screens_of_a = screens(a);
  for (size_t i = 0; i < size_t(Action::Count); ++i) {
    if (!(screens(Action(i)) & screens_of_a)) continue;
    for (Key& slot : s_current[i].keys)
      if (slot == k) slot = old;
  }
  mine.keys[0] = k;
  ++s_version;
  return true;
}

void KeyBindings::reset() {
  s_current = defaults();
  ++s_version;
}

std::string KeyBindings::pref_key(Action a) { return std::string("Binding_") + name(a); }

void KeyBindings::load(const PrefsStore& prefs) {
  s_current = defaults();
  for (size_t i = 0; i < size_t(Action::Count); ++i) {
    const Action a = Action(i);
    const std::string key = pref_key(a);
    if (!prefs.has_key(key)) continue;
    const std::string v = prefs.get_string(key);
    const Key k = key_from_name(v);
    if (k == Key::Unknown) {
      log_warning("saved key binding {}: '{}' is not a key; keeping {}", key, v, key_name(s_current[i].keys[0]));
      continue;
    }
    if (!set_key(a, k))
      log_warning("saved key binding {}: '{}' is {}'s; keeping {}", key, v, name(taken_by(a, k)),
                  key_name(s_current[i].keys[0]));
  }
  ++s_version;
}

void KeyBindings::save(PrefsStore& prefs) {
  for (size_t i = 0; i < size_t(Action::Count); ++i) {
    const Action a = Action(i);
    if (s_current[i].keys[0] == kActions[i].binding.keys[0])
      prefs.delete_key(pref_key(a));
    else
      prefs.set_string(pref_key(a), key_name(s_current[i].keys[0]));
  }
  prefs.save();
}

bool KeyBindings::pressed(Action a, const Input& in) {
  const Binding& b = s_current[size_t(a)];
  for (Key k : b.keys)
    if (k != Key::Unknown && in.key_pressed(k)) return true;
  return b.pad != PadButton::Count && in.pad_pressed(b.pad);
}

bool KeyBindings::released(Action a, const Input& in) {
  const Binding& b = s_current[size_t(a)];
  for (Key k : b.keys)
    if (k != Key::Unknown && in.key_released(k)) return true;
  return b.pad != PadButton::Count && in.pad_released(b.pad);
}

bool KeyBindings::held(Action a, const Input& in) {
  const Binding& b = s_current[size_t(a)];
  for (Key k : b.keys)
    if (k != Key::Unknown && in.key(k)) return true;
  return b.pad != PadButton::Count && in.pad_button(b.pad);
}

std::string KeyBindings::key_label(Key k) {
  switch (k) {
    case Key::Unknown: return "";
    case Key::Up: return "↑";
    case Key::Down: return "↓";
    case Key::Left: return "←";
    case Key::Right: return "→";
    case Key::Space: return "Space";
    case Key::Return: return "Enter";
    case Key::Escape: return "Esc";
    case Key::Tab: return "Tab";
    case Key::Backspace: return "Bksp";
    case Key::Delete: return "Del";
    case Key::Home: return "Home";
    case Key::End: return "End";
    case Key::LeftShift:
    case Key::RightShift: return "Shift";
    case Key::LeftCtrl:
    case Key::RightCtrl: return "Ctrl";
    case Key::LeftAlt:
    case Key::RightAlt: return "Alt";
    default: break;
  }
  std::string s = key_name(k);
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string KeyBindings::pad_label(PadButton b) {
  switch (b) {
    case PadButton::A: return "A";
    case PadButton::B: return "B";
    case PadButton::X: return "X";
    case PadButton::Y: return "Y";
    case PadButton::Back: return "Back";
    case PadButton::Start: return "Start";
    case PadButton::LeftShoulder: return "LB";
    case PadButton::RightShoulder: return "RB";
    case PadButton::DPadUp: return "D↑";
    case PadButton::DPadDown: return "D↓";
    case PadButton::DPadLeft: return "D←";
    case PadButton::DPadRight: return "D→";
    case PadButton::LeftStick: return "LS";
    case PadButton::RightStick: return "RS";
    case PadButton::Count: break;
  }
  return "";
}

std::string KeyBindings::hint(Action a, bool pad) {
  const Binding& b = s_current[size_t(a)];
  if (pad && b.pad != PadButton::Count) return pad_label(b.pad);
  return key_label(b.keys[0]);
}

}  // namespace ks
