// Per-frame cost of the animation components: state machines posing objects and children, path
// followers on a spline, and cutscene timelines with many keys.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/random.h"

namespace ks {
namespace {

constexpr float kDt = 1.0f / 60.0f;

AnimClip looping_clip(Random& r) {
  AnimClip c;
  c.name = "walk";
  c.loop = true;
  for (int k = 0; k <= 8; ++k)
    c.keys.push_back({float(k) * 0.25f, Vec3(r.range(-1.0f, 1.0f), 0, r.range(-1.0f, 1.0f)),
                      euler_deg(0, r.range(0.0f, 360.0f), 0), Vec3(1)});
  c.child_tracks.push_back({"Arm", c.keys});
  return c;
}

// N animated objects (each with one animated child), all looping; ns per animator per frame.
void BM_AnimatorFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  Engine e;
  e.register_scene("bench", [n](Scene& s) {
    Random r(3);
    for (int i = 0; i < n; ++i) {
      GameObject& o = s.create("Animal");
      s.create("Arm", &o);
      auto& a = o.add_component<Animator>();
      a.add_state("walk", looping_clip(r));
      a.add_state("idle", {});
      a.add_bool_transition("stop", true, "idle");
    }
  });
  e.load_scene_now(0);
  e.frame(kDt);
  for (auto _ : state) e.frame(kDt);
  state.counters["per_animator"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnimatorFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// N path followers on a 32-point closed spline; ns per follower per frame.
void BM_PathFollowerFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  Engine e;
  e.register_scene("bench", [n](Scene& s) {
    Random r(5);
    for (int i = 0; i < n; ++i) {
      auto& p = s.create("Cart").add_component<PathFollower>();
      for (int k = 0; k < 32; ++k) {
        const float a = float(k) * 6.2831853f / 32.0f;
        p.points.push_back(Vec3(50 * std::cos(a), r.range(0.0f, 2.0f), 50 * std::sin(a)));
      }
      p.speed = r.range(2.0f, 12.0f);
    }
  });
  e.load_scene_now(0);
  e.frame(kDt);
  for (auto _ : state) e.frame(kDt);
  state.counters["per_follower"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PathFollowerFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One cutscene moving K objects through 200 keys each, restarted whenever it ends.
void BM_CutsceneFrame(benchmark::State& state) {
  const int k = int(state.range(0));
  Engine e;
  CutscenePlayer* cut = nullptr;
  e.register_scene("bench", [k, &cut](Scene& s) {
    GameObject& root = s.create("Cutscene");
    cut = &root.add_component<CutscenePlayer>();
    cut->duration = 20.0f;
    for (int i = 0; i < k; ++i) {
      GameObject& o = s.create("Actor");
      std::vector<AnimKey> keys;
      for (int j = 0; j < 200; ++j)
        keys.push_back({float(j) * 0.1f, Vec3(float(j), 0, float(i)), Quat(1, 0, 0, 0), Vec3(1)});
      cut->add_placement_track(o, std::move(keys));
    }
  });
  e.load_scene_now(0);
  for (auto _ : state) {
    if (!cut->is_playing()) cut->play();
    e.frame(kDt);
  }
}
BENCHMARK(BM_CutsceneFrame)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ks

BENCHMARK_MAIN();
