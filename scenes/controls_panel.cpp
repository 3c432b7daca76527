#include "scenes/controls_panel.h"

#include <string>

#include "engine/key_shortcut.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/desktop/ControlsScreen.h"

namespace ks {

namespace {
const Vec4 kWindow{0.09f, 0.11f, 0.17f, 0.98f};
const Vec4 kKey{0.22f, 0.26f, 0.36f, 1};
const Vec4 kCaption{0.85f, 0.88f, 0.95f, 1};

Button& panel_button(GameObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size, std::string text,
                     Vec4 color, float font_size) {
  Button& b = ui::make_button(parent, std::move(name), anchor, pos, size, std::move(text), color);
  if (GameObject* lo = b.object().find_child("Text")) {
    Text* t = lo->get_component<Text>();
    t->font_size = font_size;
    t->bold = true;
    t->color = {1, 1, 1, 1};
  }
  return b;
}
}  // namespace

GameObject& build_controls_panel(GameObject& canvas) {
  GameObject& root = ui::make_panel(canvas, "Controls_Panel", {0, 0, 0, 0.6f});
  Image& window = ui::make_image(root, "Window", {0.5f, 0.5f}, {0, 0}, {1160, 680}, kWindow);
  GameObject& w = window.object();
  Text& title = ui::make_text(w, "Title", {0.5f, 1}, {0, -14}, {600, 56}, "Controls", 40);
  title.bold = true;
  Text& prompt = ui::make_text(w, "Prompt", {0.5f, 1}, {0, -64}, {900, 36}, "", 22);
  prompt.color = kCaption;

  auto& screen = root.add_component<ControlsScreen>();
  screen.prompt = prompt.object().handle();
  constexpr int kRows = (int(Action::Count) + 1) / 2;
  for (int i = 0; i < int(Action::Count); ++i) {
    const Action a = Action(i);
    const float x = (i < kRows) ? -560.0f : 20.0f;
    // Fourteen rows between the prompt and the buttons at the bottom.
    const float y = -104.0f - float(i % kRows) * 34.0f;
    Text& cap = ui::make_text(w, std::string("Caption_") + KeyBindings::name(a), {0.5f, 1}, {x + 150, y}, {300, 32},
                              KeyBindings::label(a), 20);
    cap.align = Text::Align::Left;
    cap.color = kCaption;
    Button& key =
        panel_button(w, std::string("Key_") + KeyBindings::name(a), {0.5f, 1}, {x + 410, y}, {200, 32}, "?", kKey, 20);
    // The action rides in the listener: a button passes only texts to operations.
    ControlsScreen* s = &screen;
    key.on_click_add([s, i] { s->Rebind(i); });
    screen.key_buttons.push_back(key.object().handle());
  }

  Button& reset = panel_button(w, "Reset", {0.5f, 0}, {-360, 24}, {220, 60}, "RESET", {0.8f, 0.45f, 0.12f, 1}, 26);
  reset.on_click_call(screen, "ResetBindings");
  Button& touch = panel_button(w, "Touch_Controls", {0.5f, 0}, {0, 24}, {440, 60}, "?", {0.18f, 0.46f, 0.86f, 1}, 20);
  touch.on_click_call(screen, "ToggleTouchControls");
  screen.touch_label = touch.object().handle();
  Button& back = panel_button(w, "Back", {0.5f, 0}, {360, 24}, {220, 60}, "BACK", {0.3f, 0.33f, 0.4f, 1}, 26);
  GameObject* r = &root;
  back.on_click_add([r] { r->set_active(false); });
  add_key_shortcut(back.object(), Action::Count, true);

  root.set_active(false);
  return root;
}

}  // namespace ks
