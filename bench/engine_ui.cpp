// Cost of the UI each frame: the draw list the renderer reads, and the pointer pass with a hovering
// mouse (a hit test every frame) over menus of growing size.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.h"
#include "engine/ui.h"

namespace ks {
namespace {

// A menu of n buttons with labels in panels of 10, under one canvas, plus a full-screen backdrop.
void build_menu(Engine& e, int n) {
  e.register_scene("Menu", [n](Scene& s) {
    GameObject& canvas = ui::make_canvas(s, "Canvas");
    ui::make_panel(canvas, "Backdrop");
    GameObject* panel = nullptr;
    for (int i = 0; i < n; ++i) {
      if (i % 10 == 0)
        panel = &ui::make_rect(canvas, "Panel" + std::to_string(i / 10), Vec2(0.5f), Vec2(0), Vec2(1200, 700));
      const float x = float(i % 10) * 120.0f - 540.0f, y = float((i / 10) % 6) * 110.0f - 275.0f;
      ui::make_button(*panel, "Btn" + std::to_string(i), Vec2(0.5f), Vec2(x, y), Vec2(100, 90), "Level");
    }
  });
  e.load_scene_now(0);
}

void BM_CollectUi(benchmark::State& state) {
  Engine e;
  build_menu(e, int(state.range(0)));
  std::vector<UiDrawEntry> list;
  for (auto _ : state) {
    collect_ui(list);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["graphics"] = double(list.size());
}
BENCHMARK(BM_CollectUi)->Arg(50)->Arg(200)->Arg(600)->Unit(benchmark::kMicrosecond);

// The mouse moves across the menu every frame: hover enter/exit and a hit test each frame.
void BM_PointerPassHover(benchmark::State& state) {
  Engine e;
  UiSystem ui;
  build_menu(e, int(state.range(0)));
  float x = 0;
  for (auto _ : state) {
    e.input().begin_frame();
    x = x > 1270 ? 0 : x + 7;
    e.input().set_pointer_position(Vec2(x, 300));
    ui.input_phase();
  }
}
BENCHMARK(BM_PointerPassHover)->Arg(50)->Arg(200)->Arg(600)->Unit(benchmark::kMicrosecond);

// A scripted click (press and release through the hit test) on the last button.
void BM_ScriptedClick(benchmark::State& state) {
  Engine e;
  UiSystem ui;
  build_menu(e, int(state.range(0)));
  GameObject* target = e.find_path("//Btn" + std::to_string(state.range(0) - 1));
  for (auto _ : state) benchmark::DoNotOptimize(ui.click(*target));
}
BENCHMARK(BM_ScriptedClick)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ks

BENCHMARK_MAIN();
