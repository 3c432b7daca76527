// UI widgets: placement, canvases, graphics, selectables, the draw list and the widget builders.
// The pointer event system is in ui_system.cpp.
#include "engine/ui.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <climits>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/utf8.h"

namespace ks {

// ---------------------------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------------------------

namespace {

/// A rectangle and the pixels per canvas unit inside it (canvas scale times the local scales above).
struct Frame {
  // In screen pixels with y running downwards, so rect.min is the top left corner and rect.max the
  // bottom right.
  Rect2 rect;
  Vec2 scale{1.0f};
};

// Works without an engine by assuming 1280 x 720. Both sides are at least 1, so a zero-sized
// window cannot give a zero scale factor and then a division by zero in canvas_size().
Vec2 screen_size() {
  const Vec2 s = has_engine() ? engine().input().screen_size() : Vec2(1280.0f, 720.0f);
  return {std::max(s.x, 1.0f), std::max(s.y, 1.0f)};
}

// A root canvas fills the screen whatever its own RectTransform says; only the scale factor comes
// from the canvas.
Frame root_frame(const Canvas& c) {
  const float f = c.scale_factor();
  return {{Vec2(0.0f), screen_size()}, Vec2(f)};
}

// Pixels run downwards while anchors, pivots and positions run upwards, hence the flipped y terms.
Frame place_in(const Frame& parent, const GameObject& o, const RectTransform* rt) {
  if (!rt) return parent;
  const Rect2& p = parent.rect;
  const Vec2 span_px = p.size();
  const Vec3 lp = o.local_position();
  const Vec3 ls = o.local_scale();
  const Vec2 own_scale(ls.x, ls.y);

  const Vec2 anchor_min = rt->anchor_min, anchor_max = rt->anchor_max, pivot = rt->pivot;
  const Vec2 amin(p.min.x + anchor_min.x * span_px.x, p.max.y - anchor_min.y * span_px.y);
  const Vec2 amax(p.min.x + anchor_max.x * span_px.x, p.max.y - anchor_max.y * span_px.y);
  const Vec2 span(amax.x - amin.x, amin.y - amax.y);
  const Vec2 size = (span + rt->size.get() * parent.scale) * own_scale;
  const Vec2 ref = amin + pivot * (amax - amin);
  const Vec2 offset = (rt->anchored_position.get() + Vec2(lp.x, lp.y)) * parent.scale;
  const Vec2 pivot_px(ref.x + offset.x, ref.y - offset.y);

  Frame f;
  f.rect.min.x = pivot_px.x - pivot.x * size.x;
  f.rect.max.x = f.rect.min.x + size.x;
  f.rect.max.y = pivot_px.y + pivot.y * size.y;
  f.rect.min.y = f.rect.max.y - size.y;
  f.scale = parent.scale * own_scale;
  return f;
}

/// A disabled RectTransform places nothing, as in the draw list.
const RectTransform* rect_transform(const GameObject& o) {
  const auto* rt = o.get_component<RectTransform>();
  return rt && rt->enabled() ? rt : nullptr;
}

// Climbs to the top first and places on the way back, so the outermost canvas sets the root frame
// and a canvas nested below it is placed like a plain rect. Returns false when neither the object
// nor an ancestor has a canvas. Each call walks the whole parent chain.
bool frame_of(const GameObject& o, Frame& out) {
  Frame parent;
  if (const GameObject* p = o.parent(); p && frame_of(*p, parent)) {
    out = place_in(parent, o, rect_transform(o));
    return true;
  }
  if (const Canvas* c = o.get_component<Canvas>()) {
    out = root_frame(*c);
    return true;
  }
  return false;
}

// Agrees with frame_of: nested canvases are drawn within their root's subtree, so listing them as
// roots too would draw them twice.
bool is_root_canvas(const Canvas& c) {
  for (const GameObject* p = c.object().parent(); p; p = p->parent())
    if (p->get_component<Canvas>()) return false;
  return true;
}

int scene_rank(const Scene* s) {
  const auto& scenes = engine().scenes();
  for (size_t i = 0; i < scenes.size(); ++i)
    if (scenes[i].get() == s) return int(i);
  return INT_MAX;  // the scene of objects kept across scene changes comes last
}

/// Hierarchy order: parents before children, earlier siblings (and earlier scenes) first.
bool hierarchy_before(const GameObject* a, const GameObject* b) {
  // Sibling indices can be compared only within one scene, so differing scenes are settled by rank
  // first.
  if (a->scene() != b->scene()) return scene_rank(a->scene()) < scene_rank(b->scene());
  constexpr int kDepth = 64;
  std::array<const GameObject*, kDepth> ca{}, cb{};
  int na = 0, nb = 0;
  // Index 0 holds the object itself and the last filled slot its topmost ancestor. Fixed arrays
  // spare the sort comparator any heap allocation.
  for (const GameObject* o = a; o && na < kDepth; o = o->parent()) ca[size_t(na++)] = o;
  for (const GameObject* o = b; o && nb < kDepth; o = o->parent()) cb[size_t(nb++)] = o;
  // Walk down from the topmost ancestors while both chains agree. i and j then point at the first
  // pair that differs, siblings whose order decides. For root/A/x against root/B/y that pair is A
  // and B.
  int i = na - 1, j = nb - 1;
  while (i >= 0 && j >= 0 && ca[size_t(i)] == cb[size_t(j)]) --i, --j;
  // When a and b are the same object both indices run out and the answer is false, as a strict
  // ordering for std::stable_sort requires.
  if (i < 0) return j >= 0;  // a is b or an ancestor of it
  if (j < 0) return false;
  return ca[size_t(i)]->sibling_index() < cb[size_t(j)]->sibling_index();
}

std::vector<Canvas*>& live_canvases() {
  static std::vector<Canvas*> list;
  return list;
}

}  // namespace

namespace detail {
// Leaves out untouched when it returns false, so callers choose their own fallback: screen_rect()
// takes the whole screen, while a slider ignores the pointer.
bool ui_rect_of(const GameObject& o, Rect2& out) {
  Frame f;
  if (!frame_of(o, f)) return false;
  out = f.rect;
  return true;
}
}  // namespace detail

Rect2 RectTransform::screen_rect() const {
  Frame f;
  if (!frame_of(object(), f)) return {Vec2(0.0f), screen_size()};
  return f.rect;
}

// Using one value for anchors and pivot ties a point of the rect to the same point of the parent.
// On a 1280 x 720 canvas at scale 1, anchor (1, 1), position (-20, -20) and size (100, 50) give x
// 1160 to 1260 and y 20 to 70, in the top right corner.
void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 rect_size) {
  anchor_min = anchor_max = pivot = anchor;
  anchored_position = position;
  size = rect_size;
}

