#include "scenes/parking_jam_scene.h"

#include "engine/engine.h"
#include "engine/render_components.h"
#include "engine/scene.h"
#include "engine/ui.h"

namespace ks {

void build_parking_jam(Scene& s) {
  RenderSettings::reset();
  GameObject& cam = s.create("ParkingJam Camera");
  auto& c = cam.add_component<Camera>();
  c.clear = Camera::Clear::SolidColor;
  c.background = {0.1f, 0.12f, 0.16f, 1};
  GameObject& canvas = ui::make_canvas(s, "Canvas");
  Text& title = ui::make_text(canvas, "Title", {0.5f, 0.5f}, {0, 80}, {1000, 120}, "Parking Jam", 80);
  title.bold = true;
  title.color = {0.98f, 0.78f, 0.22f, 1};
  Text& sub = ui::make_text(canvas, "Subtitle", {0.5f, 0.5f}, {0, -20}, {1000, 60}, "Coming soon to your lot", 32);
  sub.color = {0.85f, 0.88f, 0.95f, 1};
  Button& home =
      ui::make_button(canvas, "Home_Btn", {0.5f, 0.5f}, {0, -140}, {240, 80}, "HOME", {0.18f, 0.46f, 0.86f, 1});
  home.on_click_add([] { engine().load_scene("Main_Menu"); });
}

}  // namespace ks
