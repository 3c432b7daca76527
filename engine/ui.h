#pragma once
// UI widgets and pointer events.
//
// Sections: PointerEvent and Rect2 · RectTransform · Canvas and CanvasGroup · Graphic, Image, RawImage,
// Text · Selectable, Button, Slider, InputField · the draw list · UiSystem · building widgets in code.
//
// Placement. A root canvas (a Canvas with no Canvas above it) covers the screen; its units are those of
// its reference resolution (1280x720), scaled to the screen by scale_factor(). Below it, each object's
// RectTransform places a rectangle inside its parent's rectangle the way common UI systems do:
//   - anchors and pivot are fractions of the parent's rectangle, (0,0) bottom-left, (1,1) top-right;
//   - anchored_position is the pivot's offset from the anchor point, in canvas units, +y up;
//   - size is added to the span between the two anchors: with both anchors at one point it is the
//     rectangle's size, with stretched anchors (0 and 1) a size of 0 fills the parent;
//   - the object's local position (x, y) adds to anchored_position and its local scale (x, y) scales the
//     rectangle about its pivot and everything below it, so animations of an object's placement move and
//     zoom UI panels too. Rotation is not used for placement.
// An object without a RectTransform takes its parent's rectangle. screen_rect() is in window pixels,
// origin top-left, as the renderer draws.
//
// Draw order: root canvases by sort_order (lower first), equal ones in hierarchy order; inside a canvas,
// hierarchy order (parents before children, earlier siblings first). Later is on top.
//
// Pointer events (UiSystem): a press goes to the topmost graphic under the pointer that is a raycast
// target, enabled, on an object active in the hierarchy, and not below a CanvasGroup with
// blocks_raycasts = false. Whatever is hit blocks what is below it, whether or not it does anything with
// the press. From the hit object the event goes up the parents to the first object with an enabled
// Selectable or PointerHandler component (or stays on the hit object when there is none), and then to
// the Component virtuals (on_pointer_down/up/click/enter/exit, on_drag) of that object's enabled
// components. Press, drag and release go to the object pressed; a click follows a release over the
// same object. The mouse hovers (enter/exit); a touch enters on its press and exits on its release.
// While any touch is down, the mouse is ignored (windows report a touch as a mouse click too).
// Where the mouse is over no UI, it also hovers the scene: on_pointer_enter/exit reach the components
// of the object whose collider (triggers included) the main camera sees under it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/key_bindings.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace ks {

class Scene;

// ------------------------------------------------------------------------------ PointerEvent, Rect2

struct PointerEvent {
  Vec2 position{0.0f};  ///< window pixels, origin top-left
  Vec2 delta{0.0f};     ///< movement since this pointer's last event
  int pointer_id = -1;  ///< -1 the mouse, >= 0 a touch
  Vec2 press_position{0.0f};
};

/// A rectangle in window pixels (min is the top-left corner).
struct Rect2 {
  Vec2 min{0.0f};
  Vec2 max{0.0f};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  /// Edges included on the top-left, excluded on the bottom-right, so two touching rects never share a pixel.
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
  bool operator==(const Rect2&) const = default;
};

/// A widget setting that the draw list depends on (a rectangle's placement, a group's switches, a
/// canvas's order): it reads as its value, and an assignment that changes it is noted as a widget
/// change (widget_version()), so that the UI system's list, kept across frames, is built again.
template <class T>
class WidgetSetting {
 public:
  WidgetSetting(T v = T()) : m_value(v) {}  // NOLINT: implicit, as the plain field it stands for
  WidgetSetting(const WidgetSetting&) = default;
  WidgetSetting& operator=(const T& v) {
    if (!(m_value == v)) {
      m_value = v;
      note_widget_change();
    }
    return *this;
  }
  WidgetSetting& operator=(const WidgetSetting& o) { return *this = o.m_value; }
  operator const T&() const { return m_value; }  // NOLINT: reads as the value
  const T& get() const { return m_value; }
  friend bool operator==(const WidgetSetting& a, const WidgetSetting& b) { return a.m_value == b.m_value; }
  friend bool operator==(const WidgetSetting& a, const T& b) { return a.m_value == b; }
  friend bool operator==(const T& a, const WidgetSetting& b) { return a == b.m_value; }

 private:
  T m_value;
};

