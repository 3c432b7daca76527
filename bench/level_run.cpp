// A whole classic level run headless for 120 s of game time (7200 frames of 1/60 s): "Game_Play" and
// its day environment built from the shipped level file, the opening skipped, the player in the car
// and a scripted drive by the keys (lane keeping up the road, brake, back down in reverse, and again)
// among the level's traffic, hazards and station volumes. The level's traffic loop carries 0, 3 (as
// shipped), 10 or 30 cars, spread evenly round it. Each run reports
//   frames_per_s      simulated frames per second of wall time, single thread;
//   whole_over_bullet the run's wall time over the time Bullet's own stepSimulation took in the same
//                     run: everything the engine and the game add to the bare physics.
// Table rows: the whole frame against the Bullet step at each traffic count (ratio <= 1.5 among 10
// cars; the other counts shown beside it), what one traffic car adds to each (30 cars against none,
// ratio <= 1.5), the shipped level's frame rate (>= 10000 frames a second), the build of its scenes
// ("Game_Play" with every level, and the day environment; within a 60 Hz frame) and the peak memory
// of the headless process by then (under 32 MB). Build with -DCMAKE_BUILD_TYPE=Release.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/table_row.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/physics_native.h"
#include "engine/prefs_store.h"
#include "engine/render_components.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/front_end/level_choice.h"
#include "scenes/game_play/environments.h"
#include "scenes/game_play/game_play_scene.h"
#include "scenes/game_play/level_data.h"
#include "vehicle/vehicle_controller.h"

namespace {

using namespace ks;
using Clock = std::chrono::steady_clock;

constexpr int kLevel = 5;  // traffic round the block, electric boxes, street lights
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kFrames = 7200;

// The level's traffic loop with n cars spread evenly round it (the shipped level has three).
ClassicLevels with_traffic(ClassicLevels data, int n) {
  LevelData& level = data.levels[size_t(kLevel)];
  std::vector<Piece> cars;
  std::erase_if(level.after_cutscene, [&](const Piece& p) {
    if (p.kind != PieceKind::Traffic) return false;
    cars.push_back(p);
    return true;
  });
  if (cars.empty()) return data;
  float loop = 0.0f;
  const auto& path = cars.front().path;
  for (size_t i = 0; i < path.size(); ++i) loop += glm::length(path[(i + 1) % path.size()] - path[i]);
  for (int i = 0; i < n; ++i) {
    Piece p = cars[size_t(i) % cars.size()];
    p.offset = loop * float(i) / float(n);
    level.after_cutscene.push_back(std::move(p));
  }
  return data;
}

// The keys a driver presses: keep to the right lane's centre, run up the road, stop, reverse back down.
class ScriptedDriver {
 public:
  void press(Input& in, const GameObject& car, float kmh) {
    const Vec3 p = car.position();
    if (m_forward && p.z > 330.0f) m_forward = false;
    if (!m_forward && p.z < 60.0f) m_forward = true;
    const float heading = car.forward().x;
    // Forwards, steering right turns right; backwards the tail follows the wheels the other way.
    float steer = (2.0f - p.x) * 0.5f - heading * 3.0f;
    if (!m_forward) steer = -((2.0f - p.x) * 0.5f + heading * 3.0f);
    in.set_key(Key::Up, m_forward);
    in.set_key(Key::Down, !m_forward || (m_forward && kmh > 95.0f));
    in.set_key(Key::Right, steer > 0.15f);
    in.set_key(Key::Left, steer < -0.15f);
  }