void RectTransform::stretch(float inset) {
  anchor_min = Vec2(0.0f);
  anchor_max = Vec2(1.0f);
  pivot = Vec2(0.5f);
  anchored_position = Vec2(0.0f);
  // Negative because place_in adds size to the anchor span; the centred pivot splits it evenly. An
  // inset of 10 in a parent 200 units wide leaves 180, with 10 on each side.
  size = Vec2(-2.0f * inset);
}

Rect2 Graphic::screen_rect() const {
  Rect2 r;
  if (!detail::ui_rect_of(object(), r)) return {Vec2(0.0f), screen_size()};
  return r;
}

// ---------------------------------------------------------------------------------------------
// Canvas
// ---------------------------------------------------------------------------------------------

Canvas::~Canvas() { std::erase(live_canvases(), this); }

float Canvas::scale_factor() const {
  const Vec2 s = screen_size();
  const Vec2 rr = reference_resolution;
  const Vec2 ref(std::max(rr.x, 1.0f), std::max(rr.y, 1.0f));
  const float m = clamp01(match);
  const float by_w = s.x / ref.x, by_h = s.y / ref.y;
  if (expand) return std::min(by_w, by_h);
  // Exact at the ends and when the aspect matches, so rects stay on whole pixels there.
  if (by_w == by_h || m == 0.0f) return by_w;
  if (m == 1.0f) return by_h;
  const float log_w = std::log2(by_w), log_h = std::log2(by_h);
  return std::exp2(log_w + (log_h - log_w) * m);
}

Vec2 Canvas::canvas_size() const { return screen_size() / scale_factor(); }

const std::vector<Canvas*>& Canvas::live() { return live_canvases(); }

