// Cost of resuming waiting timed sequences, and of an empty frame over many objects. The table row:
// the cost of one resume among 100,000 waiting sequences against its cost among 10,000, measured in
// the same run; linear work keeps the ratio near 1 (target 1.25).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

#include "bench/table_row.h"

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
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) e.frame(1.0f / 60.0f);
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  static std::map<int, double> ns_per_resume;
  if (resumes > 0) ns_per_resume[n] = ns / double(resumes);
  if (n == 100000 && ns_per_resume.count(10000))
    bench::table_row("sequence resume among 100,000 / among 10,000", ns_per_resume[100000], ns_per_resume[10000], "ns",
                     bench::Bound::Ratio_at_most, 1.25);
  state.counters["resumes/frame"] = benchmark::Counter(double(resumes) / double(state.iterations()));
  // Seconds of frame time per resume: the whole frame's cost divided by the resumes it did.
  state.counters["per_resume"] =
      benchmark::Counter(double(resumes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Fixed iterations: one run each, so the row compares two whole runs and no warm-up estimates.
BENCHMARK(BM_SequenceResume)->Arg(10000)->Arg(100000)->Iterations(20000)->Unit(benchmark::kMicrosecond);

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
