// The UI system keeps what it worked out (its draw list, the widgets keys can reach, each shortcut's
// hint) from frame to frame. Every kind of change made between two frames must be seen on the very
// next one: by the focus, by a shortcut's key pressed on that frame, and by its hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/key_bindings.h"
#include "engine/key_shortcut.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/ui.h"

namespace ks {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Three buttons in a column, each with a key (A: H, B: L, C: F); a hidden button D between B and C;
// a second canvas under the first with a panel over the whole screen; and a full-screen panel that
// is the main canvas's first child, so drawn under the buttons.
struct Screen {
  Engine e;
  PhysicsWorld physics;
  UiSystem ui;
  GameObject* canvas = nullptr;
  GameObject* overlay = nullptr;
  GameObject* backdrop = nullptr;
  Button* a = nullptr;
  Button* b = nullptr;
  Button* c = nullptr;
  Button* d = nullptr;
  KeyShortcut* b_key = nullptr;
  int b_clicks = 0;

  Screen() {
    e.register_scene("Menu", [](Scene&) {});
    Scene& s = *e.load_scene_now(0);
    canvas = &ui::make_canvas(s, "Canvas", 0);
    backdrop = &ui::make_panel(*canvas, "Backdrop");
    a = &button("A", 200, Action::Horn);
    b = &button("B", 0, Action::Lights);
    c = &button("C", -200, Action::EnterExit);
    d = &button("D", -100, Action::Hazard);
    d->object().set_active(false);
    b->on_click_add([this] { ++b_clicks; });
    b_key = b->object().get_component<KeyShortcut>();
    overlay = &ui::make_canvas(s, "Overlay", -1);
    ui::make_panel(*overlay, "Cover");
  }
  Button& button(const char* name, float y, Action key) {
    Button& btn = ui::make_button(*canvas, name, Vec2(0.5f), Vec2(0, y), Vec2(160, 60), name);
    add_key_shortcut(btn.object(), key);
    return btn;
  }
  // A frame with `key` going down in it (the one held before let go).
  void frame(Key key = Key::Unknown) {
    e.input().begin_frame();
    if (m_held != Key::Unknown) e.input().set_key(m_held, false);
    if (key != Key::Unknown) e.input().set_key(key, true);
    m_held = key;
    e.frame(kFrame);
  }
  std::vector<std::string> navigable() {
    std::vector<Selectable*> list;
    ui.navigable(list);
    std::vector<std::string> names;
    for (Selectable* s : list) names.push_back(s->object().name());
    return names;
  }
  bool b_hint_shown() const { return b_key->hint.get()->active_self(); }

