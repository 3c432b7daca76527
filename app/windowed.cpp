// The windowed run. The per-frame order lives here and in Engine::frame:
//   pace the frame -> clear input edges -> SDL events into Input -> controller state -> due script
//   events -> Engine::frame (physics steps, input/pointer, updates, sequences, calls, after-frame,
//   end-of-frame, destroys and loads) -> extract the scene and draw -> screenshot -> swap.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include <fmt/format.h>

#include "app/headless.h"
#include "engine/audio_backend.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "render/frame.h"
#include "render/scene_extract.h"
#include "render/window.h"

namespace ks {
namespace {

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
    case SDLK_RETURN: return Key::Return;
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_F1: return Key::F1;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    case SDLK_1: return Key::Num1;
    case SDLK_2: return Key::Num2;
    case SDLK_3: return Key::Num3;
    default: return Key::Unknown;
  }
}

class InputSink : public render::EventSink {
 public:
  explicit InputSink(Engine& e) : m_e(e) {}
  void on_quit() override { m_e.quit(); }
  void on_key(int32_t keycode, bool down, bool repeat) override {
    if (repeat) return;
    const Key k = key_from_sdl(keycode);
    if (k == Key::F12 && down) screenshot_wanted = true;
    if (k != Key::Unknown) m_e.input().set_key(k, down);
  }
  void on_text(std::string_view utf8) override { m_e.input().type_text(utf8); }
  void on_pointer_move(glm::vec2 p) override { m_e.input().set_pointer_position(p); }
  void on_pointer_button(glm::vec2 p, int button, bool down) override {
    m_e.input().set_pointer_position(p);
    const int b = button == 1 ? 0 : (button == 3 ? 1 : 2);
    m_e.input().set_mouse_button(b, down);
  }
  void on_touch(int64_t finger, glm::vec2 p, TouchPhase phase) override {
    const TouchPhase_ ph = phase == TouchPhase::Down ? ks::TouchPhase::Began
                           : phase == TouchPhase::Up ? ks::TouchPhase::Ended
                                                     : ks::TouchPhase::Moved;
    m_e.input().set_touch(int(finger & 0x7fffffff), p, ph);
  }
  void on_focus(bool gained) override {
    // The game's own audio pause stays the game's; losing focus mutes on top of it.
    if (!gained && !m_muted) {
      m_volume = audio::listener_volume();
      audio::set_listener_volume(0.0f);
      m_muted = true;
    } else if (gained && m_muted) {
      audio::set_listener_volume(m_volume);
      m_muted = false;
    }
  }
  bool screenshot_wanted = false;

 private:
  using TouchPhase_ = ks::TouchPhase;
  Engine& m_e;
  bool m_muted = false;
  float m_volume = 1.0f;
};

