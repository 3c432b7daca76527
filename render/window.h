#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (functions through libepoxy). The app owns one
// Window, pumps its events once a frame with poll_events(), draws with a GL renderer and calls swap().
// F11 and Alt+Enter toggle fullscreen inside poll_events() and never reach the game.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math.h"

struct SDL_Window;

namespace ks::render {

struct WindowOptions {
  std::string title = "Kerbside";
  int width = 1280, height = 720;  ///< window size in screen units
  bool fullscreen = false;         ///< borderless on the whole desktop
  bool vsync = true;
  bool resizable = true;
  bool visible = true;
  int msaa_samples = 0;
};

/// Receives the window's events; override what the game needs. Positions are in drawable pixels (the
/// same pixels the renderer and the UI use), origin top-left.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void on_quit() {}
  /// The drawable changed size (window resized or fullscreen toggled).
  virtual void on_resize(int /*width*/, int /*height*/) {}
  /// A key, as an SDL_Keycode value (SDLK_a, SDLK_LEFT, ...); repeat is the keyboard's auto-repeat.
  virtual void on_key(int32_t /*keycode*/, bool /*down*/, bool /*repeat*/) {}
  virtual void on_text(std::string_view /*utf8*/) {}
  virtual void on_pointer_move(glm::vec2 /*position*/) {}
  /// button: 1 left, 2 middle, 3 right.
  virtual void on_pointer_button(glm::vec2 /*position*/, int /*button*/, bool /*down*/) {}
  virtual void on_wheel(glm::vec2 /*delta*/) {}
  enum class TouchPhase : uint8_t { Down, Move, Up };
  /// A finger on a touch screen; finger ids stay the same from Down to Up.
  virtual void on_touch(int64_t /*finger*/, glm::vec2 /*position*/, TouchPhase /*phase*/) {}
  virtual void on_focus(bool /*gained*/) {}
  /// A game controller: axes as SDL_GameControllerAxis values (sticks -1..1, triggers 0..1), buttons as
  /// SDL_GameControllerButton values.
  virtual void on_pad_axis(int /*axis*/, float /*value*/) {}
  virtual void on_pad_button(int /*button*/, bool /*down*/) {}
  virtual void on_pad_connected(bool /*connected*/) {}
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Opens the window and makes its GL context current; false with a log line naming the reason.
  bool create(const WindowOptions& options);
  /// Shorthand for create() with the other options at their defaults.
  bool create(const std::string& title, int width, int height, bool fullscreen);
  bool is_open() const { return m_window != nullptr; }
  void close();

  /// Switches between a window and borderless fullscreen on the current display.
  void toggle_fullscreen();
  bool fullscreen() const;
  /// Size in GL pixels, which can exceed the window size on high-density displays.
  glm::ivec2 drawable_size() const;
  glm::ivec2 window_size() const;
  void set_title(const std::string& title);

  /// Turns vertical sync on or off; false when the driver cannot (Xvfb's llvmpipe cannot).
  bool set_vsync(bool on);
  bool vsync() const { return m_vsync; }
  /// Refresh rate of the display the window is on, 60 when unknown.
  int refresh_rate() const;

  /// Pumps every pending event to the sink; false once the window was asked to close.
  bool poll_events(EventSink& sink);
  /// Shows the frame drawn since the last swap.
  void swap();
  /// Writes the frame drawn so far (call before swap()) as a PNG file.
  bool screenshot_png(const std::string& path) const;

  /// Shakes the game controller, if one is open and can rumble; false otherwise.
  bool rumble(float strength, int milliseconds);

  /// Whether a display can be opened at all (false on a machine with no X server).
  static bool video_available();

 private:
  SDL_Window* m_window = nullptr;
  void* m_context = nullptr;
  bool m_vsync = false;
  bool m_quit = false;
  bool m_sdl_video = false;
  void* m_pad = nullptr;  // SDL_GameController
  glm::ivec2 m_windowed_size{0};
};

/// Holds the main loop to a target frame rate. Sleeps the bulk of the wait and spins the last
/// fraction of a millisecond, since sleeping is only as precise as the scheduler.
class FramePacer {
 public:
  /// Frames per second; 0 or less runs unthrottled.
  void set_target(int fps) { m_target = fps; }
  int target() const { return m_target; }
  /// Waits out the rest of the current frame and returns the seconds since the previous call.
  double wait();

 private:
  int m_target = 60;
  uint64_t m_last = 0, m_prev = 0;
};

}  // namespace ks::render