/// Marks a component that takes pointer events itself, so that events stop at its object when they
/// bubble up from a child (Selectables need no mark). Inherit it beside Component.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
};

/// The base of the widgets below: the draw list sorts an object's components with one cast each.
class UiComponent : public Component {
 public:
  enum class Kind : uint8_t { Rect, Canvas, Group, Graphic, Selectable };
  Kind ui_kind() const { return m_ui_kind; }
  /// The tag Component::ui_tag() reads for a kind.
  static constexpr uint8_t tag_of(Kind k) { return uint8_t(uint8_t(k) + 1); }

 protected:
  explicit UiComponent(Kind k) : m_ui_kind(k) { m_ui_tag = tag_of(k); }

 private:
  Kind m_ui_kind;
};

// ------------------------------------------------------------------------------------ RectTransform

class RectTransform : public UiComponent {
 public:
  RectTransform() : UiComponent(Kind::Rect) {}
  static constexpr uint8_t kUiTag = tag_of(Kind::Rect);
  using UiFamily = RectTransform;
  std::string_view type_name() const override { return "RectTransform"; }

  WidgetSetting<Vec2> anchor_min{Vec2(0.5f)};
  WidgetSetting<Vec2> anchor_max{Vec2(0.5f)};
  WidgetSetting<Vec2> pivot{Vec2(0.5f)};
  WidgetSetting<Vec2> anchored_position{Vec2(0.0f)};  ///< canvas units, +y up
  WidgetSetting<Vec2> size{Vec2(100.0f, 30.0f)};      ///< canvas units (reference 1280x720), added to the anchors' span

  /// Window pixels, origin top-left, after canvas scaling; the whole screen when not under a canvas.
  Rect2 screen_rect() const;
  /// Anchors, pivot and position at one point of the parent: (1,1) with (-20,-20) is 20 units in from
  /// the top-right corner.
  void place(Vec2 anchor, Vec2 position, Vec2 rect_size);
  /// Fills the parent, less `inset` canvas units on every side.
  void stretch(float inset = 0.0f);
};

// ---------------------------------------------------------------------------- Canvas, CanvasGroup

class Canvas : public UiComponent {
 public:
  Canvas() : UiComponent(Kind::Canvas) {}
  static constexpr uint8_t kUiTag = tag_of(Kind::Canvas);
  using UiFamily = Canvas;
  ~Canvas() override;
  std::string_view type_name() const override { return "Canvas"; }

  WidgetSetting<int> sort_order = 0;
  WidgetSetting<Vec2> reference_resolution{Vec2(1280.0f, 720.0f)};
  /// 0 scales by width, 1 by height, between them a blend (in log space, as common UI scalers do).
  WidgetSetting<float> match = 0.5f;
  /// Scale by the shorter side instead: the whole reference area stays on screen at every aspect,
  /// from 4:3 to 21:9, and the canvas grows along the longer side (anchored widgets follow the edges).
  WidgetSetting<bool> expand = true;
  /// Arrows and the D-pad move a focus between this canvas's widgets when no panel covers the screen.
  /// Off for screens where the arrows drive (the gameplay canvas); its panels still take the focus.
  WidgetSetting<bool> keyboard_navigation = true;

  /// Window pixels per canvas unit for the current screen size (Input::screen_size()).
  float scale_factor() const;
  /// The canvas area in canvas units: the screen divided by scale_factor().
  Vec2 canvas_size() const;

  /// Enabled canvases on shown objects (nested ones included).
  static const std::vector<Canvas*>& live();

 protected:
  void on_enabled() override;
  void on_disabled() override;
};

/// Settings for a whole subtree. blocks_raycasts = false is the touch-blocking switch: nothing under it
/// takes pointer input (presses go to whatever is behind). interactable = false makes every Selectable
/// under it refuse input while still blocking what is behind. alpha multiplies the subtree's colours.
class CanvasGroup : public UiComponent {
 public:
  CanvasGroup() : UiComponent(Kind::Group) {}
  static constexpr uint8_t kUiTag = tag_of(Kind::Group);
  using UiFamily = CanvasGroup;
  std::string_view type_name() const override { return "CanvasGroup"; }
  WidgetSetting<bool> blocks_raycasts = true;
  WidgetSetting<bool> interactable = true;
  WidgetSetting<float> alpha = 1.0f;
};

// ------------------------------------------------------------------------------------------ Graphics

