// Whole frames in a 1280x720 window on a private Xvfb (Mesa llvmpipe, no vsync): the engine's frame,
// scene extraction, drawing and the swap, 600 frames each, reporting the median and 99th percentile
// frame time and the draw calls of
//   Empty  the floor: a camera clearing to a colour, the same full UI canvas, the swap;
//   Level  ~300 objects (road, buildings, trees, lamp posts, cars), 20 lights, particles, a sky, the
//          full canvas;
//   LevelAtNight  the same lit only by its lamps and headlights.
// Each runs at the renderer's default scale of the 3D scene (0.6 on a software rasteriser) and, as
// the ...Full ones, at scale 1. The budget: Level's median within 2x Empty's and within 16.7 ms on
// two cores (taskset -c 0,1). Table rows: Level / Empty, median and p99, at both scales (at most 2).
// Set KS_BENCH_SHOT=<dir> to keep a screenshot of each.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/table_row.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render_components.h"
#include "engine/ui.h"
#include "render/frame.h"
#include "render/scene_extract.h"
#include "render/window.h"
#include "tests/render/xvfb.h"

namespace {

using namespace ks;

// KS_BENCH_FRAMES shortens a run, for profiling under valgrind.
const int kFrames = [] {
  // Unset, non-numeric, zero and negative values all end up as 600, since atoi gives 0 for text it
  // can't read.
  const char* env = std::getenv("KS_BENCH_FRAMES");
  const int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 600;
}();

// The X server, window and renderer that the three benchmarks share. Each needs the one before it,
// so they are declared in that order and destroyed in reverse, and the renderer is made only once
// the window exists. Any failure leaves ok false, which run_frames checks before it touches the
// rest.
struct Display {
  testing::Xvfb x;
  render::Window window;
  std::unique_ptr<render::Renderer> renderer;
  bool ok = false;
  Display() {
    if (!x.start(1280, 720)) return;
    render::WindowOptions o;
    o.vsync = false;
    ok = window.create(o);
    if (ok) renderer = render::make_gl_renderer();
  }
};

// User plus system time of every thread in this process, in milliseconds: 1 s and 500000 us give
// 1500. RUSAGE_SELF leaves out other processes, such as the X server.
double process_cpu_ms() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

Display& display() {
  // Built on the first call and kept until exit, so a failed start is not retried by the later
  // benchmarks.
  static Display d;
  return d;
}

// Squares of 8 pixels in RGBA bytes: pixel (0, 0) takes b and (8, 0) takes a. Channels must lie in
// 0 to 1, as they are scaled by 255 and cut to a byte without clamping; 0.5 becomes 127.
std::shared_ptr<Texture> checker(int n, Vec4 a, Vec4 b) {
  std::vector<uint8_t> px(static_cast<size_t>(n) * n * 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      Vec4 c = ((x / 8 + y / 8) % 2) ? a : b;
      for (int k = 0; k < 4; ++k) px[(static_cast<size_t>(y) * n + x) * 4 + k] = static_cast<uint8_t>(c[k] * 255);
    }
  return Texture::from_pixels(n, n, std::move(px));
}

void build_ui(Scene& s) {
  GameObject& canvas = ui::make_canvas(s, "Canvas");
  ui::make_text(canvas, "Title", {0.5f, 1}, {0, -40}, {600, 60}, "Kerbside", 44).bold = true;
  auto icon = checker(32, {1, 1, 1, 1}, {0.8f, 0.8f, 0.9f, 1});
  // A driving screen's worth: a health bar, a speed dial, pedals and arrows, a rule banner, counters.
  Image& bar = ui::make_image(canvas, "Health", {0, 1}, {170, -40}, {300, 24}, {0.2f, 0.9f, 0.3f, 1});
  bar.fill_method = Image::FillMethod::Horizontal;
  bar.fill_amount = 0.7f;
  Image& dial = ui::make_image(canvas, "Dial", {1, 0}, {-120, 120}, {180, 180}, {1, 0.6f, 0.1f, 0.9f});
  dial.fill_method = Image::FillMethod::Radial;
  dial.fill_amount = 0.6f;
  const char* buttons[] = {"Racebtn", "BrakeBtn", "Leftbtn", "Rightbtn", "NosBtn", "Pause", "Camera", "Indicator"};
  for (int i = 0; i < 8; ++i) {
    Button& b = ui::make_button(canvas, buttons[i], {i < 4 ? 0.0f : 1.0f, 0},
                                {(i < 4 ? 90.0f : -90.0f) + (i % 4) * 20, 80.0f + (i % 4) * 110}, {120, 90}, buttons[i],
                                {1, 1, 1, 0.85f});
    (void)b;
  }
  for (int i = 0; i < 12; ++i) {
    Image& im = ui::make_image(canvas, "Icon" + std::to_string(i), {0, 1}, {40.0f + i * 60, -100}, {48, 48});
    RawImage& raw = im.object().add_component<RawImage>();
    raw.texture_id = icon->id();
    raw.color = {1, 1, 1, 0.9f};
  }
  GameObject& banner = ui::make_panel(canvas, "Rule_Followd_img", {0.1f, 0.6f, 0.2f, 0.7f});
  banner.get_component<RectTransform>()->place({0.5f, 0.75f}, {0, 0}, {700, 90});
  ui::make_text(banner, "Message", {0.5f, 0.5f}, {0, 0}, {680, 80},
                "Well done: you stopped at the line and waited for the green light", 26)
      .wrap = true;
  for (int i = 0; i < 6; ++i)
    ui::make_text(canvas, "Counter" + std::to_string(i), {1, 1}, {-120, -40.0f - i * 36}, {220, 32},
                  "Coins " + std::to_string(100 * i), 24);
  static std::shared_ptr<Texture> keep;
  keep = icon;
}

void build_level(Scene& s) {
  auto ground = std::make_shared<Material>(Vec4(0.35f, 0.5f, 0.3f, 1));
  auto road = std::make_shared<Material>(Vec4(1));
  road->texture = checker(64, {0.3f, 0.3f, 0.32f, 1}, {0.36f, 0.36f, 0.38f, 1});
  road->texture_scale = {1, 40};
  auto wall = std::make_shared<Material>(Vec4(0.8f, 0.75f, 0.65f, 1));
  auto roof = std::make_shared<Material>(Vec4(0.6f, 0.25f, 0.2f, 1));
  auto trunk = std::make_shared<Material>(Vec4(0.45f, 0.3f, 0.2f, 1));
  auto leaves = std::make_shared<Material>(Vec4(0.2f, 0.55f, 0.25f, 1));
  auto pole = std::make_shared<Material>(Vec4(0.3f, 0.3f, 0.3f, 1));
  auto bulb = std::make_shared<Material>(Vec4(1, 1, 0.9f, 1));
  bulb->enable_keyword("_EMISSION");
  bulb->set_color("_EmissionColor", Vec4(1, 0.9f, 0.6f, 1));
  auto paint = std::make_shared<Material>(Vec4(0.1f, 0.3f, 0.9f, 1));
  auto glass = std::make_shared<Material>(Vec4(0.6f, 0.8f, 1.0f, 0.5f));

  auto place = [&](const std::string& name, MeshShape shape, std::shared_ptr<Material> m, Vec3 at,
                   Vec3 scale) -> GameObject& {
    GameObject& o = s.create(name);
    o.set_position(at);
    o.set_local_scale(scale);
    o.add_component<MeshRenderer>(shape, std::move(m));
    return o;
  };
  place("Ground", MeshShape::Plane, ground, {0, 0, 150}, {400, 1, 400});
  place("Road", MeshShape::Box, road, {0, 0.01f, 150}, {8, 0.02f, 400});
  for (int i = 0; i < 100; ++i) {  // buildings both sides
    float side = i % 2 ? 1.0f : -1.0f;
    float h = 6.0f + static_cast<float>((i * 37) % 11);
    place("House" + std::to_string(i), MeshShape::Box, wall, {side * 16, h / 2, 5.0f + i * 6.0f}, {8, h, 5});
    if (i % 4 == 0)
      place("Roof" + std::to_string(i), MeshShape::Ramp, roof, {side * 16, h + 1, 5.0f + i * 6.0f}, {8, 2, 5});
  }
  for (int i = 0; i < 50; ++i) {  // trees: trunk and crown
    float side = i % 2 ? 1.0f : -1.0f;
    place("Trunk" + std::to_string(i), MeshShape::Cylinder, trunk, {side * 8, 1, 8.0f + i * 12.0f}, {0.4f, 2, 0.4f});
    place("Crown" + std::to_string(i), MeshShape::Sphere, leaves, {side * 8, 3, 8.0f + i * 12.0f}, {2.5f, 2.5f, 2.5f});
  }
  for (int i = 0; i < 18; ++i) {  // lamp posts with point lights
    float side = i % 2 ? 1.0f : -1.0f;
    GameObject& post = place("Post" + std::to_string(i), MeshShape::Cylinder, pole, {side * 5, 2.5f, 10.0f + i * 15.0f},
                             {0.2f, 5, 0.2f});
    GameObject& lamp = s.create("Lamp" + std::to_string(i), &post);
    lamp.set_position({side * 5, 5.2f, 10.0f + i * 15.0f});
    lamp.set_local_scale({2.5f, 0.1f, 2.5f});  // undoes the pole's thinness
    lamp.add_component<MeshRenderer>(MeshShape::Sphere, bulb);
    auto& l = lamp.add_component<Light>(LightType::Point);
    l.range = 12;
    l.intensity = 1.2f;
    l.color = {1, 0.85f, 0.6f, 1};
  }
  for (int i = 0; i < 6; ++i) {  // cars: body, cabin, four wheels
    GameObject& car = s.create("Car" + std::to_string(i));
    car.set_position({i % 2 ? 2.0f : -2.0f, 0.6f, 12.0f + i * 25.0f});
    auto& mr = car.add_component<MeshRenderer>(MeshShape::Box, paint);
    mr.parts[0].local = glm::scale(Mat4(1), Vec3(1.8f, 0.7f, 4.2f));
    mr.set_material(glass, 1);
    mr.add_part(MeshShape::Box, {0, 0.6f, -0.3f}, {1.6f, 0.6f, 2.0f}, Quat(1, 0, 0, 0), 1);
    for (int w = 0; w < 4; ++w)
      mr.add_part(MeshShape::Cylinder, {w % 2 ? 0.9f : -0.9f, -0.35f, w < 2 ? 1.3f : -1.3f}, {0.6f, 0.25f, 0.6f},
                  euler_deg(0, 0, 90));
  }
  GameObject& player = s.create("PlayerCar");
  player.set_position({-2, 0.6f, 4});
  player.add_component<MeshRenderer>(MeshShape::Box, paint).parts[0].local =
      glm::scale(Mat4(1), Vec3(1.8f, 0.7f, 4.2f));
  for (float x : {-0.7f, 0.7f}) {  // headlights
    GameObject& h = s.create("Headlight", &player);
    h.set_position({-2 + x, 0.7f, 6.2f});
    h.set_rotation(euler_deg(8, 0, 0));
    auto& l = h.add_component<Light>(LightType::Spot);
    l.range = 30;
    l.spot_angle = 50;
    l.intensity = 1.5f;
  }
  GameObject& fx = s.create("Exhaust");
  fx.set_position({-2, 0.4f, 1.8f});
  fx.set_rotation(euler_deg(-100, 0, 0));
  auto& ps = fx.add_component<ParticleSystem>();
  ps.rate = 60;
  ps.lifetime = 1.5f;
  ps.color = {0.7f, 0.7f, 0.7f, 0.5f};
  ps.size = 0.4f;
  ps.end_size = 1.2f;
}

// The order matters: run_frames uses the value as an index into its list of screenshot names.
enum class Kind { Empty, Level, Night };

// scale 0: the renderer's own choice.
void run_frames(benchmark::State& state, Kind kind, float scale) {
  const bool level = kind != Kind::Empty;
  Display& d = display();
  if (!d.ok) {
    state.SkipWithError("no X server or GL window (is Xvfb installed?)");
    return;
  }
  static const float default_scale = d.renderer->render_scale();
  d.renderer->set_render_scale(scale > 0.0f ? scale : default_scale);
  log_set_stderr(false);
  RenderSettings::reset();
  Engine e;
  UiSystem ui_system;
  e.input().set_screen_size({1280, 720});
  e.register_scene("Bench", [level](Scene& s) {
    GameObject& cam = s.create("Camera");
    cam.set_position({-2, 3.2f, -4});
    cam.set_rotation(euler_deg(10, 0, 0));
    Camera& camera = cam.add_component<Camera>();
    camera.far_clip = 400;
    if (!level) camera.clear = Camera::Clear::SolidColor;
    GameObject& sun = s.create("Sun");
    sun.set_rotation(euler_deg(50, -30, 0));
    sun.add_component<Light>(LightType::Directional).intensity = level ? 0.4f : 1.0f;
    if (level) build_level(s);
    build_ui(s);
  });
  e.load_scene_now(0);
  if (kind == Kind::Night) {  // the lamps and headlights carry the scene
    RenderSettings::current().ambient_light = {0.08f, 0.08f, 0.12f, 1};
    for (Light* l : Light::live())
      if (l->type == LightType::Directional) l->intensity = 0;
  }
  if (level) {
    RenderSettings::current().fog = true;
    RenderSettings::current().fog_start = 30;
    RenderSettings::current().fog_end = 300;
    RenderSettings::current().fog_color = {0.6f, 0.65f, 0.75f, 1};
  }
  render::SceneExtractor extractor;
  render::FrameData frame;
  std::vector<double> ms, cpu_ms;
  ms.reserve(kFrames);
  cpu_ms.reserve(kFrames);
  int calls = 0, triangles = 0;
  double cpu_start = process_cpu_ms();
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      auto t0 = std::chrono::steady_clock::now();
      e.frame(1.0f / 60);
      glm::ivec2 size = d.window.drawable_size();
      extractor.extract(*d.renderer, &e, size.x, size.y, frame);
      d.renderer->draw(frame, size.x, size.y);
      auto t1 = std::chrono::steady_clock::now();
      d.window.swap();  // llvmpipe rasterises here
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      cpu_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      calls = d.renderer->draw_calls();
      triangles = d.renderer->triangles();
    }
  }
  // All threads (the game's and the rasteriser's): what the frame costs a machine, busy or not.
  state.counters["cpu_ms_all_threads"] = (process_cpu_ms() - cpu_start) / kFrames;
  if (const char* dir = std::getenv("KS_BENCH_SHOT")) {
    glm::ivec2 size = d.window.drawable_size();
    extractor.extract(*d.renderer, &e, size.x, size.y, frame);
    d.renderer->draw(frame, size.x, size.y);
    const char* names[] = {"/render_frame_empty.png", "/render_frame_level.png", "/render_frame_night.png"};
    d.window.screenshot_png(std::string(dir) + names[static_cast<int>(kind)]);
    d.window.swap();
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu_ms.begin(), cpu_ms.end());
  // What the game thread spends before the swap: engine frame, extraction, planning, GL calls.
  state.counters["submit_ms"] = cpu_ms[cpu_ms.size() / 2];
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["draw_calls"] = calls;
  state.counters["triangles"] = triangles;
  state.counters["objects"] = static_cast<double>(frame.items.size());
  state.counters["lights"] = static_cast<double>(frame.lights.size());
  state.counters["ui_draws"] = static_cast<double>(frame.ui.size());
  // Empty runs before Level at each scale: it leaves its figures for Level's rows.
  static double empty_median = 0, empty_p99 = 0;
  const double median = ms[ms.size() / 2], p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  if (kind == Kind::Empty) {
    empty_median = median;
    empty_p99 = p99;
  } else if (empty_median > 0) {
    state.counters["x_empty"] = median / empty_median;
    if (kind == Kind::Level) {
      char at[32];
      std::snprintf(at, sizeof at, "scale %.2g", d.renderer->render_scale());
      ks::bench::table_row(std::string("windowed frame 1280x720, level / empty, median, ") + at, median, empty_median,
                           "ms", ks::bench::Bound::Ratio_at_most, 2.0);
      ks::bench::table_row(std::string("windowed frame 1280x720, level / empty, p99, ") + at, p99, empty_p99, "ms",
                           ks::bench::Bound::Ratio_at_most, 2.0);
    }
  }
  RenderSettings::reset();
}

void BM_EmptyScene(benchmark::State& state) { run_frames(state, Kind::Empty, 0.0f); }
void BM_Level(benchmark::State& state) { run_frames(state, Kind::Level, 0.0f); }
void BM_LevelAtNight(benchmark::State& state) { run_frames(state, Kind::Night, 0.0f); }
void BM_EmptySceneFull(benchmark::State& state) { run_frames(state, Kind::Empty, 1.0f); }
void BM_LevelFull(benchmark::State& state) { run_frames(state, Kind::Level, 1.0f); }

BENCHMARK(BM_EmptyScene)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelAtNight)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptySceneFull)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFull)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
