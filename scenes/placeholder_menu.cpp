// The stand-in menu: title, four rows of level buttons, the weather and vehicle choices, and the
// loading screen. The object "Main_Menu" carries the LevelPicker, so scripts reach it as
// "//Main_Menu" the way they will reach the real menu.
#include "scenes/placeholder_menu.h"

#include <string>

#include "engine/render_components.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "scenes/fps_overlay.h"
#include "scenes/level_picker.h"

namespace ks {
namespace {

const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kGold{0.98f, 0.78f, 0.22f, 1};

// Anchored at the parent's upper left corner, so a larger x goes right and a more negative y goes
// down. The caption is restyled through the child object called "Text"; a button without such a
// child keeps the look that make_button gave it.
Button& menu_button(GameObject& parent, std::string name, Vec2 pos, Vec2 size, std::string text, Vec4 color,
                    float font_size = 26.0f) {
  Button& b = ui::make_button(parent, std::move(name), {0, 1}, pos, size, std::move(text), color);
  if (GameObject* lo = b.object().find_child("Text")) {
    Text* t = lo->get_component<Text>();
    t->color = kWhite;
    t->bold = true;
    t->font_size = font_size;
  }
  return b;
}

// A thin gold bar under a button that says it is the current choice.
GameObject& choice_mark(Button& b, Vec2 size) {
  // The bar is a child of the button, so it moves and hides with it. It is 10 units narrower than
  // the button: a width of 150 gives a bar of 140.
  Image& m = ui::make_image(b.object(), "Chosen", {0.5f, 0}, {0, -10}, {size.x - 10, 6}, kGold);
  // The bar is only a sign, so it must not take part in the search for what a press hits.
  m.raycast_target = false;
  return m.object();
}

// Both ends of the range count: first 20 and last 24 give five buttons. The y is shared by the
// caption and the whole row.
void level_row(GameObject& canvas, LevelPicker& picker, float y, const char* caption, int first, int last, Vec4 color) {
  Text& c = ui::make_text(canvas, std::string(caption), {0, 1}, {60, y}, {260, 64}, caption, 26);
  c.align = Text::Align::Left;
  c.color = {0.85f, 0.88f, 0.95f, 1};
  c.bold = true;
  for (int level = first; level <= last; ++level) {
    // Steps of 92 for buttons 80 wide leave gaps of 12. In the row that starts at 29, level 31
    // lands at 330 + 2 * 92 = 514.
    const float x = 330.0f + float(level - first) * 92.0f;
    // The object's name holds the level number itself while the caption counts from one:
    // "Level_29" reads 30. Scripts that click by path depend on the name.
    Button& b = menu_button(canvas, "Level_" + std::to_string(level), {x, y}, {80, 64}, std::to_string(level + 1), color);
    // A button passes only texts to operations; the level number rides in the listener instead.
    LevelPicker* p = &picker;
    // Both captures are copies, because the loop variables are gone by the time of a press. The
    // picker has to outlive the button, and both sit under the same "Main_Menu" object.
    b.on_click_add([p, level] { p->LevelSelect(level); });
  }
}

}  // namespace

void build_placeholder_menu(Scene& s) {
  RenderSettings::reset();
  GameObject& cam = s.create("Menu Camera");
  auto& c = cam.add_component<Camera>();
  c.clear = Camera::Clear::SolidColor;
  c.background = {0.07f, 0.09f, 0.14f, 1};

  GameObject& menu = s.create("Main_Menu");
  auto& picker = menu.add_component<LevelPicker>();
  GameObject& canvas = ui::make_canvas(menu, "Canvas");
  ui::make_panel(canvas, "Backdrop", {0.07f, 0.09f, 0.14f, 1});
  ui::make_image(canvas, "Header", {0.5f, 1}, {0, 0}, {1280, 120}, {0.11f, 0.14f, 0.22f, 1});
  Text& title = ui::make_text(canvas, "Title", {0, 1}, {60, -20}, {500, 80}, "Kerbside", 64);
  title.align = Text::Align::Left;
  title.bold = true;
  title.color = kGold;
  Text& hint = ui::make_text(canvas, "Hint", {1, 1}, {-60, -34}, {600, 50}, "Choose a level", 30);
  hint.align = Text::Align::Right;
  hint.color = {0.85f, 0.88f, 0.95f, 1};

  level_row(canvas, picker, -170, "Driving", 0, 9, {0.18f, 0.46f, 0.86f, 1});
  level_row(canvas, picker, -270, "Parking", 10, 19, {0.18f, 0.60f, 0.32f, 1});
  level_row(canvas, picker, -370, "Classic parking", 20, 24, {0.80f, 0.45f, 0.12f, 1});
  level_row(canvas, picker, -470, "City driving", 29, 34, {0.62f, 0.28f, 0.70f, 1});

  Text& wc = ui::make_text(canvas, "Weather Caption", {0, 1}, {60, -590}, {260, 64}, "Weather", 26);
  wc.align = Text::Align::Left;
  wc.bold = true;
  wc.color = {0.85f, 0.88f, 0.95f, 1};
  Button& day = menu_button(canvas, "Day", {330, -590}, {150, 64}, "DAY", {0.85f, 0.62f, 0.15f, 1});
  day.on_click_call(picker, "ChooseWeather", std::string("day"));
  picker.day_mark = choice_mark(day, {150, 64}).handle();
  Button& night = menu_button(canvas, "Night", {500, -590}, {150, 64}, "NIGHT", {0.16f, 0.2f, 0.42f, 1});
  night.on_click_call(picker, "ChooseWeather", std::string("night"));
  picker.night_mark = choice_mark(night, {150, 64}).handle();

  Text& vc = ui::make_text(canvas, "Vehicle Caption", {0, 1}, {700, -590}, {140, 64}, "Car", 26);
  vc.align = Text::Align::Left;
  vc.bold = true;
  vc.color = {0.85f, 0.88f, 0.95f, 1};
  for (int v = 0; v < 5; ++v) {
    Button& b = menu_button(canvas, "Vehicle_" + std::to_string(v), {790.0f + float(v) * 92.0f, -590}, {80, 64},
                            std::to_string(v + 1), {0.3f, 0.33f, 0.4f, 1});
    LevelPicker* p = &picker;
    b.on_click_add([p, v] { p->ChooseVehicle(v); });
    picker.vehicle_marks.push_back(choice_mark(b, {80, 64}).handle());
  }

  // The loading screen covers the picker (and takes its presses) while the level loads.
  GameObject& loading = ui::make_panel(canvas, "Loading_Panel", {0.04f, 0.05f, 0.08f, 0.96f});
  Text& lt = ui::make_text(loading, "Text", {0.5f, 0.5f}, {0, 60}, {800, 80}, "Loading...", 48);
  lt.bold = true;
  lt.color = kWhite;
  ui::make_image(loading, "Bar", {0.5f, 0.5f}, {0, -30}, {640, 28}, {0.2f, 0.22f, 0.28f, 1}).raycast_target = false;
  Image& fill = ui::make_image(loading, "loadingLogo", {0.5f, 0.5f}, {0, -30}, {632, 20}, kGold);
  fill.fill_method = Image::FillMethod::Horizontal;
  fill.fill_amount = 0.0f;
  fill.raycast_target = false;
  loading.set_active(false);
  picker.loading_panel = loading.handle();
  picker.loading_fill = &fill;
  build_fps_overlay(s);
}

}  // namespace ks