/// Something drawn in a rectangle. A raycast target takes (and blocks) pointer presses.
class Graphic : public UiComponent {
 public:
  Graphic() : UiComponent(Kind::Graphic) {}
  static constexpr uint8_t kUiTag = tag_of(Kind::Graphic);
  using UiFamily = Graphic;
  Vec4 color{1.0f};
  WidgetSetting<bool> raycast_target = true;

  /// This object's rectangle (see RectTransform).
  Rect2 screen_rect() const;
};

class Image : public Graphic {
 public:
  enum class FillMethod { None, Horizontal, Vertical, Radial };
  std::string_view type_name() const override { return "Image"; }

  /// A picture file under the assets folder (assets/ui/...), or empty for a plain colour.
  std::string sprite;
  FillMethod fill_method = FillMethod::None;
  /// 0..1 of the picture shown (progress bars, loading logos); read only with a fill method.
  float fill_amount = 1.0f;
  /// Fill from the right / top / counter-clockwise instead.
  bool fill_reverse = false;

  void dump(nlohmann::json& entry) const override;
};

/// A picture made at run time (a download, a video frame) or a file, with a sub-rectangle of it.
class RawImage : public Graphic {
 public:
  std::string_view type_name() const override { return "RawImage"; }
  std::string texture;                   ///< a picture file under the assets folder, used when texture_id is -1
  int texture_id = -1;                   ///< Texture::id() of a picture made in code
  Vec4 uv_rect{0.0f, 0.0f, 1.0f, 1.0f};  ///< x, y, width, height of the part shown
};

class Text : public Graphic {
 public:
  enum class Align { Left, Center, Right };
  enum class VAlign { Top, Middle, Bottom };
  std::string_view type_name() const override { return "Text"; }

  std::string text;
  float font_size = 28.0f;  ///< canvas units
  Align align = Align::Center;
  VAlign valign = VAlign::Middle;
  bool bold = false;
  bool wrap = false;

  void set_text(std::string t) { text = std::move(t); }
  void dump(nlohmann::json& entry) const override;
};

// --------------------------------------------------------------------------------------- Selectables

/// Something the player presses. Colours tint the graphics on its own object by state.
class Selectable : public UiComponent {
 public:
  Selectable() : UiComponent(Kind::Selectable) {}
  static constexpr uint8_t kUiTag = tag_of(Kind::Selectable);
  using UiFamily = Selectable;
  WidgetSetting<bool> interactable = true;
  Vec4 normal_color{1.0f};
  Vec4 highlighted_color{0.96f, 0.96f, 0.96f, 1.0f};
  Vec4 pressed_color{0.78f, 0.78f, 0.78f, 1.0f};
  Vec4 disabled_color{0.78f, 0.78f, 0.78f, 0.5f};

  /// Held down by a pointer that pressed it (while interactable).
  bool pressed() const { return m_press_count > 0; }
  bool hovered() const { return m_hover_count > 0; }
  /// interactable, enabled, shown, and no CanvasGroup above says otherwise.
  bool is_interactable() const;
  /// The colour of the current state (the draw list's tint).
  Vec4 state_color() const { return state_color(is_interactable()); }
  /// The same, told whether it can be used (the draw list knows the groups above already).
  Vec4 state_color(bool usable) const;

  void on_pointer_down(const PointerEvent& e) override;
  void on_pointer_up(const PointerEvent& e) override;
  void on_pointer_enter(const PointerEvent& e) override;
  void on_pointer_exit(const PointerEvent& e) override;

 protected:
  void on_disabled() override;

 private:
  int m_press_count = 0;
  int m_hover_count = 0;
};

class Button : public Selectable {
 public:
  std::string_view type_name() const override { return "Button"; }

  void on_click_add(std::function<void()> fn);
  /// Binds a click to a named operation of a component (resolved at click time), with an optional
  /// text argument (the dispatchers' button names: GP_Buttons_Fun "Home").
  void on_click_call(Component& target, std::string op, std::optional<std::string> text_arg = {});
  /// The same, on the first component of `target` that has the operation at click time.
  void on_click_call(GameObject& target, std::string op, std::optional<std::string> text_arg = {});
  void clear_listeners() { m_listeners.clear(); }
  size_t listener_count() const { return m_listeners.size(); }

  /// What a pointer click does: runs the listeners in the order added, if interactable.
  void click();

