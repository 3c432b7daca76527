#include "render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <thread>

#include "engine/log.h"
#include "render/image.h"

namespace ks::render {

Window::~Window() { close(); }

namespace {
// The probe's start of SDL video, kept for the window that follows it: starting video connects to
// the display, and stopping it to start it again at once cost the start-up 15-25 ms.
bool g_probe_holds_video = false;
}  // namespace

bool Window::video_available() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  g_probe_holds_video = true;
  return true;
}

bool Window::create(const std::string& title, int width, int height, bool fullscreen) {
  WindowOptions o;
  o.title = title;
  o.width = width;
  o.height = height;
  o.fullscreen = fullscreen;
  return create(o);
}

bool Window::create(const WindowOptions& o) {
  close();
  if (g_probe_holds_video) {
    g_probe_holds_video = false;  // this window takes over the probe's start
  } else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log_error("window: no display ({}); run with --headless or set DISPLAY", SDL_GetError());
    return false;
  }
  m_sdl_video = true;
  // Controllers are optional: without the subsystem the keyboard and mouse still work.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    log_info("window: no game controller support: {}", SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // No depth buffer: the renderer draws the 3D scene into a target of its own and copies it here, and a
  // window without depth lets Mesa's llvmpipe do that copy and the UI on its fast path.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, o.msaa_samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, o.msaa_samples > 0 ? o.msaa_samples : 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= o.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  m_window =
      SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!m_window) {
    log_error("window: cannot open a {}x{} OpenGL window: {}", o.width, o.height, SDL_GetError());
    close();
    return false;
  }
  m_context = SDL_GL_CreateContext(m_window);
  if (!m_context) {
    log_error("window: no OpenGL 3.3 core context: {}", SDL_GetError());
    close();
    return false;
  }
  SDL_GL_MakeCurrent(m_window, m_context);
  if (epoxy_gl_version() < 33) {
    log_error("window: OpenGL {}.{} is too old; 3.3 is needed", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
    close();
    return false;
  }
  log_info("window: {}x{}, {} ({})", o.width, o.height, reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
           reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  set_vsync(o.vsync);
  m_quit = false;
  return true;
}

// The pad goes before the subsystem that serves it, and the context before its window. Cleared
// members make a second call harmless, which create() and the destructor rely on. GL objects
// should be deleted before this, while their context still exists.
void Window::close() {
  if (m_pad) SDL_GameControllerClose(static_cast<SDL_GameController*>(m_pad));
  m_pad = nullptr;
  if (m_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
  if (m_window) SDL_DestroyWindow(m_window);
  m_context = nullptr;
  m_window = nullptr;
  if (m_sdl_video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
  m_sdl_video = false;
}

void Window::toggle_fullscreen() {
  if (!m_window) return;
  if (!fullscreen()) {
    // Saved before the switch, in window units. A window that was opened fullscreen has no saved
    // size, and the zero makes the way back skip the resize.
    SDL_GetWindowSize(m_window, &m_windowed_size.x, &m_windowed_size.y);
    SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  SDL_SetWindowFullscreen(m_window, 0);
  // Without a window manager (a bare X server) nothing puts the old size back.
  if (m_windowed_size.x > 0) SDL_SetWindowSize(m_window, m_windowed_size.x, m_windowed_size.y);
}

bool Window::fullscreen() const {
  return m_window && (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
}

glm::ivec2 Window::drawable_size() const {
  glm::ivec2 s(0);
  if (m_window) SDL_GL_GetDrawableSize(m_window, &s.x, &s.y);
  return s;
}

glm::ivec2 Window::window_size() const {
  glm::ivec2 s(0);
  if (m_window) SDL_GetWindowSize(m_window, &s.x, &s.y);
  return s;
}

void Window::set_title(const std::string& title) {
  if (m_window) SDL_SetWindowTitle(m_window, title.c_str());
}

// m_vsync records what took effect, not what was asked: a refused request leaves it false, so
// vsync() can be used to decide how to pace frames.
bool Window::set_vsync(bool on) {
  if (!m_window) return false;
  bool ok = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
  m_vsync = ok ? on : false;
  if (!ok && on) log_info("window: vertical sync is not supported here; frames are paced by the target rate only");
  return ok;
}

// SDL reports a negative index when it cannot tell the display, which falls back to the first one,
// and a rate of 0 when the mode does not say.
int Window::refresh_rate() const {
  SDL_DisplayMode mode{};
  int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

bool Window::poll_events(EventSink& sink) {
  if (!m_window) return false;
  // Mouse positions come in window units; the game works in drawable pixels.
  glm::ivec2 ws = window_size(), ds = drawable_size();
  glm::vec2 to_px(ws.x > 0 ? static_cast<float>(ds.x) / ws.x : 1.0f, ws.y > 0 ? static_cast<float>(ds.y) / ws.y : 1.0f);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        m_quit = true;
        sink.on_quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          ws = window_size();
          ds = drawable_size();
          to_px = {ws.x > 0 ? static_cast<float>(ds.x) / ws.x : 1.0f,
                   ws.y > 0 ? static_cast<float>(ds.y) / ws.y : 1.0f};
          sink.on_resize(ds.x, ds.y);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          sink.on_focus(true);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          sink.on_focus(false);
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          m_quit = true;
          sink.on_quit();
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        SDL_Keycode k = e.key.keysym.sym;
        bool down = e.type == SDL_KEYDOWN;
        bool alt_enter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
        if (k == SDLK_F11 || alt_enter) {
          if (down && !e.key.repeat) toggle_fullscreen();
          break;
        }
        sink.on_key(k, down, e.key.repeat != 0);
        break;
      }
      case SDL_TEXTINPUT: sink.on_text(e.text.text); break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // already reported as a touch
        sink.on_pointer_move(glm::vec2(e.motion.x, e.motion.y) * to_px);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        sink.on_pointer_button(glm::vec2(e.button.x, e.button.y) * to_px, e.button.button,
                               e.type == SDL_MOUSEBUTTONDOWN);
        break;
      case SDL_MOUSEWHEEL: sink.on_wheel({e.wheel.preciseX, e.wheel.preciseY}); break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Finger positions are 0..1 of the window.
        glm::vec2 p(e.tfinger.x * static_cast<float>(ds.x), e.tfinger.y * static_cast<float>(ds.y));
        auto phase = e.type == SDL_FINGERDOWN ? EventSink::TouchPhase::Down
                     : e.type == SDL_FINGERUP ? EventSink::TouchPhase::Up
                                              : EventSink::TouchPhase::Move;
        sink.on_touch(static_cast<int64_t>(e.tfinger.fingerId), p, phase);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (!m_pad) {
          m_pad = SDL_GameControllerOpen(e.cdevice.which);
          if (m_pad) sink.on_pad_connected(true);
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (m_pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(m_pad))) ==
                         e.cdevice.which) {
          SDL_GameControllerClose(static_cast<SDL_GameController*>(m_pad));
          m_pad = nullptr;
          sink.on_pad_connected(false);
        }
        break;
      case SDL_CONTROLLERAXISMOTION: {
        float v = static_cast<float>(e.caxis.value) / 32767.0f;
        sink.on_pad_axis(e.caxis.axis, v < -1.0f ? -1.0f : v);
        break;
      }
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: sink.on_pad_button(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN); break;
      default: break;
    }
  }
  return !m_quit;
}

bool Window::rumble(float strength, int milliseconds) {
  if (!m_pad) return false;
  Uint16 s = static_cast<Uint16>(clamp01(strength) * 65535.0f);
  return SDL_GameControllerRumble(static_cast<SDL_GameController*>(m_pad), s, s, static_cast<Uint32>(milliseconds)) ==
         0;
}

void Window::swap() {
  if (m_window) SDL_GL_SwapWindow(m_window);
}

// Must run before swap(), after which the back buffer's content is undefined. GL_BACK belongs to
// the window's own framebuffer, so that one has to be bound for reading, not an offscreen target.
bool Window::screenshot_png(const std::string& path) const {
  if (!m_window) return false;
  glm::ivec2 s = drawable_size();
  glReadBuffer(GL_BACK);
  Image img = read_framebuffer(s.x, s.y);
  return !img.empty() && write_png(path, img.width, img.height, img.rgba.data());
}

double FramePacer::wait() {
  const uint64_t freq = SDL_GetPerformanceFrequency();
  uint64_t now = SDL_GetPerformanceCounter();
  if (m_last == 0) {
    m_last = m_prev = now;
    return 0.0;
  }
  if (m_target > 0) {
    const uint64_t frame = freq / static_cast<uint64_t>(m_target);
    const uint64_t due = m_last + frame;
    if (now < due) {
      // Sleep to within kSpinNs of the deadline (the scheduler wakes a thread within tens of
      // microseconds), then spin. Whole-millisecond sleeps left up to 2 ms of spinning a frame: a
      // quarter of the main thread's time in a level, taken from the software rasteriser's threads.
      constexpr uint64_t kSpinNs = 300'000;
      const uint64_t left_ns = static_cast<uint64_t>(static_cast<double>(due - now) * 1e9 / static_cast<double>(freq));
      if (left_ns > kSpinNs) std::this_thread::sleep_for(std::chrono::nanoseconds(left_ns - kSpinNs));
      while ((now = SDL_GetPerformanceCounter()) < due) {}
    }
    // Keeping to the schedule absorbs small jitter; after a long stall the schedule restarts instead of
    // hurrying through frames to catch up.
    m_last = now > due + frame ? now : due;
  } else {
    m_last = now;
  }
  double dt = static_cast<double>(now - m_prev) / static_cast<double>(freq);
  m_prev = now;
  return dt;
}

}  // namespace ks::render
