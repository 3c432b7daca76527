#pragma once
// Feeds the window's events into the engine's Input: keys by name, the pointer as mouse, fingers as
// touches, a game controller's sticks and buttons, and the drawable size as the screen size. The app
// calls input.begin_frame(), then window.poll_events(bridge), once a frame.
#include <array>
#include <cstdint>

#include "engine/input.h"
#include "render/window.h"

namespace ks::render {

/// The engine's key for an SDL keycode; Key::Unknown for keys the game does not use.
Key key_from_sdl(int32_t keycode);

class InputBridge final : public EventSink {
 public:
  explicit InputBridge(Input& input) : m_input(input) {}

  bool quit_requested() const { return m_quit; }
  void clear_quit() { m_quit = false; }

  void on_quit() override { m_quit = true; }
  void on_resize(int width, int height) override;
  void on_key(int32_t keycode, bool down, bool repeat) override;
  void on_text(std::string_view utf8) override { m_input.type_text(utf8); }
  void on_pointer_move(glm::vec2 position) override { m_input.set_pointer_position(position); }
  void on_pointer_button(glm::vec2 position, int button, bool down) override;
  void on_touch(int64_t finger, glm::vec2 position, TouchPhase phase) override;
  void on_focus(bool gained) override;
  void on_pad_axis(int axis, float value) override;
  void on_pad_button(int button, bool down) override;
  void on_pad_connected(bool connected) override { m_input.set_pad_connected(connected); }

 private:
  Input& m_input;
  bool m_quit = false;
  // Fingers get small ids, reused once lifted (the game counts touches from 0).
  std::array<int64_t, 10> m_fingers{};
  std::array<bool, 10> m_finger_used{};
};

}  // namespace ks::render
