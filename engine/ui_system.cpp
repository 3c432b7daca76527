// The pointer event system: hit tests in draw order and press, release, click, drag and hover for the
// mouse and each touch. The rules are in ui.h.
#include <algorithm>
#include <climits>

#include <cmath>

#include "engine/log.h"
#include "engine/physics.h"
#include "engine/render_components.h"
#include "engine/ui.h"

namespace ks {

namespace {
UiSystem* g_ui = nullptr;
constexpr int kGone = INT_MIN;  // a pointer state to drop at the end of the touch pass
}  // namespace

UiSystem::UiSystem() {
  if (g_ui) log_warning("a second UI system replaces the first");
  g_ui = this;
  m_pointers.reserve(16);
  m_list.reserve(256);
  engine().add_system(this);
}

UiSystem::~UiSystem() {
  if (has_engine()) engine().remove_system(this);
  if (g_ui == this) g_ui = nullptr;
}

UiSystem* UiSystem::instance() { return g_ui; }

// ---------------------------------------------------------------------------------------------
// Hit test
// ---------------------------------------------------------------------------------------------

void UiSystem::refresh_list() {
  if (!m_list_dirty) return;
  m_list_dirty = false;
  // Nothing a list reads has changed since the last build: it would come out the same.
  const Vec2 screen = engine().input().screen_size();
  if (m_list_built && m_list_widgets == widget_version() && m_list_screen == screen) return;
  collect_ui(m_list);
  m_list_built = true;
  m_list_widgets = widget_version();
  m_list_screen = screen;
  // Counted over every UI system, so that no two builds share a stamp.
  static uint32_t builds = 0;
  m_list_builds = ++builds;
  m_blocker = -2;
  m_entry_table_built = false;
}

bool UiSystem::stamp(Stamp& out) const {
  const Vec2 screen = engine().input().screen_size();
  if (!m_list_built) return false;
  if (m_list_dirty && (m_list_widgets != widget_version() || m_list_screen != screen)) return false;
  out = {m_list_builds, widget_version(), screen};
  return true;
}

const Graphic* UiSystem::raycast(Vec2 at) {
  refresh_list();
  for (size_t i = m_list.size(); i-- > 0;)
    if (m_list[i].raycast && m_list[i].rect.contains(at)) return m_list[i].graphic;
  return nullptr;
}

GameObject* UiSystem::resolve(const Graphic* hit) const {
  if (!hit) return nullptr;
  GameObject* o = &hit->object();
  for (GameObject* g = o; g; g = g->parent())
    for (const auto& c : g->components()) {
      if (!c->is_active_and_enabled()) continue;
      if (c->ui_tag() == Selectable::kUiTag) return g;
      if (c->ui_tag() == 0 && dynamic_cast<const PointerHandler*>(c.get())) return g;
    }
  return o;
}

GameObject* UiSystem::target_at(Vec2 at) { return resolve(raycast(at)); }

bool UiSystem::pointer_over_ui(int pointer_id) const {
  for (const Pointer& p : m_pointers)
    if (p.id == pointer_id) return p.over_ui;
  return false;
}

GameObject* UiSystem::hovered() const {
  for (const Pointer& p : m_pointers)
    if (p.id == -1) return p.entered.get();
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Delivery
// ---------------------------------------------------------------------------------------------

void UiSystem::send(ObjectHandle target, Kind kind, const PointerEvent& e) {
  GameObject* o = target.get();
  if (!o || o->is_destroying()) return;
  // By index: a handler may add components to its object while this runs.
  const auto& comps = o->components();
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (!c->is_active_and_enabled()) continue;
    switch (kind) {
      case Kind::Down: c->on_pointer_down(e); break;
      case Kind::Up: c->on_pointer_up(e); break;
      case Kind::Click: c->on_pointer_click(e); break;
      case Kind::Enter: c->on_pointer_enter(e); break;
      case Kind::Exit: c->on_pointer_exit(e); break;
      case Kind::Drag: c->on_drag(e); break;
    }
  }
  // Handlers show and hide things: the next hit test must see the UI as it is now.
  m_list_dirty = true;
}

PointerEvent UiSystem::event_for(const Pointer& p, Vec2 at) const {
  PointerEvent e;
  e.position = at;
  e.delta = at - p.position;
  e.pointer_id = p.id;
  e.press_position = p.press_position;
  return e;
}

void UiSystem::press(Pointer& p, Vec2 at) {
  const Graphic* hit = raycast(at);
  GameObject* target = resolve(hit);
  const PointerEvent e = event_for(p, at);
  p.down = true;
  p.over_ui = hit != nullptr;
  p.position = at;
  p.press_position = at;
  p.pressed = target ? target->handle() : ObjectHandle{};

  // A press anywhere but on the field being edited ends its edit.
  if (m_focus && (!target || target->get_component<InputField>() != m_focus)) set_focus(nullptr);

  PointerEvent pe = e;
  pe.press_position = at;
  if (p.id >= 0 && target) {
    p.entered = p.pressed;
    send(p.entered, Kind::Enter, pe);
  }
  if (target) send(p.pressed, Kind::Down, pe);
}

void UiSystem::release(Pointer& p, Vec2 at, bool clickable) {
  const PointerEvent e = event_for(p, at);
  const ObjectHandle pressed = p.pressed;
  p.down = false;
  p.pressed = {};
  p.position = at;
  if (pressed.is_valid()) {
    send(pressed, Kind::Up, e);
    if (clickable) {
      GameObject* now = target_at(at);
      if (now && now->handle() == pressed) send(pressed, Kind::Click, e);
    }
  }
  if (p.id >= 0 && p.entered.is_valid()) {
    const ObjectHandle entered = p.entered;
    p.entered = {};
    send(entered, Kind::Exit, e);
  }
  p.over_ui = false;
}

void UiSystem::drag(Pointer& p, Vec2 at) {
  if (at == p.position) return;
  const PointerEvent e = event_for(p, at);
  p.position = at;
  if (p.pressed.is_valid()) send(p.pressed, Kind::Drag, e);
}

void UiSystem::hover(Pointer& p, Vec2 at) {
  const Graphic* hit = raycast(at);
  GameObject* target = resolve(hit);
  p.over_ui = hit != nullptr;
  const ObjectHandle now = target ? target->handle() : ObjectHandle{};
  if (now == p.entered) return;
  const PointerEvent e = event_for(p, at);
  const ObjectHandle old = p.entered;
  p.entered = now;
  if (old.is_valid()) send(old, Kind::Exit, e);
  if (now.is_valid()) send(now, Kind::Enter, e);
}

void UiSystem::hover_world(Vec2 at, bool over_ui) {
  ObjectHandle now;
  if (!over_ui)
    if (const Camera* cam = Camera::main()) {
      // The ray through the pixel: the camera looks along +Z, +X right, +Y up.
      const Vec2 screen = engine().input().screen_size();
      if (screen.x > 0 && screen.y > 0) {
        const float tan_half = std::tan(glm::radians(cam->field_of_view) * 0.5f);
        const float nx = at.x / screen.x * 2.0f - 1.0f, ny = 1.0f - at.y / screen.y * 2.0f;
        const Vec3 local(nx * tan_half * screen.x / screen.y, ny * tan_half, 1.0f);
        const GameObject& co = cam->object();
        const Vec3 dir = glm::normalize(co.rotation() * local);
        if (auto hit = physics::raycast(co.position(), dir, cam->far_clip, kDefaultRaycastLayers, true);
            hit && hit->object)
          now = hit->object->handle();
      }
    }
  if (now == m_world_hover) return;
  const ObjectHandle old = m_world_hover;
  m_world_hover = now;
  PointerEvent e;
  e.position = at;
  if (old.is_valid()) send(old, Kind::Exit, e);
  if (now.is_valid()) send(now, Kind::Enter, e);
}

UiSystem::Pointer* UiSystem::pointer_state(int id, bool create) {
  for (Pointer& p : m_pointers)
    if (p.id == id) return &p;
  if (!create) return nullptr;
  Pointer p;
  p.id = id;
  m_pointers.push_back(p);
  return &m_pointers.back();
}

// ---------------------------------------------------------------------------------------------
// The frame's input
// ---------------------------------------------------------------------------------------------

void UiSystem::input_phase() {
  m_list_dirty = true;
  Input& in = engine().input();

  // Touches. A touch that began and ended within one frame arrives as ended only: a tap.
  bool touch_down = false;
  for (const Touch& t : in.touches()) {
    Pointer* p = pointer_state(t.id, true);
    const int id = t.id;
    switch (t.phase) {
      case TouchPhase::Began:
        if (p->down) release(*p, t.position, false);
        press(*p, t.position);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (!p->down)
          press(*p, t.position);
        else
          drag(*p, t.position);
        break;
      case TouchPhase::Ended:
        if (!p->down) press(*p, t.position);
        release(*pointer_state(id, false), t.position, true);
        pointer_state(id, false)->id = kGone;
        break;
      case TouchPhase::Canceled:
        if (p->down) release(*p, t.position, false);
        p->id = kGone;
        break;
    }
    if (Pointer* q = pointer_state(id, false); q && q->down) touch_down = true;
  }
  // Touches the window dropped without an end: released where they were, no click.
  for (Pointer& p : m_pointers) {
    if (p.id < 0 || !p.down) continue;
    const bool present =
        std::any_of(in.touches().begin(), in.touches().end(), [&](const Touch& t) { return t.id == p.id; });
    if (!present) {
      release(p, p.position, false);
      p.id = kGone;
    }
  }
  std::erase_if(m_pointers, [](const Pointer& p) { return p.id == kGone; });

  // The mouse, while no finger is down. It takes part once it has moved or clicked, so a run that
  // never touches it spends nothing on hover tests.
  if (!touch_down) {
    const Vec2 at = in.pointer_position();
    const bool pressed = in.mouse_pressed(0), released = in.mouse_released(0);
    if (!m_mouse_seen && (pressed || released || at != Vec2(0.0f))) m_mouse_seen = true;
    if (m_mouse_seen) {
      Pointer& m = *pointer_state(-1, true);
      if (m.down) drag(m, at);
      hover(m, at);
      hover_world(at, m.over_ui);
      if (pressed && released) {
        // Both edges in one frame: the button's state now tells their order.
        if (m.down) {
          release(m, at, true);
          press(m, at);
        } else {
          press(m, at);
          release(m, at, true);
        }
      } else if (pressed) {
        if (m.down) release(m, at, false);
        press(m, at);
      } else if (released && m.down) {
        release(m, at, true);
      }
      m.position = at;
    }
  }

  if (m_focus) {
    if (m_focus->is_interactable())
      m_focus->take_keyboard(in);
    else
      set_focus(nullptr);
  }
  keys_phase(in);
}

// ---------------------------------------------------------------------------------------------
// Scenario clicks, focus, clean-up
// ---------------------------------------------------------------------------------------------

bool UiSystem::click(GameObject& target) {
  if (!target.active_in_hierarchy()) return false;
  Rect2 r;
  if (!detail::ui_rect_of(target, r)) return false;
  m_list_dirty = true;
  const Vec2 at = r.center();
  // A pointer of its own, so the real mouse's hover and press states stay as they are.
  Pointer p;
  p.id = -1;
  p.position = at;
  GameObject* hit = target_at(at);
  if (hit != &target) {
    bool related = false;
    for (GameObject* g = hit; g && !related; g = g->parent()) related = g == &target;
    for (GameObject* g = &target; g && !related; g = g->parent()) related = g == hit;
    if (!related) log_info("click {}: {} takes it", target.path(), hit ? hit->path() : std::string("nothing"));
  }
  press(p, at);
  release(p, at, true);
  return true;
}

void UiSystem::set_focus(InputField* f) {
  if (m_focus == f) return;
  InputField* old = m_focus;
  m_focus = f;
  if (old && !f) m_edit_ended = true;
  if (old) old->notify_end_edit();
}

void UiSystem::on_object_destroyed(GameObject& o) {
  m_list_dirty = true;
  if (o.in_widget_tree()) note_widget_change();
}

void UiSystem::on_component_removed(Component& c) {
  m_list_dirty = true;
  if (c.ui_tag()) note_widget_change();
  if (&c == m_focus) m_focus = nullptr;
}

}  // namespace ks
