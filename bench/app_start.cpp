// Start-up and memory of the windowed game on a private Xvfb (Mesa llvmpipe), each measurement in a
// child process of its own so every one starts cold and its peak memory is its own:
//   window alone   SDL video, a 1280x720 OpenGL window and context, the renderer, one empty frame
//                  drawn and swapped: the floor of a start;
//   game start     what the game does from its first line to the first menu frame on screen:
//                  engine, physics, UI, the scene table, the saved state, the window, the renderer,
//                  the sound device, the first scene built, one frame run, drawn and swapped;
//   empty window   the window alone, then 300 frames of a camera clearing the screen: the peak
//                  memory of a window with nothing of the game in it;
//   game playing   the game started on the busiest classic level (traffic, lamps, hazards) with
//                  the menu's path skipped, 300 frames: its peak memory.
// Table rows: the game's start against the window's alone (ratio at most 1.5), and the game's own
// windowed memory: game playing peak minus empty window peak, in the same run (at most 30 MB).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/headless.h"
#include "app/options.h"
#include "bench/table_row.h"
#include "engine/audio_backend.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/render_components.h"
#include "engine/ui.h"
#include "render/frame.h"
#include "render/scene_extract.h"
#include "render/window.h"
#include "scenes/scene_table.h"
#include "tests/render/xvfb.h"

namespace {

using namespace ks;
using Clock = std::chrono::steady_clock;

constexpr int kLevel = 5;  // traffic round the block, electric boxes, street lights
constexpr int kMemoryFrames = 300;
constexpr int kStartRuns = 5;

struct Result {
  double ms = 0.0;
  double peak_mb = 0.0;
  bool ok = false;
};

// Runs f in a child process and hands back what it measured.
Result in_child(const std::function<Result()>& f) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    close(fds[0]);
    const Result r = f();
    [[maybe_unused]] const ssize_t n = write(fds[1], &r, sizeof r);
    _exit(0);
  }
  close(fds[1]);
  Result r;
  if (read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = {};
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return r;
}

render::WindowOptions window_options() {
  render::WindowOptions o;
  o.width = 1280;
  o.height = 720;
  o.vsync = false;
  return o;
}

void draw(render::Window& window, render::Renderer& renderer, render::SceneExtractor& extractor, Engine* e,
          render::FrameData& frame) {
  const glm::ivec2 size = window.drawable_size();
  extractor.extract(renderer, e, size.x, size.y, frame);
  renderer.draw(frame, size.x, size.y);
  window.swap();
}

Result window_alone(int frames) {
  log_set_stderr(false);
  Result r;
  const auto t0 = Clock::now();
  if (!render::Window::video_available()) return r;
  render::Window window;
  if (!window.create(window_options())) return r;
  auto renderer = render::make_gl_renderer();
  Engine e;
  e.register_scene("Empty", [](Scene& s) {
    Camera& cam = s.create("Camera").add_component<Camera>();
    cam.clear = Camera::Clear::SolidColor;
  });
  e.load_scene_now(0);
  render::SceneExtractor extractor;
  render::FrameData frame;
  e.frame(1.0f / 60.0f);
  draw(window, *renderer, extractor, &e, frame);
  r.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  for (int i = 1; i < frames; ++i) {
    e.frame(1.0f / 60.0f);
    draw(window, *renderer, extractor, &e, frame);
  }
  r.peak_mb = ks::bench::peak_mb();
  r.ok = true;
  return r;
}

// The game's own start, step for step as the executable runs it (app.cpp, windowed.cpp).
Result game(std::optional<int> level, int frames) {
  log_set_stderr(false);
  Result r;
  const auto t0 = Clock::now();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ks_bench_app_start_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  {
    Engine engine;
    PhysicsWorld physics;
    UiSystem ui;
    set_click_handler([](GameObject& target) { return UiSystem::instance() && UiSystem::instance()->click(target); });
    register_scenes(engine);
    std::filesystem::create_directories(dir);
    auto prefs = PrefsStore::open(dir / "prefs.sqlite");
    engine.set_prefs(prefs.get());
    Options opt;
    opt.no_ads = true;
    opt.level = level;
    RunSetup setup{opt, dir, 0};
    if (!render::Window::video_available()) return r;
    render::Window window;
    if (!window.create(window_options())) return r;
    auto renderer = render::make_gl_renderer();
    render::SceneExtractor extractor;
    render::FrameData frame;
    start_game(engine, setup);
    for (int i = 0; i < frames; ++i) {
      engine.input().begin_frame();
      const glm::ivec2 size = window.drawable_size();
      engine.input().set_screen_size(Vec2(size));
      engine.frame(1.0f / 60.0f);
      draw(window, *renderer, extractor, &engine, frame);
      if (i == 0) r.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    r.peak_mb = ks::bench::peak_mb();
    stop_game(engine);
    audio::set_backend(nullptr);
    prefs->close();
    engine.set_prefs(nullptr);
  }
  std::filesystem::remove_all(dir);
  r.ok = true;
  return r;
}

// The quickest of a few cold starts: the machine's other work only ever adds time.
double quickest_start(const std::function<Result()>& f) {
  double best = 0.0;
  for (int i = 0; i < kStartRuns; ++i) {
    const Result r = in_child(f);
    if (!r.ok) return 0.0;
    best = i == 0 ? r.ms : std::min(best, r.ms);
  }
  return best;
}

}  // namespace

int main() {
  testing::Xvfb x;
  if (!x.start(1280, 720)) {
    std::fprintf(stderr, "no Xvfb: the start-up and windowed memory rows need it\n");
    return 1;
  }
  const double window_ms = quickest_start([] { return window_alone(1); });
  const double start_ms = quickest_start([] { return game(std::nullopt, 1); });
  std::printf("start: window alone %.1f ms, game to its first menu frame %.1f ms (quickest of %d cold starts)\n",
              window_ms, start_ms, kStartRuns);
  ks::bench::table_row("cold start to the first menu frame / window and GL context", start_ms, window_ms, "ms",
                       ks::bench::Bound::Ratio_at_most, 1.5);

  const Result empty = in_child([] { return window_alone(kMemoryFrames); });
  const Result playing = in_child([] { return game(kLevel, kMemoryFrames); });
  std::printf("peak memory: empty window %.1f MB, game playing level %d %.1f MB\n", empty.peak_mb, kLevel,
              playing.peak_mb);
  if (empty.ok && playing.ok)
    ks::bench::table_row("windowed memory: the game's own (peak - empty window's peak)",
                         playing.peak_mb - empty.peak_mb, 0.0, "MB", ks::bench::Bound::Figure_at_most, 30.0);
  return empty.ok && playing.ok && window_ms > 0 && start_ms > 0 ? 0 : 1;
}
