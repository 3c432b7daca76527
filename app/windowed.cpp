// The windowed run. The per-frame order lives here and in Engine::frame:
//   pace the frame -> clear input edges -> window events (keys, pointer, touches, controller) into Input -> due script
//   events -> Engine::frame (physics steps, input/pointer, updates, sequences, calls, after-frame,
//   end-of-frame, destroys and loads) -> extract the scene and draw -> screenshot -> swap.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include <fmt/format.h>

#include "app/headless.h"
#include "engine/audio_backend.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/key_bindings.h"
#include "engine/log.h"
#include "render/frame.h"
#include "render/frame_stats.h"
#include "render/input_bridge.h"
#include "render/scene_extract.h"
#include "render/vsync_check.h"
#include "render/window.h"

namespace ks {
namespace {

// The window's events go to the engine's input through the bridge; on top of it, losing focus mutes
// the game (the game's own audio pause stays the game's).
class WindowSink final : public render::EventSink {
 public:
  explicit WindowSink(Input& in) : m_bridge(in) {}
  bool quit_requested() const { return m_bridge.quit_requested(); }

  void on_quit() override { m_bridge.on_quit(); }
  void on_resize(int w, int h) override { m_bridge.on_resize(w, h); }
  void on_key(int32_t k, bool down, bool repeat) override { m_bridge.on_key(k, down, repeat); }
  void on_text(std::string_view t) override { m_bridge.on_text(t); }
  void on_pointer_move(glm::vec2 p) override { m_bridge.on_pointer_move(p); }
  void on_pointer_button(glm::vec2 p, int b, bool down) override { m_bridge.on_pointer_button(p, b, down); }
  void on_touch(int64_t f, glm::vec2 p, TouchPhase ph) override { m_bridge.on_touch(f, p, ph); }
  void on_pad_axis(int a, float v) override { m_bridge.on_pad_axis(a, v); }
  void on_pad_button(int b, bool down) override { m_bridge.on_pad_button(b, down); }
  void on_pad_connected(bool c) override { m_bridge.on_pad_connected(c); }
  void on_focus(bool gained) override {
    m_bridge.on_focus(gained);
    if (!gained && !m_muted) {
      m_volume = audio::listener_volume();
      audio::set_listener_volume(0.0f);
      m_muted = true;
    } else if (gained && m_muted) {
      audio::set_listener_volume(m_volume);
      m_muted = false;
    }
  }

 private:
  render::InputBridge m_bridge;
  bool m_muted = false;
  float m_volume = 1.0f;
};

std::string timestamped_name(const char* pattern = "kerbside-%Y%m%d-%H%M%S.png") {
  const std::time_t t = std::time(nullptr);
  char buf[64];
  std::strftime(buf, sizeof buf, pattern, std::localtime(&t));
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
  if (o.render_scale) renderer->set_render_scale(*o.render_scale);
  log_info("window: the 3D scene is drawn at {:.2f} of the window's resolution", renderer->render_scale());
  render::SceneExtractor extractor;
  render::FrameData frame;
  WindowSink sink(e.input());
  device::set_rumble_hook([&window] { window.rumble(0.6f, 200); });
  device::set_strength_rumble_hook(
      [&window](float strength, float seconds) { window.rumble(strength, int(seconds * 1000.0f)); });
  render::FramePacer pacer;
  render::FrameStats stats;  // busy time of each frame, pacing excluded, after the first second

  start_game(e, setup);
  ScenarioPlayer player(std::move(scenario));
  InputRecorder recorder;
  if (!o.record.empty()) recorder.open(o.record);
  player.set_listener([&recorder](const ScenarioEvent& ev, double now) { recorder.event(ev, now); });
  bool screenshot_done = o.screenshot.empty();
  int vsync_applied = e.vsync_count;  // the window was opened with it
  render::VsyncCheck vsync_check(window.refresh_rate());
  bool vsync_idle = false;  // the swap accepted vsync but does not wait: pace with the timer

  while (!e.quit_requested()) {
    if (e.vsync_count != vsync_applied) {
      window.set_vsync(e.vsync_count > 0);
      vsync_applied = e.vsync_count;
      vsync_check = render::VsyncCheck(window.refresh_rate());
      vsync_idle = false;
    }
    // With vsync the swap paces the loop; a target rate (or the display's rate without a waiting
    // vsync) is held by the pacer.
    const bool swap_paces = window.vsync() && !vsync_idle;
    pacer.set_target(e.target_frame_rate > 0 ? e.target_frame_rate : (swap_paces ? 0 : window.refresh_rate()));
    const double frame_seconds = pacer.wait();
    if (swap_paces && e.target_frame_rate <= 0 && e.time().frame_count > 0) {
      vsync_check.add(frame_seconds);
      if (vsync_check.swaps_do_not_wait()) {
        vsync_idle = true;
        log_info(
            "window: the swap accepted vertical sync but does not wait (a quarter of the frames took under {:.1f} ms); "
            "pacing at {} "
            "frames a second with the game's timer",
            vsync_check.quick_frame() * 1000.0, window.refresh_rate());
      }
    }
    const double dt = std::min(frame_seconds, 0.1);
    const auto busy_from = std::chrono::steady_clock::now();

    e.input().begin_frame();
    if (!window.poll_events(sink) || sink.quit_requested()) break;
    const glm::ivec2 size = window.drawable_size();
    e.input().set_screen_size(Vec2(size));
    if (!player.run_due(e, e.time().unscaled_time)) break;
    // The record key starts a recording into the data folder, or ends the one being written.
    if (KeyBindings::pressed(Action::Record, e.input())) {
      if (recorder.is_open())
        recorder.finish(e.time().unscaled_time);
      else
        recorder.open(setup.data_dir / timestamped_name("kerbside-replay-%Y%m%d-%H%M%S.txt"));
    }
    recorder.frame(e.time().unscaled_time, e.input());
    e.frame(float(dt));

    extractor.extract(*renderer, &e, size.x, size.y, frame);
    renderer->draw(frame, size.x, size.y);
    if (!screenshot_done && e.time().unscaled_time >= o.screenshot_at) {
      if (window.screenshot_png(o.screenshot)) log_info("screenshot written to {}", o.screenshot);
      screenshot_done = true;
      if (o.quit_after_screenshot) break;
    }
    if (e.input().key_pressed(Key::F12)) {
      const auto path = setup.data_dir / timestamped_name();
      if (window.screenshot_png(path.string())) log_info("screenshot written to {}", path.string());
    }
    window.swap();
    if (e.time().unscaled_time >= 1.0)
      stats.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - busy_from).count());
    if (o.frames && int64_t(e.time().frame_count) >= *o.frames) break;
    if (o.seconds && e.time().unscaled_time >= *o.seconds) break;
  }
  recorder.finish(e.time().unscaled_time);
  if (stats.count() > 0)
    log_info(
        "window: {} frames after the first second took {:.1f} ms (median) and {:.1f} ms (99th percentile); "
        "the last one cost {} draw calls and {} triangles",
        stats.count(), stats.percentile(0.5), stats.percentile(0.99), renderer->draw_calls(), renderer->triangles());
  stop_game(e);
  device::set_rumble_hook(nullptr);
  device::set_strength_rumble_hook(nullptr);
  return 0;
}

}  // namespace ks