  void on_pointer_click(const PointerEvent& e) override;
  void dump(nlohmann::json& entry) const override;

 private:
  struct Listener {
    std::function<void()> fn;
    ObjRef object;
    Ref<Component> component;  // empty for a call by operation name on `object`
    std::string op;
    OpArg arg;
  };
  std::vector<Listener> m_listeners;
};

class Slider : public Selectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  std::string_view type_name() const override { return "Slider"; }

  float min_value = 0.0f;
  float max_value = 1.0f;
  bool whole_numbers = false;
  Direction direction = Direction::LeftToRight;
  /// Optional children that show the value: the fill is stretched to it, the handle placed at it.
  ObjRef fill_rect;
  ObjRef handle_rect;

  float value() const { return m_value; }
  /// Clamped (and rounded with whole_numbers); listeners hear of it when it changed.
  void set_value(float v);
  void set_value_without_notify(float v);
  /// The value as a fraction of the range.
  float normalized_value() const;
  void on_value_changed_add(std::function<void(float)> fn) { m_listeners.push_back(std::move(fn)); }

  void on_pointer_down(const PointerEvent& e) override;
  void on_drag(const PointerEvent& e) override;
  void dump(nlohmann::json& entry) const override;

 private:
  bool apply(float v);
  void set_from_pointer(Vec2 p);
  void update_visuals();
  float m_value = 0.0f;
  std::vector<std::function<void(float)>> m_listeners;
};

/// A text the player types. Pressing it takes the keyboard (Input::typed_text); Return, Escape, a
/// controller's A or B, or a press elsewhere ends the edit. While it has the keyboard a blinking caret
/// (a child "Caret" of the text, made when it first shows) marks where typing goes: Left and Right move it
/// a character, Home and End to either end, Backspace and Delete take out the character before or after
/// it; held, those four repeat; a press on the field while typing puts it at the nearest character
/// boundary. Characters are UTF-8 code points.
class InputField : public Selectable {
 public:
  std::string_view type_name() const override { return "InputField"; }

  /// In characters (UTF-8 code points); 0 is no limit.
  int character_limit = 0;
  /// Optional child texts: the one showing the text, and the hint shown while it is empty.
  ObjRef text_component;
  ObjRef placeholder;

  const std::string& text() const { return m_text; }
  /// Replaces the text (cut to the limit), the caret at its end; value-changed listeners hear of a change.
  void set_text(std::string t);
  void on_value_changed_add(std::function<void(const std::string&)> fn) { m_changed.push_back(std::move(fn)); }
  void on_end_edit_add(std::function<void(const std::string&)> fn) { m_end_edit.push_back(std::move(fn)); }

  bool is_focused() const;
  /// Takes the keyboard (what a press does), with the caret at the end of the text.
  void focus();
  /// The caret's place: a byte offset into text(), always where a character starts (or at the end).
  size_t caret() const { return m_caret; }
  /// Whether the blinking caret is drawn this frame (focused and in the lit half of the blink).
  bool caret_shown() const;
  /// Seconds the caret is lit, then as long dark; it comes back lit after each key.
  static constexpr float kBlinkHalf = 0.53f;
  /// A held editing key repeats after this long, then every kRepeatEvery seconds.
  static constexpr float kRepeatDelay = 0.45f, kRepeatEvery = 0.05f;
  /// Gives the keyboard back and tells the end-edit listeners.
  void end_edit();
  /// The keyboard's input of this frame (UiSystem calls it while focused).
  void take_keyboard(const Input& in);

  void on_pointer_down(const PointerEvent& e) override;
  void on_late_update() override;
  void dump(nlohmann::json& entry) const override;

 protected:
  void on_created() override;
  void on_disabled() override;

 private:
  friend class UiSystem;
  void changed();
  void update_visuals();
  void notify_end_edit();
  /// The key of this frame's caret move or deletion: a fresh press, or a held key's repeat.
  Key editing_key(const Input& in);
  void place_caret();
  std::string m_text;
  size_t m_caret = 0;
  float m_blink = 0.0f;       // seconds since the caret last came on
  Key m_held = Key::Unknown;  // the editing key being held, and how long until it repeats
  float m_repeat_wait = 0.0f;
  ObjRef m_caret_object;
  std::vector<std::function<void(const std::string&)>> m_changed;
  std::vector<std::function<void(const std::string&)>> m_end_edit;
};

