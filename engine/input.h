#pragma once
// The engine's input state for one frame: keys, pointer, touches and a game controller. Filled by
// the window (SDL) or by a scenario script; read by the game. Edges (pressed/released this frame)
// last exactly one frame.
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace ks {

enum class Key : uint8_t {
  Unknown,
  Up,
  Down,
  Left,
  Right,
  W,
  A,
  S,
  D,
  Q,
  E,
  R,
  F,
  H,
  Space,
  Return,
  Escape,
  Tab,
  Backspace,
  LeftShift,
  RightShift,
  LeftCtrl,
  LeftAlt,
  F1,
  F11,
  F12,
  Num1,
  Num2,
  Num3,
  // Added after the first set, so the names of the older ones keep their places.
  B,
  C,
  G,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  T,
  U,
  V,
  X,
  Y,
  Z,
  Num0,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  RightCtrl,
  RightAlt,
  Home,
  End,
  Delete,
  Count
};

/// Key by its script name ("up", "W", "space", "escape"...), case-insensitive.
Key key_from_name(std::string_view name);
const char* key_name(Key k);

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int id;
  Vec2 position;  ///< screen pixels, origin top-left
  Vec2 delta;
  TouchPhase phase;
};

enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
enum class PadButton : uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftShoulder,
  RightShoulder,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
  LeftStick,
  RightStick,
  Count
};

/// Pad button by its script name ("a", "start", "dpad_up"...), or Count for none.
PadButton pad_button_from_name(std::string_view name);
const char* pad_button_name(PadButton b);

/// What the player last used: the on-screen driving controls follow it, and key hints show for keys
/// and the controller only.
enum class InputDevice : uint8_t { None, Keyboard, Mouse, Touch, Pad };

class Input {
 public:
  // ---- written by the window or the script ----
  void begin_frame();  ///< clears this frame's edges and movement
  void set_key(Key k, bool down);
  void set_pointer_position(Vec2 p);
  void set_mouse_button(int button, bool down);
  void add_mouse_motion(Vec2 delta_pixels);
  void set_touch(int id, Vec2 position, TouchPhase phase);
  void set_pad_axis(PadAxis a, float v);
  void set_pad_button(PadButton b, bool down);
  void set_pad_connected(bool on) { m_pad_connected = on; }
  void set_screen_size(Vec2 s) { m_screen = s; }
  void type_text(std::string_view utf8) { m_typed.append(utf8); }

  // ---- read by the game ----
  bool key(Key k) const { return m_down[size_t(k)]; }
  bool key_pressed(Key k) const { return m_pressed[size_t(k)]; }
  bool key_released(Key k) const { return m_released[size_t(k)]; }
  /// The platform's back button (Escape on the desktop) was pressed this frame.
  bool back_pressed() const { return key_pressed(Key::Escape); }
  Vec2 pointer_position() const { return m_pointer; }
  bool mouse_button(int b) const { return b >= 0 && b < 3 && m_mouse[size_t(b)]; }
  bool mouse_pressed(int b) const { return b >= 0 && b < 3 && m_mouse_pressed[size_t(b)]; }
  bool mouse_released(int b) const { return b >= 0 && b < 3 && m_mouse_released[size_t(b)]; }
  /// "Mouse X" / "Mouse Y": pointer movement this frame, in the engine's axis units (pixels / 10).
  float axis(std::string_view name) const;
  /// Keyboard and stick combined, -1..1: "Horizontal", "Vertical".
  const std::vector<Touch>& touches() const { return m_touches; }
  float pad_axis(PadAxis a) const { return m_axes[size_t(a)]; }
  bool pad_button(PadButton b) const { return m_pad[size_t(b)]; }
  bool pad_pressed(PadButton b) const { return m_pad_pressed[size_t(b)]; }
  bool pad_released(PadButton b) const { return m_pad_released[size_t(b)]; }
  /// The device of the latest press (or touch, or stick push past its dead zone).
  InputDevice last_device() const { return m_last_device; }
  /// Keys or a controller, as opposed to a pointer.
  bool keys_in_use() const { return m_last_device == InputDevice::Keyboard || m_last_device == InputDevice::Pad; }
  void set_last_device(InputDevice d) { m_last_device = d; }
  /// A touch came after the last key or controller press (the mouse changes neither).
  bool touch_mode() const { return m_touch_mode; }
  bool pad_connected() const { return m_pad_connected; }
  Vec2 screen_size() const { return m_screen; }
  const std::string& typed_text() const { return m_typed; }

 private:
  std::bitset<size_t(Key::Count)> m_down, m_pressed, m_released;
  Vec2 m_pointer{0.0f};
  Vec2 m_mouse_delta{0.0f};
  std::array<bool, 3> m_mouse{}, m_mouse_pressed{}, m_mouse_released{};
  std::vector<Touch> m_touches;
  std::array<float, size_t(PadAxis::Count)> m_axes{};
  std::array<bool, size_t(PadButton::Count)> m_pad{}, m_pad_pressed{}, m_pad_released{};
  InputDevice m_last_device = InputDevice::None;
  bool m_touch_mode = false;
  bool m_pad_connected = false;
  Vec2 m_screen{1280.0f, 720.0f};
  std::string m_typed;
};

}  // namespace ks