 private:
  bool m_forward = true;
};

void BM_LevelRun(benchmark::State& state) {
  log_set_stderr(false);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ks_bench_level_run";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const int traffic = int(state.range(0));
  const ClassicLevels data = with_traffic(load_classic_levels(classic_levels_file()), traffic);
  // The quickest of the runs for each: the machine's other work only ever adds time.
  double whole_best = 1e30, bullet_best = 1e30, build_ms = 1e30;

  for (auto _ : state) {
    state.PauseTiming();
    auto prefs = PrefsStore::open(dir / "prefs.sqlite");
    auto eng = std::make_unique<Engine>();
    auto physics = std::make_unique<PhysicsWorld>();
    double bullet_s = 0.0;
    auto ui = std::make_unique<UiSystem>();
    eng->set_prefs(prefs.get());
    eng->register_scene("Game_Play", [&data](Scene& s) { build_game_play(s, data); });
    eng->register_scene("Game_Play_DayE", build_day_environment);
    write_level_choice_flags(*prefs, kLevel, Weather::Day);
    Main_Menu::levelNum = kLevel;
    Main_Menu::Vehicle_no = 1;
    const auto b0 = Clock::now();
    eng->load_scene_now(0);
    eng->load_scene_now(1, LoadMode::Additive);
    build_ms = std::min(build_ms, std::chrono::duration<double, std::milli>(Clock::now() - b0).count());
    eng->frame(kFrameTime);
    Game_Manager& gm = *Game_Manager::_Instance;
    gm.Skip();
    gm.EnterVehicleFun();
    gm.SeatBletMnage();
    GameObject& car = *gm.Vehicle_Selected.get();
    auto* vc = gm.selected_controller();
    ScriptedDriver driver;
    physics_native::set_step_clock(*physics, &bullet_s);
    state.ResumeTiming();

    float z_max = car.position().z, distance = 0.0f;
    const auto t0 = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
      Input& in = eng->input();
      in.begin_frame();
      const float kmh = vc->speed_kmh();
      driver.press(in, car, kmh);
      eng->frame(kFrameTime);
      z_max = std::max(z_max, car.position().z);
      distance += kmh / 3.6f * kFrameTime;
    }
    const double whole = std::chrono::duration<double>(Clock::now() - t0).count();
    const double phys = bullet_s;
    physics_native::set_step_clock(*physics, nullptr);
    whole_best = std::min(whole_best, whole);
    bullet_best = std::min(bullet_best, phys);

    state.PauseTiming();
    state.counters["frames_per_s"] = double(kFrames) / whole;
    state.counters["whole_over_bullet"] = phys > 0.0 ? whole / phys : 0.0;
    state.counters["physics_steps"] = double(eng->time().fixed_step_count);
    state.counters["furthest_z"] = double(z_max);
    state.counters["driven_m"] = double(distance);
    state.counters["completed"] = gm.Complete_Panel && gm.Complete_Panel->active_self() ? 1.0 : 0.0;
    state.counters["failed"] = gm.Failed_Panel && gm.Failed_Panel->active_self() ? 1.0 : 0.0;
    eng->set_prefs(nullptr);
    ui.reset();
    physics.reset();
    eng.reset();
    prefs.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
  const double frames = double(kFrames);
  const std::string cars = std::to_string(traffic) + (traffic == 1 ? " traffic car" : " traffic cars");
  // The target is the ratio among 10 traffic cars; the other counts show how it moves with the traffic,
  // and what each car adds (30 cars against none) is held to the same bound, so that the game's cost
  // may not grow faster than the physics as the world fills.
  const double frame_us = whole_best / frames * 1e6, bullet_us = bullet_best / frames * 1e6;
  static double empty_frame_us = 0.0, empty_bullet_us = 0.0;
  if (traffic == 0) {
    empty_frame_us = frame_us;
    empty_bullet_us = bullet_us;
  }
  bench::table_row("level run, " + cars + ": frame / Bullet step", frame_us, bullet_us, "us",
                   traffic == 10 ? bench::Bound::Ratio_at_most : bench::Bound::Shown, 1.5);
  if (traffic == 30 && empty_bullet_us > 0.0)
    bench::table_row("level run, what a traffic car adds (30 cars less none): frame / Bullet step",
                     (frame_us - empty_frame_us) / 30.0, (bullet_us - empty_bullet_us) / 30.0, "us",
                     bench::Bound::Ratio_at_most, 1.5);
  if (traffic == 3) {
    bench::table_row("level run as shipped: frame rate", frames / whole_best, 0.0, "frames/s",
                     bench::Bound::Figure_at_least, 10000.0);
    bench::table_row("level scene build (Game_Play and its day environment)", build_ms, 0.0, "ms",
                     bench::Bound::Figure_at_most, 16.7);
    bench::table_row("headless peak memory (level run as shipped)", bench::peak_mb(), 0.0, "MB",
                     bench::Bound::Figure_at_most, 32.0);
  }
}
BENCHMARK(BM_LevelRun)->Arg(0)->Arg(3)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
