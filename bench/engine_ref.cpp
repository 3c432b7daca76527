// Cost of reading a component reference: the generational check, whatever the number of components
// on the target's object (reading must not walk them).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine.h"
#include "engine/ref.h"

namespace ks {
namespace {

class Part : public Component {};

// One reference to the last of N components on an object; ns per read.
void BM_RefRead(benchmark::State& state) {
  const int n = int(state.range(0));
  Engine e;
  e.register_scene("bench", [](Scene&) {});
  Scene& s = *e.load_scene_now(0);
  GameObject& o = s.create("Target");
  Part* last = nullptr;
  for (int i = 0; i < n; ++i) last = &o.add_component<Part>();
  const Ref<Part> ref = last;
  for (auto _ : state) benchmark::DoNotOptimize(ref.get());
}
BENCHMARK(BM_RefRead)->Arg(1)->Arg(16)->Arg(256);

}  // namespace
}  // namespace ks

BENCHMARK_MAIN();
