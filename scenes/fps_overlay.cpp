#include "scenes/fps_overlay.h"

#include "engine/scene.h"
#include "engine/ui.h"
#include "game/scene_dressing/FPSCounter.h"
#include "game/scene_dressing/TouchDetector.h"

namespace ks {

void build_fps_overlay(Scene& s) {
  constexpr int kAboveEverything = 100;
  GameObject& canvas = ui::make_canvas(s, "FPS_Canvas", kAboveEverything);
  Image& holder = ui::make_image(canvas, "fpsHolder", {0, 1}, {230, -52}, {200, 92}, {0.0f, 0.0f, 0.0f, 0.55f});
  holder.raycast_target = false;
  auto line = [&](const char* name, float y, Vec4 color) -> Text& {
    Text& t = ui::make_text(holder.object(), name, {0, 1}, {100, y}, {190, 28}, "", 22);
    t.align = Text::Align::Left;
    t.color = color;
    t.raycast_target = false;
    // Room for the longest frame-rate text, so writing it never reallocates.
    t.text.reserve(32);
    return t;
  };
  auto& fps = holder.object().add_component<FPSCounter>();
  fps.FPSDisplay = &line("FPSDisplay", -16, {0.4f, 1.0f, 0.45f, 1});
  fps.RAMDisplayGBs = &line("RAMDisplayGBs", -46, {1, 1, 1, 0.9f});
  fps.RAMDisplayMBs = &line("RAMDisplayMBs", -74, {1, 1, 1, 0.9f});
  holder.object().set_active(false);
  s.create("TouchDetector").add_component<TouchDetector>().fpsHolder = holder.object();
}

}  // namespace ks
