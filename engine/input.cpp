#include "engine/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace ks {
namespace {
constexpr const char* kKeyNames[] = {
    "unknown", "up", "down", "left",  "right",  "w",      "a",   "s",         "d",      "q",      "e",
    "r",       "f",  "h",    "space", "return", "escape", "tab", "backspace", "lshift", "rshift", "lctrl",
    "lalt",    "f1", "f11",  "f12",   "1",      "2",      "3",   "b",         "c",      "g",      "i",
    "j",       "k",  "l",    "m",     "n",      "o",      "p",   "t",         "u",      "v",      "x",
    "y",       "z",  "0",    "4",     "5",      "6",      "7",   "8",         "9",      "f2",     "f3",
    "f4",      "f5", "f6",   "f7",    "f8",     "f9",     "f10", "rctrl",     "ralt"};
constexpr const char* kPadNames[] = {"a",  "b",       "x",         "y",         "back",       "start",  "lb",
                                     "rb", "dpad_up", "dpad_down", "dpad_left", "dpad_right", "lstick", "rstick"};
static_assert(std::size(kPadNames) == size_t(PadButton::Count));
// A stick pushed this far counts as the player picking up the controller.
constexpr float kPadWakeAxis = 0.5f;
static_assert(std::size(kKeyNames) == size_t(Key::Count));

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}
}  // namespace

Key key_from_name(std::string_view name) {
  // Starts at 1 to skip the "unknown" entry; the extra spellings are tried after the table.
  for (size_t i = 1; i < size_t(Key::Count); ++i)
    if (iequals(name, kKeyNames[i])) return Key(i);
  if (iequals(name, "enter")) return Key::Return;
  if (iequals(name, "esc")) return Key::Escape;
  if (iequals(name, "shift")) return Key::LeftShift;
  return Key::Unknown;
}

const char* key_name(Key k) { return kKeyNames[size_t(k) < size_t(Key::Count) ? size_t(k) : 0]; }

PadButton pad_button_from_name(std::string_view name) {
  for (size_t i = 0; i < size_t(PadButton::Count); ++i)
    if (iequals(name, kPadNames[i])) return PadButton(i);
  return PadButton::Count;
}

const char* pad_button_name(PadButton b) { return size_t(b) < size_t(PadButton::Count) ? kPadNames[size_t(b)] : ""; }

void Input::set_pad_button(PadButton b, bool down) {
  const size_t i = size_t(b);
  if (i >= m_pad.size() || m_pad[i] == down) return;
  m_pad[i] = down;
  (down ? m_pad_pressed : m_pad_released)[i] = true;
  if (down) {
    m_last_device = InputDevice::Pad;
    m_touch_mode = false;
  }
}

namespace {
// A window never reports a position that is no number, but a driver, a script or a replay can; one
// such value would reach the steering through the on-screen wheel and turn the car's body into NaN.
bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}  // namespace

void Input::set_pad_axis(PadAxis a, float v) {
  if (!std::isfinite(v)) v = 0.0f;
  v = std::clamp(v, -1.0f, 1.0f);
  m_axes[size_t(a)] = v;
  if (std::fabs(v) >= kPadWakeAxis) m_last_device = InputDevice::Pad;
}

void Input::begin_frame() {
  m_pressed.reset();
  m_released.reset();
  m_mouse_pressed = {};
  m_mouse_released = {};
  m_pad_pressed = {};
  m_pad_released = {};
  m_mouse_delta = Vec2(0.0f);
  m_typed.clear();
  // Ended touches are reported for one frame, then dropped; the rest become stationary.
  std::erase_if(m_touches,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : m_touches) {
    t.phase = TouchPhase::Stationary;
    t.delta = Vec2(0.0f);
  }
}

void Input::set_key(Key k, bool down) {
  const size_t i = size_t(k);
  if (m_down[i] == down) return;
  m_down[i] = down;
  (down ? m_pressed : m_released)[i] = true;
  if (down) {
    m_last_device = InputDevice::Keyboard;
    m_touch_mode = false;
  }
}

void Input::set_pointer_position(Vec2 p) {
  if (!finite(p)) return;
  m_mouse_delta += p - m_pointer;
  m_pointer = p;
}

void Input::add_mouse_motion(Vec2 delta_pixels) {
  if (finite(delta_pixels)) m_mouse_delta += delta_pixels;
}

void Input::set_mouse_button(int b, bool down) {
  if (b < 0 || b >= 3 || m_mouse[size_t(b)] == down) return;
  m_mouse[size_t(b)] = down;
  (down ? m_mouse_pressed : m_mouse_released)[size_t(b)] = true;
  if (down) m_last_device = InputDevice::Mouse;
}

void Input::set_touch(int id, Vec2 position, TouchPhase phase) {
  if (!finite(position)) return;
  m_last_device = InputDevice::Touch;
  m_touch_mode = true;
  auto it = std::find_if(m_touches.begin(), m_touches.end(), [&](const Touch& t) { return t.id == id; });
  if (it == m_touches.end()) {
    if (phase != TouchPhase::Began) phase = TouchPhase::Began;
    m_touches.push_back({id, position, Vec2(0.0f), phase});
    return;
  }
  it->delta += position - it->position;
  it->position = position;
  if (it->phase != TouchPhase::Began || phase == TouchPhase::Ended) it->phase = phase;
}

float Input::axis(std::string_view name) const {
  if (name == "Mouse X") return m_mouse_delta.x / 10.0f;
  // The sign is flipped, so a pixel delta of -12 reads as 1.2.
  if (name == "Mouse Y") return -m_mouse_delta.y / 10.0f;
  if (name == "Horizontal") {
    float v = (key(Key::Right) || key(Key::D) ? 1.0f : 0.0f) - (key(Key::Left) || key(Key::A) ? 1.0f : 0.0f);
    // The stick counts only when the keys give zero, which includes opposite keys held together.
    if (v == 0.0f && m_pad_connected) v = pad_axis(PadAxis::LeftX);
    return std::clamp(v, -1.0f, 1.0f);
  }
  if (name == "Vertical") {
    float v = (key(Key::Up) || key(Key::W) ? 1.0f : 0.0f) - (key(Key::Down) || key(Key::S) ? 1.0f : 0.0f);
    if (v == 0.0f && m_pad_connected) v = -pad_axis(PadAxis::LeftY);
    return std::clamp(v, -1.0f, 1.0f);
  }
  return 0.0f;
}

}  // namespace ks
