// Keys and the controller in the UI: shortcuts that press their widgets, the back action, and a focus
// that the arrows, the D-pad and the left stick move between the pressable widgets of the top panel.
// The rules are in ui.h (UiSystem) and key_shortcut.h.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/key_shortcut.h"
#include "engine/log.h"
#include "engine/touch_only.h"
#include "engine/ui.h"

namespace ks {

namespace {

constexpr float kStickFlick = 0.6f;  // a stick pushed past this moves the focus once
constexpr float kStickRest = 0.3f;   // and must come back under this before it moves it again
constexpr int kMarkerSortOrder = 30000;
const Vec4 kMarkerColor{1.0f, 0.82f, 0.2f, 1.0f};
// A dark line round the gold one, so that the mark reads on a gold button and on a light floor alike.
const Vec4 kMarkerOutline{0.03f, 0.04f, 0.07f, 0.95f};

bool covers_screen(const Rect2& r, Vec2 screen) {
  return r.min.x <= 0.5f && r.min.y <= 0.5f && r.max.x >= screen.x - 0.5f && r.max.y >= screen.y - 0.5f;
}

Selectable* live_selectable(GameObject& o) {
  for (const auto& c : o.components())
    if (auto* s = cast_component<Selectable>(c.get()); s && s->is_interactable()) return s;
  return nullptr;
}

bool named_like_back(const GameObject& o) {
  std::string n = o.name();
  for (char& c : n) c = char(std::tolower(static_cast<unsigned char>(c)));
  return n.find("back") != std::string::npos || n.find("close") != std::string::npos;
}

}  // namespace

int UiSystem::top_blocker() {
  refresh_list();
  const Vec2 screen = engine().input().screen_size();
  if (m_blocker != -2 && screen == m_blocker_screen) return m_blocker;
  m_blocker = -1;
  m_blocker_screen = screen;
  for (size_t i = m_list.size(); i-- > 0;)
    if (m_list[i].raycast && covers_screen(m_list[i].rect, screen)) {
      m_blocker = int(i);
      break;
    }
  return m_blocker;
}

int UiSystem::entry_of(const GameObject& o) {
  refresh_list();
  if (!m_entry_table_built) {
    size_t cap = 16;
    while (cap < m_list.size() * 2) cap *= 2;
    m_entry_table.assign(cap, {nullptr, -1});
    // In list order, so an object with several graphics keeps its last (topmost) entry.
    for (size_t i = 0; i < m_list.size(); ++i) {
      const GameObject* g = &m_list[i].graphic->object();
      size_t h = (reinterpret_cast<uintptr_t>(g) >> 4) & (cap - 1);
      while (m_entry_table[h].first && m_entry_table[h].first != g) h = (h + 1) & (cap - 1);
      m_entry_table[h] = {g, int(i)};
    }
    m_entry_table_built = true;
  }
  const size_t mask = m_entry_table.size() - 1;
  size_t h = (reinterpret_cast<uintptr_t>(&o) >> 4) & mask;
  while (m_entry_table[h].first && m_entry_table[h].first != &o) h = (h + 1) & mask;
  if (!m_entry_table[h].first) return -1;
  const size_t i = size_t(m_entry_table[h].second);
  if (m_list[i].raycast) return int(i);
  // A touch-only widget put away for the keys is still there for its own key (the hard brake).
  const auto* t = o.get_component<TouchOnly>();
  return t && !t->visible() ? int(i) : -1;
}

bool UiSystem::reach(const GameObject& o, bool& read_list) {
  read_list = false;
  if (!o.active_in_hierarchy()) return false;
  if (const auto* sel = o.get_component<Selectable>(); sel && !sel->is_interactable()) return false;
  read_list = true;
  const int at = entry_of(o);
  return at >= 0 && at > top_blocker();
}

bool UiSystem::reachable(const GameObject& o) {
  bool read_list = false;
  return reach(o, read_list);
}

bool UiSystem::reachable(const GameObject& o, ReachMemo& memo) {
  Stamp now;
  if (memo.known && stamp(now) && now == memo.stamp) {
    // Reading the list would have brought it up to date: the same list, as nothing changed since.
    if (memo.read_list) m_list_dirty = false;
    return memo.answer;
  }
  memo.answer = reach(o, memo.read_list);
  memo.known = stamp(memo.stamp);
  return memo.answer;
}

void UiSystem::navigable(std::vector<Selectable*>& out) {
  out.clear();
  refresh_list();
  // Asked every frame by the keys pass: the answer of the last time while nothing it reads changed.
  Stamp now;
  const bool stamped = stamp(now);
  if (stamped && m_nav_cached && now == m_nav_stamp) {
    out.assign(m_nav_cache.begin(), m_nav_cache.end());
    return;
  }
  const int blocker = top_blocker();
  for (size_t i = size_t(blocker + 1); i < m_list.size(); ++i) {
    const UiDrawEntry& e = m_list[i];
    if (!e.raycast) continue;
    // With no panel up, only a navigable screen's widgets take the focus (not the gameplay canvas,
    // whose arrows drive): settled before any walk over the widget's components.
    if (blocker < 0 && !(e.canvas && e.canvas->keyboard_navigation)) continue;
    // A widget drawn by its children (a slider's track and handle) is found from them.
    GameObject* owner = resolve(e.graphic);
    if (!owner) continue;
    GameObject& o = *owner;
    Selectable* s = live_selectable(o);
    if (!s || std::find(out.begin(), out.end(), s) != out.end()) continue;
    out.push_back(s);
  }
  std::stable_sort(out.begin(), out.end(), [this](Selectable* a, Selectable* b) {
    Rect2 ra, rb;
    detail::ui_rect_of(a->object(), ra);
    detail::ui_rect_of(b->object(), rb);
    // Rows first: widgets whose centres are within a few pixels of height share a row.
    if (std::fabs(ra.center().y - rb.center().y) > 4.0f) return ra.center().y < rb.center().y;
    return ra.center().x < rb.center().x;
  });
  m_nav_cached = stamped;
  m_nav_stamp = now;
  m_nav_cache.assign(out.begin(), out.end());
}

void UiSystem::set_nav_focus(GameObject* o) {
  m_nav = o ? o->handle() : ObjectHandle{};
  show_focus_marker();
}

void UiSystem::move_focus(Vec2 dir) {
  navigable(m_nav_scratch);
  if (m_nav_scratch.empty()) return set_nav_focus(nullptr);
  GameObject* cur = m_nav.get();
  const auto it =
      std::find_if(m_nav_scratch.begin(), m_nav_scratch.end(), [cur](Selectable* s) { return &s->object() == cur; });
  if (it == m_nav_scratch.end()) return set_nav_focus(&m_nav_scratch.front()->object());
  Rect2 from;
  detail::ui_rect_of(*cur, from);
  // The nearest widget that way, sideways distance counting double; none that way: round the list.
  // Sideways is the gap between the two widgets across the move (none when they overlap, as a wide
  // slider under a button does), with a tenth of their centres' offset to part the overlapping ones.
  Selectable* best = nullptr;
  float best_score = 0.0f;
  const bool vertical = dir.x == 0.0f;
  for (Selectable* s : m_nav_scratch) {
    if (&s->object() == cur) continue;
    Rect2 r;
    detail::ui_rect_of(s->object(), r);
    const Vec2 v = r.center() - from.center();
    const float along = v.x * dir.x + v.y * dir.y;
    if (along <= 1.0f) continue;
    const float lo = vertical ? std::max(r.min.x, from.min.x) : std::max(r.min.y, from.min.y);
    const float hi = vertical ? std::min(r.max.x, from.max.x) : std::min(r.max.y, from.max.y);
    const float side = std::max(lo - hi, 0.0f) + 0.1f * std::fabs(v.x * dir.y - v.y * dir.x);
    const float score = along + 2.0f * side;
    if (!best || score < best_score) {
      best = s;
      best_score = score;
    }
  }
  if (!best) {
    const bool forward = dir.x > 0 || dir.y > 0;
    const size_t i = size_t(it - m_nav_scratch.begin()), n = m_nav_scratch.size();
    best = m_nav_scratch[forward ? (i + 1) % n : (i + n - 1) % n];
  }
  set_nav_focus(&best->object());
}

void UiSystem::press_widget(GameObject& o) {
  if (auto* b = o.get_component<Button>(); b && b->is_interactable()) {
    b->click();
    m_list_dirty = true;
  } else if (auto* f = o.get_component<InputField>(); f && f->is_interactable()) {
    f->focus();
  }
}

void UiSystem::show_focus_marker() {
  GameObject* target = m_nav.get();
  const bool show = target && target->active_in_hierarchy() && engine().input().keys_in_use();
  GameObject* marker = m_marker.get();
  if (!marker) {
    if (!show) return;
    Scene& s = engine().persistent_scene();
    marker = &ui::make_canvas(s, "FocusMarker", kMarkerSortOrder);
    marker->get_component<CanvasGroup>()->blocks_raycasts = false;
    // The outline's four edges first (drawn under), then the gold ones.
    for (const char* edge :
         {"Top_Outline", "Bottom_Outline", "Left_Outline", "Right_Outline", "Top", "Bottom", "Left", "Right"}) {
      const bool outline = std::string_view(edge).find("Outline") != std::string_view::npos;
      Image& img = ui::make_image(*marker, edge, {0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                                  outline ? kMarkerOutline : kMarkerColor);
      img.raycast_target = false;
      img.object().get_component<RectTransform>()->pivot = Vec2(0.0f);
    }
    engine().keep_across_scenes(*marker);
    m_marker = marker->handle();
  }
  if (marker->active_self() != show) marker->set_active(show);
  if (!show) return;
  Rect2 r;
  if (!detail::ui_rect_of(*target, r)) return;
  const float f = std::max(marker->get_component<Canvas>()->scale_factor(), 1e-3f);
  const float h = engine().input().screen_size().y;
  // Canvas units, +y up from the bottom-left corner; the frame sits just outside the widget.
  const float x0 = r.min.x / f - 6.0f, x1 = r.max.x / f + 6.0f;
  const float y0 = (h - r.max.y) / f - 6.0f, y1 = (h - r.min.y) / f + 6.0f;
  const float t = 4.0f, o = 2.0f;  // the gold line, and the outline showing on each side of it
  const float a0 = x0 - o, a1 = x1 + o, b0 = y0 - o, b1 = y1 + o, u = t + 2.0f * o;
  const Vec4 edges[8] = {{a0, b1 - u, a1 - a0, u}, {a0, b0, a1 - a0, u},     {a0, b0, u, b1 - b0},
                         {a1 - u, b0, u, b1 - b0}, {x0, y1 - t, x1 - x0, t}, {x0, y0, x1 - x0, t},
                         {x0, y0, t, y1 - y0},     {x1 - t, y0, t, y1 - y0}};
  size_t i = 0;
  for (auto& child : marker->children()) {
    if (i >= 8) break;
    auto* rt = child->get_component<RectTransform>();
    rt->anchored_position = {edges[i].x, edges[i].y};
    rt->size = {edges[i].z, edges[i].w};
    ++i;
  }
}

void UiSystem::keys_phase(Input& in) {
  // Keys held down on a widget let go of it with their key, wherever the widget has gone since.
  for (size_t i = 0; i < m_held_by_keys.size();) {
    if (!KeyBindings::released(m_held_actions[i], in) && KeyBindings::held(m_held_actions[i], in)) {
      ++i;
      continue;
    }
    PointerEvent e;
    e.pointer_id = -2;
    send(m_held_by_keys[i], Kind::Up, e);
    m_held_by_keys.erase(m_held_by_keys.begin() + long(i));
    m_held_actions.erase(m_held_actions.begin() + long(i));
  }

  // Typing into a field: the keys are its letters, not shortcuts.
  if (m_focus || m_edit_ended || m_keys_captured) {
    m_edit_ended = false;
    return;
  }

  const bool any_key = in.last_device() == InputDevice::Keyboard || in.last_device() == InputDevice::Pad;
  if (!any_key) {
    if (m_marker.get() && m_marker.get()->active_self()) show_focus_marker();
    return;
  }

  // Shortcuts: every widget due this frame is chosen before any is pressed, so that one press cannot
  // bring up the next widget of the same key (get in, then get out) in the same frame.
  m_due.clear();
  const auto& shortcuts = KeyShortcut::live();
  const bool back = KeyBindings::pressed(Action::Back, in);
  bool back_taken = false;
  for (KeyShortcut* k : shortcuts) {
    const bool mine = k->action != Action::Count && !k->hint_only && KeyBindings::pressed(k->action, in);
    const bool as_back = back && k->back && !back_taken;
    if (!mine && !as_back) continue;
    if (!k->condition_met() || !reachable(k->object())) continue;
    if (as_back) back_taken = true;
    const bool hold = mine && (k->hold || !k->object().get_component<Button>());
    m_due.emplace_back(k->object().handle(), hold);
    if (hold) {
      m_held_by_keys.push_back(k->object().handle());
      m_held_actions.push_back(k->action);
    }
  }

  // Focus navigation on the top panel (or a navigable screen).
  const int blocker = top_blocker();
  const ObjectHandle panel = blocker >= 0 ? m_list[size_t(blocker)].graphic->object().handle() : ObjectHandle{};
  navigable(m_nav_scratch);
  const bool can_navigate = !m_nav_scratch.empty();
  if (can_navigate) {
    GameObject* cur = m_nav.get();
    const bool still_there = cur && std::any_of(m_nav_scratch.begin(), m_nav_scratch.end(),
                                                [cur](Selectable* s) { return &s->object() == cur; });
    bool fresh = false;
    if (!still_there || panel != m_nav_panel) {
      // A new panel: its main choice takes the focus, else its first widget that is not its way back.
      GameObject* first = nullptr;
      for (Selectable* s : m_nav_scratch)
        if (auto* k = s->object().get_component<KeyShortcut>(); k && k->focus_first) {
          first = &s->object();
          break;
        }
      for (Selectable* s : m_nav_scratch) {
        if (first) break;
        const auto* k = s->object().get_component<KeyShortcut>();
        if (!(k && k->back) && !named_like_back(s->object())) first = &s->object();
      }
      m_nav_panel = panel;
      set_nav_focus(first ? first : &m_nav_scratch.front()->object());
      fresh = true;
    }

    // Stick flicks count as D-pad presses.
    Vec2 dir(0.0f);
    const Vec2 stick(in.pad_axis(PadAxis::LeftX), in.pad_axis(PadAxis::LeftY));
    if (in.pad_connected()) {
      if (std::fabs(stick.x) > kStickFlick && std::fabs(m_stick.x) <= kStickFlick) dir.x = stick.x > 0 ? 1.0f : -1.0f;
      if (std::fabs(stick.y) > kStickFlick && std::fabs(m_stick.y) <= kStickFlick) dir.y = stick.y > 0 ? 1.0f : -1.0f;
      if (std::fabs(stick.x) < kStickRest)
        m_stick.x = 0.0f;
      else if (std::fabs(stick.x) > kStickFlick)
        m_stick.x = stick.x;
      if (std::fabs(stick.y) < kStickRest)
        m_stick.y = 0.0f;
      else if (std::fabs(stick.y) > kStickFlick)
        m_stick.y = stick.y;
    }
    // Pixels run downwards: up is -y.
    if (in.key_pressed(Key::Up) || in.pad_pressed(PadButton::DPadUp)) dir = {0, -1};
    if (in.key_pressed(Key::Down) || in.pad_pressed(PadButton::DPadDown)) dir = {0, 1};
    if (in.key_pressed(Key::Left) || in.pad_pressed(PadButton::DPadLeft)) dir = {-1, 0};
    if (in.key_pressed(Key::Right) || in.pad_pressed(PadButton::DPadRight)) dir = {1, 0};
    if (dir.x != 0.0f && dir.y != 0.0f) dir.y = 0.0f;

    GameObject* focus = m_nav.get();
    Slider* slider = focus ? focus->get_component<Slider>() : nullptr;
    if (slider && dir.x != 0.0f && dir.y == 0.0f) {
      const float step = slider->whole_numbers ? 1.0f : (slider->max_value - slider->min_value) / 10.0f;
      const bool reversed = slider->direction == Slider::Direction::RightToLeft;
      const bool up = (dir.x > 0) != reversed;
      slider->set_value(slider->value() + (up ? step : -step));
    } else if (dir != Vec2(0.0f) && !fresh) {  // the key that brought the focus does not also move it
      move_focus(dir);
    }
    if (KeyBindings::pressed(Action::Confirm, in) && m_nav.get()) {
      // Enter presses what the focus is on, and only that: not also the panel's own Enter button.
      std::erase_if(m_due, [this](const auto& d) {
        const GameObject* o = d.first.get();
        const auto* k = o ? o->get_component<KeyShortcut>() : nullptr;
        return k && k->action == Action::Confirm && d.first != m_nav;
      });
      const bool already = std::any_of(m_due.begin(), m_due.end(), [this](const auto& d) { return d.first == m_nav; });
      if (!already) m_due.emplace_back(m_nav, false);
    }
    // No marked back button on the panel: one named so (a "Back" or "Close" button) serves.
    if (back && !back_taken)
      for (Selectable* s : m_nav_scratch)
        if (named_like_back(s->object())) {
          m_due.emplace_back(s->object().handle(), false);
          break;
        }
  } else if (m_nav.is_valid()) {
    set_nav_focus(nullptr);
    m_nav_panel = {};
  }

  for (const auto& [h, hold] : m_due) {
    GameObject* o = h.get();
    if (!o) continue;
    if (hold) {
      PointerEvent e;
      e.pointer_id = -2;
      send(h, Kind::Down, e);
    } else {
      press_widget(*o);
    }
  }
  show_focus_marker();
}

}  // namespace ks
