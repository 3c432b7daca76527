// Cost of resuming waiting timed sequences, and of an empty frame over many objects.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/random.h"

namespace ks {
namespace {

struct Looper : Component {
  float period = 1.0f;
  uint64_t* resumes = nullptr;
  void on_created() override { start_sequence(loop(period, resumes)); }
  static Sequence loop(float p, uint64_t* count) {
    for (;;) {
      co_await wait(p);
      ++*count;
    }
  }
};

// N sequences each waiting a random 0.5-2 s, resumed over and over; reports ns per resume.
void BM_SequenceResume(benchmark::State& state) {
  const int n = int(state.range(0));
  Engine e;
  uint64_t resumes = 0;
  e.register_scene("bench", [n, &resumes](Scene& s) {
    Random r(7);
    for (int i = 0; i < n; ++i) {
      auto& l = s.create("o").add_component<Looper>();
      l.period = r.range(0.5f, 2.0f);
      l.resumes = &resumes;
    }
  });
  e.load_scene_now(0);
  for (int i = 0; i < 120; ++i) e.frame(1.0f / 60.0f);  // spread the deadlines over the wheel
  resumes = 0;
  for (auto _ : state) e.frame(1.0f / 60.0f);
  state.counters["resumes/frame"] = benchmark::Counter(double(resumes) / double(state.iterations()));
  // Seconds of frame time per resume: the whole frame's cost divided by the resumes it did.
  state.counters["per_resume"] = benchmark::Counter(double(resumes), benchmark::Counter::kIsRate |
                                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_SequenceResume)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

struct Idle : Component {};

// An empty frame with N objects that carry one idle component each.
void BM_EmptyFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  Engine e;
  e.register_scene("bench", [n](Scene& s) {
    for (int i = 0; i < n; ++i) s.create("o").add_component<Idle>();
  });
  e.load_scene_now(0);
  e.frame(1.0f / 60.0f);
  for (auto _ : state) e.frame(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ks

BENCHMARK_MAIN();
