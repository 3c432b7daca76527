#include "engine/key_shortcut.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/ui.h"

namespace ks {

namespace {
std::vector<KeyShortcut*>& live_list() {
  static std::vector<KeyShortcut*> v;
  return v;
}
}  // namespace

const std::vector<KeyShortcut*>& KeyShortcut::live() { return live_list(); }

// An engine torn down without disabling its objects first must not leave a dangling entry.
KeyShortcut::~KeyShortcut() { std::erase(live_list(), this); }

void KeyShortcut::on_enabled() { live_list().push_back(this); }

void KeyShortcut::on_disabled() { std::erase(live_list(), this); }

bool KeyShortcut::condition_met() const {
  if (!condition.is_valid()) return true;
  const GameObject* c = condition.get();
  const bool shown = c && c->active_in_hierarchy();
  return shown == condition_shown;
}

bool key_hints_shown() {
  if (!has_engine()) return false;
  const Input& in = engine().input();
  const InputDevice d = in.last_device();
  if (d == InputDevice::Mouse || d == InputDevice::Touch) return false;
  return d != InputDevice::None || engine().platform() == Platform::Desktop;
}

void KeyShortcut::on_update() {
  // 0 hidden, 1 keys, 2 controller: the label is rebuilt only when that or a binding changes.
  // A hint only where the key would work: not on a button a panel covers or a station switched off.
  UiSystem* ui = UiSystem::instance();
  const bool shown =
      key_hints_shown() && action != Action::Count && condition_met() && (!ui || ui->reachable(object(), m_reach));
  const int mode = !shown ? 0 : (engine().input().last_device() == InputDevice::Pad ? 2 : 1);
  if (mode == m_hint_mode && m_hint_version == KeyBindings::version()) return;
  m_hint_mode = mode;
  m_hint_version = KeyBindings::version();
  if (GameObject* h = hint.get()) h->set_active(mode != 0);
  if (mode == 0) return;
  const std::string label = KeyBindings::hint(action, mode == 2);
  if (GameObject* l = hint_label.get())
    if (Text* t = l->get_component<Text>()) t->set_text(label);
  // Wide enough for its label ("Enter", "Start"): about 12 units a character of the bold 18 font.
  size_t chars = 0;
  for (char c : label) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  const float width = std::max(48.0f, 12.0f * float(chars) + 12.0f);
  for (const ObjectHandle& h : {hint, hint_label})
    if (GameObject* o = h.get())
      if (auto* rt = o->get_component<RectTransform>()) rt->size = Vec2(width, rt->size.get().y);
}

void KeyShortcut::dump(nlohmann::json& entry) const {
  entry["action"] = action == Action::Count ? "" : KeyBindings::name(action);
  entry["key"] = action == Action::Count ? "" : key_name(KeyBindings::get(action).keys[0]);
  if (back) entry["back"] = true;
}

KeyShortcut& add_key_shortcut(GameObject& widget, Action action, bool back) {
  KeyShortcut& k = widget.add_component<KeyShortcut>();
  k.action = action;
  k.back = back;
  if (action == Action::Count) return k;
  Image& bg =
      ui::make_image(widget, "KeyHint", {0.0f, 1.0f}, {-6.0f, 6.0f}, {48.0f, 28.0f}, {0.05f, 0.06f, 0.09f, 0.85f});
  bg.raycast_target = false;
  Text& t = ui::make_text(bg.object(), "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, {48.0f, 28.0f}, "", 18.0f);
  t.bold = true;
  t.color = {1.0f, 0.92f, 0.55f, 1.0f};
  t.raycast_target = false;
  k.hint = bg.object().handle();
  k.hint_label = t.object().handle();
  bg.object().set_active(false);
  return k;
}

}  // namespace ks