// -------------------------------------------------------------------------------------- Draw list

/// One graphic as it is drawn this frame.
struct UiDrawEntry {
  const Graphic* graphic = nullptr;
  Rect2 rect;
  float scale = 1.0f;              ///< window pixels per canvas unit here (font sizes are in canvas units)
  float alpha = 1.0f;              ///< product of the CanvasGroups above
  Vec4 tint{1.0f};                 ///< the state colour of a Selectable on the same object
  bool raycast = false;            ///< takes pointer presses (a raycast target not under a non-blocking group)
  const Canvas* canvas = nullptr;  ///< the root canvas it is drawn under
};

namespace detail {
/// The rectangle of an object under a canvas; false when there is no canvas above it.
bool ui_rect_of(const GameObject& o, Rect2& out);
}  // namespace detail

/// Every enabled graphic of every shown root canvas, in draw order (later on top). Reuses `out`'s storage.
void collect_ui(std::vector<UiDrawEntry>& out);

// ------------------------------------------------------------------------------------------ UiSystem

class UiSystem : public System {
 public:
  /// Registers with the running engine; one at a time.
  UiSystem();
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;
  /// The live UI system, or null.
  static UiSystem* instance();

  void input_phase() override;
  void on_object_destroyed(GameObject& o) override;
  void on_component_removed(Component& c) override;

  /// A press and release at the centre of target's rect, through the hit test (the scenario's click):
  /// whatever a player would hit there gets it. False when target is hidden or not under a canvas.
  bool click(GameObject& target);
  /// The topmost graphic taking presses at a point, or null.
  const Graphic* raycast(Vec2 screen_px);
  /// The object a press at that point reaches (after bubbling), or null.
  GameObject* target_at(Vec2 screen_px);
  /// Whether a pointer (-1 the mouse) is over something that takes presses.
  bool pointer_over_ui(int pointer_id = -1) const;
  /// The object the mouse hovers, or null.
  GameObject* hovered() const;

  InputField* focused() const { return m_focus; }

  // ---- keys and controller (ui_keys.cpp) ----
  /// The widget the arrows and the D-pad have reached, or null.
  GameObject* nav_focus() const { return m_nav.get(); }
  /// Moves the key focus to a widget (null: none).
  void set_nav_focus(GameObject* o);
  /// The widgets keys can reach now, in screen order (top to bottom, then left to right): those drawn
  /// over the topmost panel that covers the screen and takes presses, or, with no such panel, those of
  /// canvases with keyboard_navigation.
  void navigable(std::vector<Selectable*>& out);
  /// Whether a shortcut's widget can be pressed now: shown, interactable, on the top panel.
  bool reachable(const GameObject& o);
  /// What reachable() and navigable() answer from: the list they read (its build), the widgets
  /// (widget_version()) and the screen. While it stays equal, so do their answers.
  struct Stamp {
    uint32_t list = 0;
    uint32_t widgets = 0;
    Vec2 screen{-1.0f};
    bool operator==(const Stamp&) const = default;
  };
  /// The stamp of now; false when the next question would build the list again (no stamp to keep).
  bool stamp(Stamp& out) const;
  /// A caller's memory of reachable() for one object (a shortcut asks every frame for its hint).
  struct ReachMemo {
    Stamp stamp;
    bool known = false;
    bool answer = false;
    bool read_list = false;  // the answer came from the list (it was brought up to date on the way)
  };
  /// reachable(o), answered from `memo` while the stamp it was found at holds.
  bool reachable(const GameObject& o, ReachMemo& memo);
  /// While a screen waits for a key to bind, keys are its alone: no shortcut, focus move or back.
  void capture_keys(bool on) { m_keys_captured = on; }
  bool keys_captured() const { return m_keys_captured; }
  /// Gives the keyboard to a field (null: to none), ending the edit of the one that had it.
  void set_focus(InputField* f);

 private:
  struct Pointer {
    int id = -1;
    bool down = false;
    bool over_ui = false;
    Vec2 position{0.0f};
    Vec2 press_position{0.0f};
    ObjectHandle pressed;  // receives drag and release
    ObjectHandle entered;  // received enter, will receive exit
  };
  enum class Kind { Down, Up, Click, Enter, Exit, Drag };

