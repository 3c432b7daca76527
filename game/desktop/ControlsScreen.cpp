#include "game/desktop/ControlsScreen.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/touch_only.h"
#include "engine/ui.h"

namespace ks {

namespace {
void set_text(ObjectHandle h, std::string s) {
  if (GameObject* o = h.get()) {
    if (Text* t = o->get_component<Text>())
      t->set_text(std::move(s));
    else if (GameObject* c = o->find_child("Text"))
      if (Text* ct = c->get_component<Text>()) ct->set_text(std::move(s));
  }
}
}  // namespace

ControlsScreen::ControlsScreen() {
  register_op_int("Rebind", [this](int a) { Rebind(a); });
  register_op("ResetBindings", [this] { ResetBindings(); });
  register_op("ToggleTouchControls", [this] { ToggleTouchControls(); });
}

ControlsScreen::~ControlsScreen() {
  if (waiting() && UiSystem::instance()) UiSystem::instance()->capture_keys(false);
}

void ControlsScreen::load_saved(const PrefsStore& prefs) {
  KeyBindings::load(prefs);
  TouchOnly::always_shown = prefs.get_int(kTouchControlsKey, 0) == 1;
}

void ControlsScreen::on_enabled() { show(); }

void ControlsScreen::on_disabled() { stop_waiting(); }

void ControlsScreen::Rebind(int action) {
  if (action < 0 || action >= int(Action::Count)) return;
  m_waiting = Action(action);
  m_refused.clear();
  m_asked_frame = engine().time().frame_count;
  if (UiSystem* ui = UiSystem::instance()) ui->capture_keys(true);
  show();
}

void ControlsScreen::ResetBindings() {
  stop_waiting();
  m_refused.clear();
  KeyBindings::reset();
  if (engine().has_prefs()) KeyBindings::save(engine().prefs());
  show();
}

void ControlsScreen::ToggleTouchControls() {
  TouchOnly::always_shown = !TouchOnly::always_shown;
  if (engine().has_prefs()) {
    engine().prefs().set_int(kTouchControlsKey, TouchOnly::always_shown ? 1 : 0);
    engine().prefs().save();
  }
  show();
}

void ControlsScreen::stop_waiting() {
  if (!waiting()) return;
  m_waiting = Action::Count;
  if (UiSystem* ui = UiSystem::instance()) ui->capture_keys(false);
  show();
}

void ControlsScreen::on_update() {
  if (!waiting() || engine().time().frame_count == m_asked_frame) return;  // not the press that asked
  const Input& in = engine().input();
  for (size_t i = 1; i < size_t(Key::Count); ++i) {
    const Key k = Key(i);
    if (!in.key_pressed(k)) continue;
    if (k != Key::Escape && KeyBindings::set_key(m_waiting, k)) {
      if (engine().has_prefs()) KeyBindings::save(engine().prefs());
      log_info("controls: {} is now {}", KeyBindings::name(m_waiting), key_name(k));
    } else if (k != Key::Escape) {
      m_refused = KeyBindings::key_label(k) + " is taken by " +
                  KeyBindings::label(KeyBindings::taken_by(m_waiting, k)) + ": choose another key";
    }
    stop_waiting();
    return;
  }
}

void ControlsScreen::show() {
  for (size_t i = 0; i < key_buttons.size() && i < size_t(Action::Count); ++i) {
    const Binding& b = KeyBindings::get(Action(i));
    std::string label = m_waiting == Action(i) ? "..." : KeyBindings::key_label(b.keys[0]);
    // Left and right Shift read the same: one name is enough.
    if (m_waiting != Action(i) && b.keys[1] != Key::Unknown && KeyBindings::key_label(b.keys[1]) != label)
      label += "  " + KeyBindings::key_label(b.keys[1]);
    set_text(key_buttons[i], std::move(label));
  }
  set_text(prompt.handle(), waiting()
                                ? std::string("Press a key for ") + KeyBindings::label(m_waiting) + " (Esc: keep it)"
                            : !m_refused.empty() ? m_refused
                                                 : std::string("Choose an action to change its key"));
  set_text(touch_label.handle(), TouchOnly::always_shown ? "ON-SCREEN CONTROLS: ON" : "ON-SCREEN CONTROLS: WITH TOUCH");
}

void ControlsScreen::dump(nlohmann::json& entry) const {
  nlohmann::json keys = nlohmann::json::object();
  for (size_t i = 0; i < size_t(Action::Count); ++i)
    keys[KeyBindings::name(Action(i))] = key_name(KeyBindings::get(Action(i)).keys[0]);
  entry["bindings"] = keys;
  entry["waiting"] = waiting() ? KeyBindings::name(m_waiting) : "";
  entry["touch_controls_always"] = TouchOnly::always_shown;
}

}  // namespace ks
