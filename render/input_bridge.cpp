#include "render/input_bridge.h"

#include <SDL.h>

namespace ks::render {

Key key_from_sdl(int32_t k) {
  switch (k) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_w: return Key::W;
    case SDLK_a: return Key::A;
    case SDLK_s: return Key::S;
    case SDLK_d: return Key::D;
    case SDLK_q: return Key::Q;
    case SDLK_e: return Key::E;
    case SDLK_r: return Key::R;
    case SDLK_f: return Key::F;
    case SDLK_h: return Key::H;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_F1: return Key::F1;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    case SDLK_1:
    case SDLK_KP_1: return Key::Num1;
    case SDLK_2:
    case SDLK_KP_2: return Key::Num2;
    case SDLK_3:
    case SDLK_KP_3: return Key::Num3;
    case SDLK_b: return Key::B;
    case SDLK_c: return Key::C;
    case SDLK_g: return Key::G;
    case SDLK_i: return Key::I;
    case SDLK_j: return Key::J;
    case SDLK_k: return Key::K;
    case SDLK_l: return Key::L;
    case SDLK_m: return Key::M;
    case SDLK_n: return Key::N;
    case SDLK_o: return Key::O;
    case SDLK_p: return Key::P;
    case SDLK_t: return Key::T;
    case SDLK_u: return Key::U;
    case SDLK_v: return Key::V;
    case SDLK_x: return Key::X;
    case SDLK_y: return Key::Y;
    case SDLK_z: return Key::Z;
    case SDLK_0:
    case SDLK_KP_0: return Key::Num0;
    case SDLK_4:
    case SDLK_KP_4: return Key::Num4;
    case SDLK_5:
    case SDLK_KP_5: return Key::Num5;
    case SDLK_6:
    case SDLK_KP_6: return Key::Num6;
    case SDLK_7:
    case SDLK_KP_7: return Key::Num7;
    case SDLK_8:
    case SDLK_KP_8: return Key::Num8;
    case SDLK_9:
    case SDLK_KP_9: return Key::Num9;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_F4: return Key::F4;
    case SDLK_F5: return Key::F5;
    case SDLK_F6: return Key::F6;
    case SDLK_F7: return Key::F7;
    case SDLK_F8: return Key::F8;
    case SDLK_F9: return Key::F9;
    case SDLK_F10: return Key::F10;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_DELETE: return Key::Delete;
    default: return Key::Unknown;
  }
}

void InputBridge::on_resize(int width, int height) {
  m_input.set_screen_size({static_cast<float>(width), static_cast<float>(height)});
}

void InputBridge::on_key(int32_t keycode, bool down, bool repeat) {
  if (repeat) return;  // held keys stay down; repeats are not new presses
  Key k = key_from_sdl(keycode);
  if (k != Key::Unknown) m_input.set_key(k, down);
}

// The position is stored first, so Input already has the place of the click when the button
// changes. An extra mouse button still moves the pointer but reports no press.
void InputBridge::on_pointer_button(glm::vec2 position, int button, bool down) {
  m_input.set_pointer_position(position);
  // The engine counts mouse buttons as 0 left, 1 right, 2 middle.
  int b = button == SDL_BUTTON_LEFT ? 0 : button == SDL_BUTTON_RIGHT ? 1 : button == SDL_BUTTON_MIDDLE ? 2 : -1;
  if (b >= 0) m_input.set_mouse_button(b, down);
}

void InputBridge::on_touch(int64_t finger, glm::vec2 position, TouchPhase phase) {
  int id = -1;
  // The used flag must be checked as well as the id, because a lifted finger's id stays in its
  // slot and unused slots hold 0.
  for (size_t i = 0; i < m_fingers.size(); ++i)
    if (m_finger_used[i] && m_fingers[i] == finger) id = static_cast<int>(i);
  if (id < 0) {
    if (phase != TouchPhase::Down) return;  // a finger we never saw go down
    // Takes the lowest free slot. If fingers 70 and 71 hold touches 0 and 1 and 70 lifts, a new
    // finger 72 becomes touch 0 while 71 remains touch 1.
    for (size_t i = 0; i < m_fingers.size() && id < 0; ++i)
      if (!m_finger_used[i]) {
        m_finger_used[i] = true;
        m_fingers[i] = finger;
        id = static_cast<int>(i);
      }
    // An eleventh finger gets no slot, so its later moves and lift are dropped above too.
    if (id < 0) return;  // more fingers than anyone plays with
  }
  ks::TouchPhase p = phase == TouchPhase::Down ? ks::TouchPhase::Began
                     : phase == TouchPhase::Up ? ks::TouchPhase::Ended
                                               : ks::TouchPhase::Moved;
  m_input.set_touch(id, position, p);
  // Freed after set_touch(), so the Ended event still carries the finger's id.
  if (phase == TouchPhase::Up) m_finger_used[static_cast<size_t>(id)] = false;
}

void InputBridge::on_focus(bool gained) {
  if (gained) return;
  // Keys released while another window has focus never arrive: let go of everything now.
  for (size_t i = 1; i < static_cast<size_t>(Key::Count); ++i) m_input.set_key(static_cast<Key>(i), false);
  for (int b = 0; b < 3; ++b) m_input.set_mouse_button(b, false);
  for (size_t b = 0; b < static_cast<size_t>(PadButton::Count); ++b)
    m_input.set_pad_button(static_cast<PadButton>(b), false);
}

// The value is passed on unscaled. Other axes return early, so a is set whenever it is used.
void InputBridge::on_pad_axis(int axis, float value) {
  PadAxis a;
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: a = PadAxis::LeftX; break;
    case SDL_CONTROLLER_AXIS_LEFTY: a = PadAxis::LeftY; break;
    case SDL_CONTROLLER_AXIS_RIGHTX: a = PadAxis::RightX; break;
    case SDL_CONTROLLER_AXIS_RIGHTY: a = PadAxis::RightY; break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: a = PadAxis::TriggerLeft; break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: a = PadAxis::TriggerRight; break;
    default: return;
  }
  m_input.set_pad_axis(a, value);
}

void InputBridge::on_pad_button(int button, bool down) {
  PadButton b;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: b = PadButton::A; break;
    case SDL_CONTROLLER_BUTTON_B: b = PadButton::B; break;
    case SDL_CONTROLLER_BUTTON_X: b = PadButton::X; break;
    case SDL_CONTROLLER_BUTTON_Y: b = PadButton::Y; break;
    case SDL_CONTROLLER_BUTTON_BACK: b = PadButton::Back; break;
    case SDL_CONTROLLER_BUTTON_START: b = PadButton::Start; break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: b = PadButton::LeftShoulder; break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: b = PadButton::RightShoulder; break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: b = PadButton::DPadUp; break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: b = PadButton::DPadDown; break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: b = PadButton::DPadLeft; break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: b = PadButton::DPadRight; break;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: b = PadButton::LeftStick; break;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: b = PadButton::RightStick; break;
    default: return;
  }
  m_input.set_pad_button(b, down);
}

}  // namespace ks::render