  Pointer* pointer_state(int id, bool create);
  void press(Pointer& p, Vec2 at);
  void release(Pointer& p, Vec2 at, bool clickable);
  void drag(Pointer& p, Vec2 at);
  void hover(Pointer& p, Vec2 at);
  void hover_world(Vec2 at, bool over_ui);
  void send(ObjectHandle target, Kind kind, const PointerEvent& e);
  GameObject* resolve(const Graphic* hit) const;
  void refresh_list();
  PointerEvent event_for(const Pointer& p, Vec2 at) const;

  void keys_phase(Input& in);
  int top_blocker();
  bool reach(const GameObject& o, bool& read_list);
  int entry_of(const GameObject& o);
  void move_focus(Vec2 dir);
  void press_widget(GameObject& o);
  void show_focus_marker();

  std::vector<UiDrawEntry> m_list;
  // Read many times a frame (every shortcut asks whether its widget is reachable), so worked out once
  // per list: the top blocker for the screen size it was found at (-2: not yet), and an
  // open-addressed table from a graphic's object to its last entry (empty until first asked).
  int m_blocker = -2;
  Vec2 m_blocker_screen{0.0f};
  std::vector<std::pair<const GameObject*, int>> m_entry_table;
  bool m_entry_table_built = false;
  std::vector<Pointer> m_pointers;
  ObjectHandle m_nav;
  ObjectHandle m_marker;
  ObjectHandle m_nav_panel;                  // the blocker the focus was chosen under: a new panel takes a new focus
  std::vector<ObjectHandle> m_held_by_keys;  // widgets held down by a key (pedals, relays)
  std::vector<Action> m_held_actions;
  std::vector<Selectable*> m_nav_scratch;
  std::vector<std::pair<ObjectHandle, bool>> m_due;  // widget, held (else clicked)
  Vec2 m_stick{0.0f};
  bool m_edit_ended = false;
  bool m_keys_captured = false;  // the key that ended an edit is not also a shortcut
  InputField* m_focus = nullptr;
  bool m_mouse_seen = false;
  // Asked to look again (each frame's input, after every delivered event); the list is built again
  // only when a widget changed since, or the screen (widget_version(), and its values at the build).
  bool m_list_dirty = true;
  bool m_list_built = false;
  uint32_t m_list_widgets = 0;
  Vec2 m_list_screen{-1.0f};
  uint32_t m_list_builds = 0;
  Stamp m_nav_stamp;  // the answer navigable() gave last, while its stamp holds
  std::vector<Selectable*> m_nav_cache;
  bool m_nav_cached = false;
  ObjectHandle m_world_hover;
};

// --------------------------------------------------------------------------- building widgets in code

namespace ui {

/// A root canvas (Canvas + CanvasGroup) as a root object of a scene.
GameObject& make_canvas(Scene& scene, std::string name, int sort_order = 0);
/// A canvas under an existing object.
GameObject& make_canvas(GameObject& parent, std::string name, int sort_order = 0);
/// A child with a RectTransform placed at one point of its parent (see RectTransform::place).
GameObject& make_rect(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size);
/// A child that fills its parent.
GameObject& make_panel(GameObject& parent, std::string name, Vec4 color = Vec4(0.0f, 0.0f, 0.0f, 0.6f));
Image& make_image(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, Vec4 color = Vec4(1.0f),
                  std::string sprite = {});
Text& make_text(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, std::string text,
                float font_size = 28.0f);
/// A button: an image, and a label child "Text" when the label is not empty.
Button& make_button(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, std::string label = {},
                    Vec4 color = Vec4(1.0f));
/// A slider with children "Background", "Fill Area/Fill" and "Handle Slide Area/Handle".
Slider& make_slider(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size, float min_value = 0.0f,
                    float max_value = 1.0f, float value = 0.0f);
/// The width in window pixels of a one-line text at a size in pixels, as the renderer lays it out. The
/// renderer hands in its measure while it runs (null: none); without one, as headless, each character
/// counts 0.55 of the size.
using TextMeasure = std::function<float(std::string_view text, float size_px, bool bold)>;
void set_text_measure(TextMeasure measure);
float text_width(std::string_view text, float size_px, bool bold);

/// A text input with children "Text" and "Placeholder".
InputField& make_input_field(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size,
                             std::string placeholder = {});

}  // namespace ui

}  // namespace ks