// The first game controller, read after each event pump.
class Pad {
 public:
  Pad() { m_ok = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }
  ~Pad() {
    if (m_pad) SDL_GameControllerClose(m_pad);
    if (m_ok) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  void read(Input& in) {
    if (!m_ok) return;
    if (m_pad && !SDL_GameControllerGetAttached(m_pad)) {
      SDL_GameControllerClose(m_pad);
      m_pad = nullptr;
    }
    if (!m_pad) {
      for (int i = 0; i < SDL_NumJoysticks() && !m_pad; ++i)
        if (SDL_IsGameController(i)) m_pad = SDL_GameControllerOpen(i);
      if (m_pad) log_info("game controller: {}", SDL_GameControllerName(m_pad));
    }
    in.set_pad_connected(m_pad != nullptr);
    if (!m_pad) return;
    auto axis = [&](SDL_GameControllerAxis a) {
      const float v = float(SDL_GameControllerGetAxis(m_pad, a)) / 32767.0f;
      return std::abs(v) < 0.12f ? 0.0f : std::clamp(v, -1.0f, 1.0f);  // dead zone
    };
    in.set_pad_axis(PadAxis::LeftX, axis(SDL_CONTROLLER_AXIS_LEFTX));
    in.set_pad_axis(PadAxis::LeftY, axis(SDL_CONTROLLER_AXIS_LEFTY));
    in.set_pad_axis(PadAxis::RightX, axis(SDL_CONTROLLER_AXIS_RIGHTX));
    in.set_pad_axis(PadAxis::RightY, axis(SDL_CONTROLLER_AXIS_RIGHTY));
    in.set_pad_axis(PadAxis::TriggerLeft, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    in.set_pad_axis(PadAxis::TriggerRight, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    const std::pair<PadButton, SDL_GameControllerButton> buttons[] = {
        {PadButton::A, SDL_CONTROLLER_BUTTON_A},
        {PadButton::B, SDL_CONTROLLER_BUTTON_B},
        {PadButton::X, SDL_CONTROLLER_BUTTON_X},
        {PadButton::Y, SDL_CONTROLLER_BUTTON_Y},
        {PadButton::Back, SDL_CONTROLLER_BUTTON_BACK},
        {PadButton::Start, SDL_CONTROLLER_BUTTON_START},
        {PadButton::LeftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
        {PadButton::RightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}};
    for (auto [ours, sdl] : buttons) in.set_pad_button(ours, SDL_GameControllerGetButton(m_pad, sdl) != 0);
  }
  void rumble(float strength, int ms) {
    if (m_pad) {
      const auto s = uint16_t(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
      SDL_GameControllerRumble(m_pad, s, s, uint32_t(ms));
    }
  }

 private:
  bool m_ok = false;
  SDL_GameController* m_pad = nullptr;
};

std::string timestamped_name() {
  const std::time_t t = std::time(nullptr);
  char buf[64];
  std::strftime(buf, sizeof buf, "kerbside-%Y%m%d-%H%M%S.png", std::localtime(&t));
  return buf;
}

}  // namespace

int run_windowed(Engine& e, const RunSetup& setup, Scenario& scenario) {
  const Options& o = setup.options;
  if (!render::Window::video_available()) {
    std::fprintf(stderr, "kerbside: no display could be opened (set DISPLAY, or run with --headless)\n");
    return 1;
  }
  render::Window window;
  render::WindowOptions wo;
  wo.width = o.width;
  wo.height = o.height;
  wo.fullscreen = o.fullscreen;
  wo.vsync = e.vsync_count > 0;
  if (!window.create(wo)) {
    std::fprintf(stderr, "kerbside: the window could not be opened (see the log)\n");
    return 1;
  }
  auto renderer = render::make_gl_renderer();
  render::SceneExtractor extractor;
  render::FrameData frame;
  InputSink sink(e);
  Pad pad;
  render::FramePacer pacer;

  start_game(e, setup);
  ScenarioPlayer player(std::move(scenario));
  bool screenshot_done = o.screenshot.empty();
  int vsync_applied = e.vsync_count;  // the window was opened with it

  while (!e.quit_requested()) {
    if (e.vsync_count != vsync_applied) {
      window.set_vsync(e.vsync_count > 0);
      vsync_applied = e.vsync_count;
    }
    // With vsync the swap paces the loop; a target rate (or 60 without vsync) is held by the pacer.
    pacer.set_target(e.target_frame_rate > 0 ? e.target_frame_rate : (window.vsync() ? 0 : window.refresh_rate()));
    const double dt = std::min(pacer.wait(), 0.1);

    e.input().begin_frame();
    if (!window.poll_events(sink)) break;
    pad.read(e.input());
    const glm::ivec2 size = window.drawable_size();
    e.input().set_screen_size(Vec2(size));
    if (!player.run_due(e, e.time().unscaled_time)) break;
    e.frame(float(dt));

    extractor.extract(*renderer, &e, size.x, size.y, frame);
    renderer->draw(frame, size.x, size.y);
    if (!screenshot_done && e.time().unscaled_time >= o.screenshot_at) {
      if (window.screenshot_png(o.screenshot))
        log_info("screenshot written to {}", o.screenshot);
      screenshot_done = true;
      if (o.quit_after_screenshot) break;
    }
    if (sink.screenshot_wanted) {
      const auto path = setup.data_dir / timestamped_name();
      if (window.screenshot_png(path.string())) log_info("screenshot written to {}", path.string());
      sink.screenshot_wanted = false;
    }
    window.swap();
    if (o.frames && int64_t(e.time().frame_count) >= *o.frames) break;
    if (o.seconds && e.time().unscaled_time >= *o.seconds) break;
  }
  stop_game(e);
  return 0;
}

}  // namespace ks