void Canvas::on_enabled() {
  auto& list = live_canvases();
  // A canvas listed twice would have its whole subtree collected twice.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

// The destructor erases the entry too, so a canvas that dies while listed leaves no dangling
// pointer for collect_ui.
void Canvas::on_disabled() { std::erase(live_canvases(), this); }

// ---------------------------------------------------------------------------------------------
// Graphics
// ---------------------------------------------------------------------------------------------

void Image::dump(nlohmann::json& entry) const { entry["fill"] = fill_amount; }

void Text::dump(nlohmann::json& entry) const { entry["text"] = text; }

// ---------------------------------------------------------------------------------------------
// Selectables
// ---------------------------------------------------------------------------------------------

bool Selectable::is_interactable() const {
  // A single active CanvasGroup with interactable off, on this object or any ancestor, is enough
  // to block it; disabled or inactive groups have no say.
  if (!interactable || !is_active_and_enabled()) return false;
  for (const GameObject* o = &object(); o; o = o->parent())
    if (auto* g = o->get_component<CanvasGroup>(); g && g->is_active_and_enabled() && !g->interactable) return false;
  return true;
}

// The order sets the precedence: disabled beats pressed, and pressed beats hovered. The caller
// passes usable because collect_subtree has already gathered the group flags on its way down,
// which saves climbing the hierarchy for each widget.
Vec4 Selectable::state_color(bool usable) const {
  if (!usable) return disabled_color;
  if (pressed()) return pressed_color;
  if (hovered()) return highlighted_color;
  return normal_color;
}

// The press and hover counts pick only the tint, which the UI system's own list does not read
// (what is drawn is collected afresh for each drawn frame): no widget change.
void Selectable::on_pointer_down(const PointerEvent&) {
  if (is_interactable()) ++m_press_count;
}

void Selectable::on_pointer_up(const PointerEvent&) {
  // A release can arrive without a counted press, either because the widget was not interactable
  // then or because on_disabled cleared the count. The count must not drop below zero.
  if (m_press_count > 0) --m_press_count;
}

void Selectable::on_pointer_enter(const PointerEvent&) { ++m_hover_count; }

void Selectable::on_pointer_exit(const PointerEvent&) {
  if (m_hover_count > 0) --m_hover_count;
}

void Selectable::on_disabled() {
  // Hidden while held: the release may never come here, so forget the press now.
  m_press_count = 0;
  m_hover_count = 0;
}

// ---- Button ----

void Button::on_click_add(std::function<void()> fn) { m_listeners.push_back({std::move(fn), {}, {}, {}, {}}); }

void Button::on_click_call(Component& target, std::string op, std::optional<std::string> text_arg) {
  Listener l{{}, target.object(), &target, std::move(op), {}};
  if (text_arg) l.arg = std::move(*text_arg);
  m_listeners.push_back(std::move(l));
}

void Button::on_click_call(GameObject& target, std::string op, std::optional<std::string> text_arg) {
  Listener l{{}, target, {}, std::move(op), {}};
  if (text_arg) l.arg = std::move(*text_arg);
  m_listeners.push_back(std::move(l));
}

void Button::click() {
  if (!is_interactable()) return;
  const size_t n = m_listeners.size();
  for (size_t i = 0; i < n && i < m_listeners.size(); ++i) {
    // A copy: a listener may clear or add listeners while it runs.
    const Listener l = m_listeners[i];
    if (l.fn) {
      l.fn();
      continue;
    }
    GameObject* o = l.object.get();
    if (!o || o->is_destroying()) {
      log_warning("button '{}': the object of '{}' is gone", object().name(), l.op);
      continue;
    }
    Component* c = l.component.is_set() ? l.component.get() : o->find_op_owner(l.op);
    if (!c || !c->call_op(l.op, l.arg))
      log_error("button '{}': '{}' has no operation '{}' taking this argument", object().name(), o->name(), l.op);
  }
}

void Button::on_pointer_click(const PointerEvent&) { click(); }

void Button::dump(nlohmann::json& entry) const {
  entry["pressable"] = is_interactable() && object().active_in_hierarchy();
}

// ---- Slider ----

bool Slider::apply(float v) {
  // std::clamp needs ordered bounds, and a slider may run backwards, for example from 10 down to
  // 0.
  const float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
  v = std::clamp(v, lo, hi);
  if (whole_numbers) v = std::round(v);
  // The visuals follow even an unchanged value: the first value set lays them out.
  const bool changed = v != m_value;
  // Store before update_visuals(), which reads m_value through normalized_value().
  m_value = v;
  update_visuals();
  return changed;
}

void Slider::set_value(float v) {
  // Listeners run only on a real change, so one that sets the same value again does not recurse.
  // They receive the stored value, after clamping and rounding, not v.
  if (!apply(v)) return;
  const size_t n = m_listeners.size();
  for (size_t i = 0; i < n && i < m_listeners.size(); ++i) {
    // Called through a copy, since a listener that adds another may reallocate the vector while it
    // runs.
    auto fn = m_listeners[i];
    fn(m_value);
  }
}

void Slider::set_value_without_notify(float v) { apply(v); }

float Slider::normalized_value() const {
  // An empty range would divide by zero. Reversed ranges work because both signs flip: min 10, max
  // 0 and value 7.5 give -2.5 / -10 = 0.25.
  if (max_value == min_value) return 0.0f;
  return clamp01((m_value - min_value) / (max_value - min_value));
}

void Slider::set_from_pointer(Vec2 p) {
  Rect2 r;
  if (!detail::ui_rect_of(object(), r)) return;
  const Vec2 s = r.size();
  float t = 0.0f;
  // Pixel y grows downwards, so BottomToTop measures from r.max.y. A rect with no extent along the
  // axis yields t = 0, which is min_value.
  switch (direction) {
    case Direction::LeftToRight: t = s.x > 0 ? (p.x - r.min.x) / s.x : 0.0f; break;
    case Direction::RightToLeft: t = s.x > 0 ? (r.max.x - p.x) / s.x : 0.0f; break;
    case Direction::BottomToTop: t = s.y > 0 ? (r.max.y - p.y) / s.y : 0.0f; break;
    case Direction::TopToBottom: t = s.y > 0 ? (p.y - r.min.y) / s.y : 0.0f; break;
  }
  // The clamp holds drags past either end at that end. Left to right over x 100 to 300 with range
  // 0 to 10, a pointer at 150 gives t = 0.25 and value 2.5.
  set_value(min_value + clamp01(t) * (max_value - min_value));
}

// Moves anchors rather than pixel sizes, so fill and handle keep their proportion when the
// slider's rect or the screen changes. Missing targets are skipped.
void Slider::update_visuals() {
  const float t = normalized_value();
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  if (GameObject* f = fill_rect.get())
    if (auto* rt = f->get_component<RectTransform>()) {
      // The fill spans from the starting edge to t. At t = 0.25 it covers 0 to 0.25, or 0.75 to 1
      // when reversed.
      if (horizontal) {
        rt->anchor_min = Vec2(reverse ? 1.0f - t : 0.0f, 0.0f);
        rt->anchor_max = Vec2(reverse ? 1.0f : t, 1.0f);
      } else {
        rt->anchor_min = Vec2(0.0f, reverse ? 1.0f - t : 0.0f);
        rt->anchor_max = Vec2(1.0f, reverse ? 1.0f : t);
      }
    }
  if (GameObject* h = handle_rect.get())
    if (auto* rt = h->get_component<RectTransform>()) {
      const float at = reverse ? 1.0f - t : t;
      // Both anchors meet along the sliding axis, so the handle's extent there comes from its size
      // alone.
      if (horizontal) {
        rt->anchor_min = Vec2(at, 0.0f);
        rt->anchor_max = Vec2(at, 1.0f);
      } else {
        rt->anchor_min = Vec2(0.0f, at);
        rt->anchor_max = Vec2(1.0f, at);
      }
    }
}

void Slider::on_pointer_down(const PointerEvent& e) {
  // Must come first: it counts the press that on_drag later checks through pressed().
  Selectable::on_pointer_down(e);
  if (is_interactable()) set_from_pointer(e.position);
}

void Slider::on_drag(const PointerEvent& e) {
  // pressed() rejects drags whose press was refused; the second test stops a drag when the slider
  // is blocked midway.
  if (pressed() && is_interactable()) set_from_pointer(e.position);
}

void Slider::dump(nlohmann::json& entry) const { entry["value"] = m_value; }

// ---- InputField ----

namespace {
bool is_control(std::string_view s, size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  return lead < 0x20 || lead == 0x7F;
}

// Where the renderer's pen stands after the text's first `byte` bytes: the line starts at the left,
// or centred or right-aligned on its width, on a whole pixel.
float pen_at(std::string_view text, size_t byte, const Text& label, const Frame& f) {
  const float size_px = label.font_size * f.scale.y;
  float start = f.rect.min.x;
  if (label.align != Text::Align::Left) {
    const float spare = f.rect.size().x - ui::text_width(text, size_px, label.bold);
    start += label.align == Text::Align::Center ? spare * 0.5f : spare;
  }
  return std::round(start) + ui::text_width(text.substr(0, byte), size_px, label.bold);
}
}  // namespace

void InputField::set_text(std::string t) {
  if (character_limit > 0) t.resize(utf8_offset(t, size_t(character_limit)));
  if (t == m_text) return;
  m_text = std::move(t);
  m_caret = m_text.size();
  changed();
}

bool InputField::is_focused() const {
  const UiSystem* ui = UiSystem::instance();
  return ui && ui->focused() == this;
}

bool InputField::caret_shown() const { return is_focused() && m_blink < kBlinkHalf; }

void InputField::focus() {
  UiSystem* ui = UiSystem::instance();
  if (!ui || !is_interactable()) return;
  if (ui->focused() != this) {
    m_caret = m_text.size();
    m_blink = 0.0f;
    m_held = Key::Unknown;
  }
  ui->set_focus(this);
}

void InputField::end_edit() {
  // Only the field that holds the focus gives it up; otherwise disabling some other field would
  // take the keyboard from the one in use.
  if (UiSystem* ui = UiSystem::instance(); ui && ui->focused() == this) ui->set_focus(nullptr);
}

Key InputField::editing_key(const Input& in) {
  static constexpr Key kEditing[] = {Key::Left, Key::Right, Key::Backspace, Key::Delete};
  for (Key k : kEditing)
    if (in.key_pressed(k)) {
      m_held = k;
      m_repeat_wait = kRepeatDelay;
      return k;
    }
  if (m_held == Key::Unknown || !in.key(m_held)) {
    m_held = Key::Unknown;
    return Key::Unknown;
  }
  m_repeat_wait -= has_engine() ? engine().time().unscaled_delta : 0.0f;
  if (m_repeat_wait > 0.0f) return Key::Unknown;
  m_repeat_wait += kRepeatEvery;
  return m_held;
}

void InputField::take_keyboard(const Input& in) {
  bool edited = false, moved = false;
  m_caret = std::min(m_caret, m_text.size());
  switch (editing_key(in)) {
    case Key::Left:
      m_caret = utf8_prev(m_text, m_caret);
      moved = true;
      break;
    case Key::Right:
      m_caret = utf8_next(m_text, m_caret);
      moved = true;
      break;
    case Key::Backspace:
      if (m_caret > 0) {
        const size_t from = utf8_prev(m_text, m_caret);
        m_text.erase(from, m_caret - from);
        m_caret = from;
        edited = true;
      }
      moved = true;
      break;
    case Key::Delete:
      if (m_caret < m_text.size()) {
        m_text.erase(m_caret, utf8_next(m_text, m_caret) - m_caret);
        edited = true;
      }
      moved = true;
      break;
    default: break;
  }
  if (in.key_pressed(Key::Home)) {
    m_caret = 0;
    moved = true;
  }
  if (in.key_pressed(Key::End)) {
    m_caret = m_text.size();
    moved = true;
  }

  const std::string& typed = in.typed_text();
  size_t have = character_limit > 0 ? utf8_length(m_text) : 0;
  for (size_t i = 0; i < typed.size();) {
    const size_t next = utf8_next(typed, i);
    if (!is_control(typed, i) && (character_limit <= 0 || have < size_t(character_limit))) {
      m_text.insert(m_caret, typed, i, next - i);
      m_caret += next - i;
      ++have;
      edited = true;
    }
    i = next;
  }
  if (edited || moved) m_blink = 0.0f;
  if (edited) changed();
  // Enter ends the typing; so do Escape and a controller's A or B, which cannot type and must not
  // leave a player who pressed A on a field stuck in it.
  if (in.key_pressed(Key::Return) || in.key_pressed(Key::Escape) || in.pad_pressed(PadButton::A) ||
      in.pad_pressed(PadButton::B))
    end_edit();
}

void InputField::changed() {
  // Label and placeholder are brought up to date before any listener can look at them.
  update_visuals();
  const size_t n = m_changed.size();
  for (size_t i = 0; i < n && i < m_changed.size(); ++i) {
    auto fn = m_changed[i];
    fn(m_text);
  }
}

void InputField::update_visuals() {
  if (GameObject* t = text_component.get())
    if (auto* label = t->get_component<Text>()) label->set_text(m_text);
  if (GameObject* p = placeholder.get()) p->set_active(m_text.empty());
}

void InputField::on_pointer_down(const PointerEvent& e) {
  Selectable::on_pointer_down(e);
  // The press that takes the keyboard leaves the caret at the end; one while typing moves it to the
  // character boundary nearest the pointer.
  const bool typing = is_focused();
  focus();
  if (!typing || !is_focused()) return;
  Frame f;
  GameObject* label_object = text_component.get();
  const Text* label = label_object ? label_object->get_component<Text>() : nullptr;
  if (!label || !frame_of(*label_object, f)) return;
  size_t best = 0;
  float best_gap = std::fabs(pen_at(m_text, 0, *label, f) - e.position.x);
  for (size_t i = 0; i < m_text.size();) {
    i = utf8_next(m_text, i);
    const float gap = std::fabs(pen_at(m_text, i, *label, f) - e.position.x);
    if (gap < best_gap) {
      best = i;
      best_gap = gap;
    }
  }
  m_caret = best;
  m_blink = 0.0f;
}

void InputField::on_late_update() {
  const bool focused = is_focused();
  if (focused) {
    m_blink += has_engine() ? engine().time().unscaled_delta : 0.0f;
    if (m_blink >= 2.0f * kBlinkHalf) m_blink = std::fmod(m_blink, 2.0f * kBlinkHalf);
  }
  GameObject* c = m_caret_object.get();
  if (!c && !focused) return;
  place_caret();
}

// The caret is a thin bar in the text's colour, a child of the text so that it moves and fades with it,
// at the pen position the renderer reaches after the characters before it.
void InputField::place_caret() {
  GameObject* label_object = text_component.get();
  const Text* label = label_object ? label_object->get_component<Text>() : nullptr;
  GameObject* c = m_caret_object.get();
  if (!label || !label_object->scene()) return;
  const bool show = caret_shown();
  if (!c) {
    if (!show) return;
    c = &label_object->scene()->create("Caret", label_object);
    auto& rt = c->add_component<RectTransform>();
    rt.anchor_min = rt.anchor_max = Vec2(0.0f, 0.5f);
    rt.pivot = Vec2(0.5f);
    c->add_component<Image>().raycast_target = false;
    m_caret_object = c->handle();
  }
  if (c->active_self() != show) c->set_active(show);
  if (!show) return;
  Frame f;
  if (!frame_of(*label_object, f) || f.scale.x <= 0.0f || f.scale.y <= 0.0f) return;
  m_caret = std::min(m_caret, m_text.size());
  const float x = std::clamp(pen_at(m_text, m_caret, *label, f), f.rect.min.x, f.rect.max.x);
  auto* rt = c->get_component<RectTransform>();
  rt->anchored_position = Vec2((x - f.rect.min.x) / f.scale.x, 0.0f);
  rt->size = Vec2(std::max(2.0f, label->font_size * 0.08f), label->font_size * 1.15f);
  if (auto* img = c->get_component<Image>()) img->color = label->color;
}

// Makes the placeholder's visibility match the initial text before any edit happens.
void InputField::on_created() { update_visuals(); }

void InputField::on_disabled() {
  Selectable::on_disabled();
  end_edit();
  if (GameObject* c = m_caret_object.get(); c && c->active_self()) c->set_active(false);
}

void InputField::dump(nlohmann::json& entry) const { entry["text"] = m_text; }

// Called by UiSystem::set_focus when this field loses the keyboard.
void InputField::notify_end_edit() {
  m_held = Key::Unknown;
  if (GameObject* c = m_caret_object.get(); c && c->active_self()) c->set_active(false);
  const size_t n = m_end_edit.size();
  for (size_t i = 0; i < n && i < m_end_edit.size(); ++i) {
    auto fn = m_end_edit[i];
    fn(m_text);
  }
}

// ---------------------------------------------------------------------------------------------
// Draw list
// ---------------------------------------------------------------------------------------------

namespace {

// One pass over each object's components, sorted by their tags: this runs every frame over every widget.
void collect_subtree(const GameObject& o, const Canvas& root, const Frame& parent, float alpha, bool raycast,
                     bool usable, bool is_root, std::vector<UiDrawEntry>& out) {
  if (!o.active_in_hierarchy()) return;
  o.mark_widget_tree();
  const RectTransform* rt = nullptr;
  const CanvasGroup* group = nullptr;
  const Selectable* sel = nullptr;
  constexpr int kMaxGraphics = 4;
  const Graphic* graphics[kMaxGraphics];
  int n_graphics = 0;
  for (const auto& c : o.components()) {
    // On a shown object, enabled() is false for disabled and for destroyed components alike.
    if (!c->enabled()) continue;
    if (c->ui_tag() == 0) continue;
    const auto* u = static_cast<const UiComponent*>(c.get());
    switch (u->ui_kind()) {
      case UiComponent::Kind::Rect:
        if (!rt) rt = static_cast<const RectTransform*>(u);
        break;
      case UiComponent::Kind::Group:
        if (!group) group = static_cast<const CanvasGroup*>(u);
        break;
      case UiComponent::Kind::Selectable:
        if (!sel) sel = static_cast<const Selectable*>(u);
        break;
      case UiComponent::Kind::Graphic:
        if (n_graphics < kMaxGraphics) graphics[n_graphics++] = static_cast<const Graphic*>(u);
        break;
      case UiComponent::Kind::Canvas: break;
    }
  }
  const Frame f = is_root ? parent : place_in(parent, o, rt);
  if (group) {
    alpha *= group->alpha;
    raycast = raycast && group->blocks_raycasts;
    usable = usable && group->interactable;
  }
  const Vec4 tint = sel ? sel->state_color(usable && sel->interactable) : Vec4(1.0f);
  for (int i = 0; i < n_graphics; ++i)
    out.push_back({graphics[i], f.rect, f.scale.y, alpha, tint, raycast && graphics[i]->raycast_target, &root});
  // Hidden panels are most of a big canvas's children: pass them over without a call each.
  for (const auto& ch : o.children())
    if (ch->active_in_hierarchy()) collect_subtree(*ch, root, f, alpha, raycast, usable, false, out);
}

}  // namespace

void collect_ui(std::vector<UiDrawEntry>& out) {
  out.clear();
  static std::vector<Canvas*> roots;
  roots.clear();
  for (Canvas* c : live_canvases())
    if (c->is_active_and_enabled() && is_root_canvas(*c)) {
      roots.push_back(c);
      // A press bubbles up past the canvas: what is above it counts for the lists too.
      for (const GameObject* p = c->object().parent(); p; p = p->parent()) p->mark_widget_tree();
    }
  // An insertion sort: stable like std::stable_sort, without its buffer each frame, and the few
  // root canvases come nearly in order.
  const auto before = [](const Canvas* a, const Canvas* b) {
    if (a->sort_order != b->sort_order) return a->sort_order < b->sort_order;
    return hierarchy_before(&a->object(), &b->object());
  };
  for (size_t i = 1; i < roots.size(); ++i)
    for (size_t j = i; j > 0 && before(roots[j], roots[j - 1]); --j) std::swap(roots[j], roots[j - 1]);
  for (const Canvas* c : roots) collect_subtree(c->object(), *c, root_frame(*c), 1.0f, true, true, true, out);
}

// ---------------------------------------------------------------------------------------------
// Building widgets in code
// ---------------------------------------------------------------------------------------------

namespace ui {

namespace {
GameObject& child_of(GameObject& parent, std::string name) {
  assert(parent.scene() != nullptr && "UI objects go under an object of a scene");
  return parent.scene()->create(std::move(name), &parent);
}

// Each built canvas gets a CanvasGroup, so it can be faded or blocked as a whole.
GameObject& canvas_object(GameObject& o, int sort_order) {
  o.add_component<RectTransform>().stretch();
  o.add_component<Canvas>().sort_order = sort_order;
  o.add_component<CanvasGroup>();
  return o;
}
}  // namespace

GameObject& make_canvas(Scene& scene, std::string name, int sort_order) {
  return canvas_object(scene.create(std::move(name)), sort_order);
}

// Below another canvas this one is nested: collect_ui then draws it in hierarchy order and its
// sort_order has no effect.
GameObject& make_canvas(GameObject& parent, std::string name, int sort_order) {
  return canvas_object(child_of(parent, std::move(name)), sort_order);
}

GameObject& make_rect(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
  GameObject& o = child_of(parent, std::move(name));
  o.add_component<RectTransform>().place(anchor, position, size);
  return o;
}

GameObject& make_panel(GameObject& parent, std::string name, Vec4 color) {
  GameObject& o = child_of(parent, std::move(name));
  o.add_component<RectTransform>().stretch();
  o.add_component<Image>().color = color;
  return o;
}

Image& make_image(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, Vec4 color,
                  std::string sprite) {
  GameObject& o = make_rect(parent, std::move(name), anchor, position, size);
  Image& img = o.add_component<Image>();
  img.color = color;
  img.sprite = std::move(sprite);
  return img;
}

Text& make_text(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, std::string text,
                float font_size) {
  GameObject& o = make_rect(parent, std::move(name), anchor, position, size);
  Text& t = o.add_component<Text>();
  t.text = std::move(text);
  t.font_size = font_size;
  // Keeps the text from catching pointer hits meant for the widget around it.
  t.raycast_target = false;
  return t;
}

Button& make_button(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, std::string label,
                    Vec4 color) {
  // Image and Button share one object, which is what lets the button's state colour tint the
  // background.
  Image& img = make_image(parent, std::move(name), anchor, position, size, color);
  GameObject& o = img.object();
  Button& b = o.add_component<Button>();
  if (!label.empty()) {
    GameObject& lo = child_of(o, "Text");
    lo.add_component<RectTransform>().stretch();
    Text& t = lo.add_component<Text>();
    t.text = std::move(label);
    // At most 28, or 60% of a low button's height: a height of 30 gives 18.
    t.font_size = std::min(28.0f, size.y * 0.6f);
    t.color = Vec4(0.2f, 0.2f, 0.2f, 1.0f);
    t.raycast_target = false;
  }
  return b;
}

Slider& make_slider(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, float min_value,
                    float max_value, float value) {
  GameObject& o = make_rect(parent, std::move(name), anchor, position, size);
  Slider& s = o.add_component<Slider>();
  // The range must be set before the value, which is clamped to it.
  s.min_value = min_value;
  s.max_value = max_value;
  make_panel(o, "Background", Vec4(0.3f, 0.3f, 0.3f, 1.0f));
  GameObject& area = child_of(o, "Fill Area");
  area.add_component<RectTransform>().stretch();
  GameObject& fill = make_panel(area, "Fill", Vec4(0.35f, 0.7f, 1.0f, 1.0f));
  fill.get_component<Image>()->raycast_target = false;
  GameObject& handle_area = child_of(o, "Handle Slide Area");
  handle_area.add_component<RectTransform>().stretch();
  GameObject& handle = child_of(handle_area, "Handle");
  auto& hrt = handle.add_component<RectTransform>();
  hrt.anchor_min = Vec2(0.0f, 0.0f);
  hrt.anchor_max = Vec2(0.0f, 1.0f);
  // The anchors already span the full height, so 8 makes the handle 8 units taller than the
  // slider, while the width is absolute.
  hrt.size = Vec2(std::max(size.y, 16.0f), 8.0f);
  handle.add_component<Image>();
  s.fill_rect = fill.handle();
  s.handle_rect = handle.handle();
  // Has to follow the two handles above: this call lays out fill and handle, and does so even if
  // the value equals the current one.
  s.set_value_without_notify(value);
  return s;
}

namespace {
TextMeasure& text_measure() {
  static TextMeasure measure;
  return measure;
}
}  // namespace

void set_text_measure(TextMeasure measure) { text_measure() = std::move(measure); }

float text_width(std::string_view text, float size_px, bool bold) {
  if (const TextMeasure& m = text_measure()) return m(text, size_px, bold);
  return 0.55f * size_px * float(utf8_length(text));
}

InputField& make_input_field(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                             std::string placeholder) {
  Image& bg = make_image(parent, std::move(name), anchor, position, size);
  GameObject& o = bg.object();
  InputField& f = o.add_component<InputField>();
  GameObject& to = child_of(o, "Text");
  to.add_component<RectTransform>().stretch(10.0f);
  Text& t = to.add_component<Text>();
  t.align = Text::Align::Left;
  t.color = Vec4(0.1f, 0.1f, 0.1f, 1.0f);
  t.raycast_target = false;
  t.font_size = std::min(28.0f, size.y * 0.6f);
  GameObject& po = child_of(o, "Placeholder");
  po.add_component<RectTransform>().stretch(10.0f);
  Text& p = po.add_component<Text>();
  p.text = std::move(placeholder);
  p.align = Text::Align::Left;
  p.color = Vec4(0.5f, 0.5f, 0.5f, 1.0f);
  p.raycast_target = false;
  // The same size as the real text, so nothing jumps when typing replaces the placeholder.
  p.font_size = t.font_size;
  f.text_component = to.handle();
  f.placeholder = po.handle();
  return f;
}

}  // namespace ui

}  // namespace ks