 private:
  Key m_held = Key::Unknown;
};

struct Change {
  const char* what;
  std::function<void(Screen&)> before;  // set up before the screen settles (may be empty)
  std::function<void(Screen&)> apply;   // between two frames
  std::vector<std::string> navigable;   // the widgets keys reach on the next frame
  bool b_reachable;                     // B's key presses it on that frame, and its hint shows
};

TEST(UiChanges, EachKindOfChangeBetweenFramesIsSeenOnTheNextFrame) {
  log_set_stderr(false);
  KeyBindings::reset();
  const std::vector<std::string> all{"A", "B", "C"};
  const std::vector<Change> cases{
      {"nothing", {}, [](Screen&) {}, all, true},
      {"B hidden", {}, [](Screen& s) { s.b->object().set_active(false); }, {"A", "C"}, false},
      {"D shown", {}, [](Screen& s) { s.d->object().set_active(true); }, {"A", "B", "D", "C"}, true},
      {"B's button disabled", {}, [](Screen& s) { s.b->set_enabled(false); }, {"A", "C"}, false},
      {"B's button enabled", [](Screen& s) { s.b->set_enabled(false); }, [](Screen& s) { s.b->set_enabled(true); }, all,
       true},
      {"B not interactable", {}, [](Screen& s) { s.b->interactable = false; }, {"A", "C"}, false},
      {"B interactable again", [](Screen& s) { s.b->interactable = false; },
       [](Screen& s) { s.b->interactable = true; }, all, true},
      {"B's picture disabled",
       {},
       [](Screen& s) { s.b->object().get_component<Image>()->set_enabled(false); },
       {"A", "C"},
       false},
      {"B's picture no raycast target",
       {},
       [](Screen& s) { s.b->object().get_component<Image>()->raycast_target = false; },
       {"A", "C"},
       false},
      {"the canvas's group not interactable",
       {},
       [](Screen& s) { s.canvas->get_component<CanvasGroup>()->interactable = false; },
       {},
       false},
      {"the canvas's group lets presses through",
       {},
       [](Screen& s) { s.canvas->get_component<CanvasGroup>()->blocks_raycasts = false; },
       {},
       false},
      {"the overlay sorted on top",
       {},
       [](Screen& s) { s.overlay->get_component<Canvas>()->sort_order = 1; },
       {},
       false},
      {"the backdrop re-parented last, over the buttons",
       {},
       [](Screen& s) {
         s.backdrop->set_parent(nullptr);
         s.backdrop->set_parent(s.canvas, false);
       },
       {},
       false},
      {"A's rect moved under C",
       {},
       [](Screen& s) { s.a->object().get_component<RectTransform>()->anchored_position = Vec2(0, -300); },
       {"B", "C", "A"},
       true},
      {"A's rect given D's placement (a copy)",
       {},
       [](Screen& s) {
         auto* rt = s.a->object().get_component<RectTransform>();
         rt->anchored_position = s.d->object().get_component<RectTransform>()->anchored_position;
       },
       {"B", "A", "C"},
       true},
      {"A's object moved under C",
       {},
       [](Screen& s) {
         s.a->object().set_local_position({0, -500, 0});
       },
       {"B", "C", "A"},
       true},
      {"E added under C", {}, [](Screen& s) { s.button("E", -300, Action::Horn); }, {"A", "B", "C", "E"}, true},
      {"a panel added over the buttons", {}, [](Screen& s) { ui::make_panel(*s.canvas, "Cover"); }, {}, false},
      {"C destroyed",
       {},
       [](Screen& s) {
         s.e.destroy(s.c->object());
         s.frame();  // gone at the end of this one
       },
       {"A", "B"},
       true},
  };
  for (const Change& change : cases) {
    SCOPED_TRACE(change.what);
    auto screen = std::make_unique<Screen>();
    Screen& s = *screen;
    if (change.before) change.before(s);
    // Keys in use, the focus on B, and a few frames for the UI system to settle on all of it.
    s.frame(Key::Down);
    s.ui.set_nav_focus(&s.b->object());
    for (int i = 0; i < 3; ++i) s.frame();
    ASSERT_EQ(s.b_clicks, 0);
    const GameObject* focus_before = s.ui.nav_focus();

    change.apply(s);
    s.frame(Key::L);  // B's key, on the very next frame
    EXPECT_EQ(s.b_clicks, change.b_reachable ? 1 : 0);
    if (s.b->object().active_in_hierarchy()) {
      EXPECT_EQ(s.b_hint_shown(), change.b_reachable);
    }
    const std::vector<std::string> now = s.navigable();
    EXPECT_EQ(now, change.navigable);
    // The focus stays where it was (B, unless B was out of reach before) while keys reach it, else
    // it went to the first widget they reach.
    const GameObject* focus = s.ui.nav_focus();
    const bool kept = focus_before && std::find(now.begin(), now.end(), focus_before->name()) != now.end();
    if (kept) {
      EXPECT_EQ(focus, focus_before);
    } else {
      EXPECT_EQ(focus ? focus->name() : "", now.empty() ? "" : now.front());
    }
  }
  log_set_stderr(true);
}

// A press found by the hit test follows a widget moved between frames, and stops at one hidden.
TEST(UiChanges, TheHitTestSeesWidgetsMovedOrHiddenSinceTheLastFrame) {
  log_set_stderr(false);
  Screen s;
  s.frame();
  const Vec2 where_b = s.b->object().get_component<RectTransform>()->screen_rect().center();
  ASSERT_EQ(s.ui.target_at(where_b), &s.b->object());
  s.frame();
  s.b->object().get_component<RectTransform>()->anchored_position = Vec2(400, 0);
  s.frame();
  EXPECT_NE(s.ui.target_at(where_b), &s.b->object()) << "B moved away";
  const Vec2 moved = s.b->object().get_component<RectTransform>()->screen_rect().center();
  EXPECT_EQ(s.ui.target_at(moved), &s.b->object());
  s.frame();
  s.b->object().set_active(false);
  s.frame();
  EXPECT_NE(s.ui.target_at(moved), &s.b->object()) << "B hidden";
  log_set_stderr(true);
}

}  // namespace
}  // namespace ks
