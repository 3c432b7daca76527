// UI widgets and pointer events: placement and canvas scaling, the hit test and what blocks it, hover,
// drags on sliders, typed text, button bindings and dumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/render_components.h"
#include "engine/ui.h"

namespace ks {
namespace {

// Recorders reach the running test's list through this pointer. SetUp aims it at the fixture's
// vector and TearDown clears it, so an event sent while the engine is being torn down is dropped
// by note() instead of being written.
std::vector<std::string>* g_trace = nullptr;
void note(std::string s) {
  if (g_trace) g_trace->push_back(std::move(s));
}

// Notes the pointer events its object receives.
class PointerRecorder : public Component, public PointerHandler {
 public:
  // Each entry is the object's name, a colon and the event. All recorders write to one list, so a
  // test can check the order of events across objects as well as on one.
  void on_pointer_down(const PointerEvent&) override { note(object().name() + ":down"); }
  void on_pointer_up(const PointerEvent&) override { note(object().name() + ":up"); }
  void on_pointer_click(const PointerEvent&) override { note(object().name() + ":click"); }
  void on_pointer_enter(const PointerEvent&) override { note(object().name() + ":enter"); }
  void on_pointer_exit(const PointerEvent&) override { note(object().name() + ":exit"); }
  void on_drag(const PointerEvent&) override { note(object().name() + ":drag"); }
};

// Gives each test a fresh engine, UI system and scene with one canvas. Members are destroyed in
// reverse order, so the UI system goes before the engine, and the trace outlives both.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some tests read the last log line, so lines left by an earlier test must not be there.
    log_reset();
    log_set_stderr(false);
    g_trace = &trace;
    // The scene function is empty, so each test builds its own objects. This is the first scene
    // registered, which is why it is loaded as number 0 on the next line.
    e.register_scene("Menu", [](Scene&) {});
    scene = e.load_scene_now(0);
    canvas = &ui::make_canvas(*scene, "Canvas");
  }
  void TearDown() override {
    g_trace = nullptr;
    log_set_stderr(true);
  }

  // One frame of the app's loop: the input edges of this frame, then the frame.
  template <class F>
  void frame(F&& feed) {
    e.input().begin_frame();
    feed(e.input());
    e.frame(1.0f / 60.0f);
  }
  // Moves the mouse for one frame. A button_state of 1 presses the left button, 0 releases it, and
  // the default -1 leaves it as it was. A drag is therefore mouse(p, 1), mouse(q), mouse(q, 0).
  void mouse(Vec2 at, int button_state = -1) {
    frame([&](Input& in) {
      // The position is set before the button, so a press lands at the new place and not where the
      // pointer was.
      in.set_pointer_position(at);
      if (button_state >= 0) in.set_mouse_button(0, button_state == 1);
    });
  }
  // Makes a 200 x 80 button anchored to the middle of its parent and labelled with its own name.
  // The handler keeps a reference to the caller's counter, so the counter must live as long as the
  // button can be clicked.
  Button& counting_button(GameObject& parent, const std::string& name, Vec2 pos, int& clicks) {
    Button& b = ui::make_button(parent, name, Vec2(0.5f), pos, Vec2(200, 80), name);
    b.on_click_add([&clicks] { ++clicks; });
    return b;
  }
  // Gives the middle in screen pixels, as the pointer calls expect. The object must have a
  // RectTransform, since the result is used without a check.
  Vec2 centre(GameObject& o) { return o.get_component<RectTransform>()->screen_rect().center(); }

  std::vector<std::string> trace;
  Engine e;
  UiSystem ui;
  Scene* scene = nullptr;
  GameObject* canvas = nullptr;
};

TEST_F(UiTest, CanvasScalesRectsWithTheScreen) {
  struct Case {
    Vec2 screen;
    float scale;
  };
  // The canvas is laid out for 1280 x 720. All three screens have that shape, so width and height
  // agree on the scale: 1920 / 1280 and 1080 / 720 are both 1.5.
  const Case cases[] = {{{1280, 720}, 1.0f}, {{1920, 1080}, 1.5f}, {{640, 360}, 0.5f}};
  // 20 units in from the top-right corner, 100 x 40; and a panel filling the canvas less 10 units.
  GameObject& corner = ui::make_rect(*canvas, "Corner", Vec2(1, 1), Vec2(-20, -20), Vec2(100, 40));
  GameObject& panel = ui::make_panel(*canvas, "Panel");
  panel.get_component<RectTransform>()->stretch(10.0f);
  GameObject& child = ui::make_rect(panel, "Child", Vec2(0, 0), Vec2(5, 5), Vec2(50, 50));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    // No frame runs between this and the checks, so scale and rectangles must follow the screen
    // size at the moment they are read.
    e.input().set_screen_size(c.screen);
    EXPECT_FLOAT_EQ(canvas->get_component<Canvas>()->scale_factor(), c.scale);
    const Rect2 r = corner.get_component<RectTransform>()->screen_rect();
    // At 1920 x 1080 the corner box ends at x = 1920 - 30 = 1890, starts at y = 30 and measures
    // 150 x 60. Offsets and sizes take the same scale.
    EXPECT_FLOAT_EQ(r.max.x, c.screen.x - 20 * c.scale);
    EXPECT_FLOAT_EQ(r.min.y, 20 * c.scale);
    EXPECT_FLOAT_EQ(r.size().x, 100 * c.scale);
    EXPECT_FLOAT_EQ(r.size().y, 40 * c.scale);
    const Rect2 p = panel.get_component<RectTransform>()->screen_rect();
    // At 1920 x 1080 the stretched panel runs from (15, 15) to (1905, 1065).
    EXPECT_EQ(p, (Rect2{Vec2(10 * c.scale), c.screen - Vec2(10 * c.scale)}));
    // Bottom-left anchor of the panel, 5 units right and up: pixels grow downwards.
    const Rect2 k = child.get_component<RectTransform>()->screen_rect();
    // At 640 x 360 the panel runs from (5, 5) to (635, 355), so the child's left edge is 5 + 2.5 =
    // 7.5 and its bottom edge 355 - 2.5 = 352.5.
    EXPECT_FLOAT_EQ(k.min.x, p.min.x + 5 * c.scale);
    EXPECT_FLOAT_EQ(k.max.y, p.max.y - 5 * c.scale);
  }
}

TEST_F(UiTest, LocalPlacementMovesAndScalesPanelsWithTheirChildren) {
  GameObject& panel = ui::make_rect(*canvas, "Panel", Vec2(0.5f), Vec2(0), Vec2(400, 200));
  GameObject& inner = ui::make_rect(panel, "Inner", Vec2(1, 1), Vec2(-10, -10), Vec2(40, 20));
  panel.set_local_position(Vec3(100, 50, 0));  // what a panel animation writes
  panel.set_local_scale(Vec3(0.5f, 0.5f, 1));
  const Rect2 p = panel.get_component<RectTransform>()->screen_rect();
  // The centre moves from (640, 360) to (740, 310), because a positive local y goes up while
  // pixels grow downwards. Half of 400 x 200 at scale 0.5 is 100 x 50, which gives (640, 260) to
  // (840, 360).
  EXPECT_EQ(p, (Rect2{Vec2(640 + 100 - 100, 360 - 50 - 50), Vec2(640 + 100 + 100, 360 - 50 + 50)}));
  const Rect2 i = inner.get_component<RectTransform>()->screen_rect();
  // The parent's scale also shrinks the child's inset and size: 10 becomes 5 and 40 x 20 becomes
  // 20 x 10, so the child covers (815, 265) to (835, 275).
  EXPECT_EQ(i, (Rect2{Vec2(p.max.x - 5 - 20, p.min.y + 5), Vec2(p.max.x - 5, p.min.y + 5 + 10)}));
}

// Two buttons at one place: which one a click there reaches, and whether the one below ever does.
TEST_F(UiTest, AClickReachesOnlyTheTopmostButtonAndNeverFallsThrough) {
  struct Case {
    const char* name;
    void (*setup)(GameObject& canvas, Button& top, GameObject& top_holder);
    int below_clicks, top_clicks;
  };
  const Case cases[] = {
      {"top pressable", [](GameObject&, Button&, GameObject&) {}, 0, 1},
      {"top not interactable", [](GameObject&, Button& t, GameObject&) { t.interactable = false; }, 0, 0},
      {"top component disabled", [](GameObject&, Button& t, GameObject&) { t.set_enabled(false); }, 0, 0},
      {"group above top not interactable",
       [](GameObject&, Button&, GameObject& h) { h.add_component<CanvasGroup>().interactable = false; }, 0, 0},
      {"group above top lets pointers through",
       [](GameObject&, Button&, GameObject& h) { h.add_component<CanvasGroup>().blocks_raycasts = false; }, 1, 0},
      {"top hidden", [](GameObject&, Button&, GameObject& h) { h.set_active(false); }, 1, 0},
      {"top image not a raycast target",
       [](GameObject&, Button& t, GameObject&) { t.object().get_component<Image>()->raycast_target = false; }, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& root = ui::make_rect(*canvas, c.name, Vec2(0.5f), Vec2(0), Vec2(1280, 720));
    int below = 0, top = 0;
    Button& b = counting_button(root, "Below", Vec2(0), below);
    GameObject& holder = ui::make_rect(root, "Holder", Vec2(0.5f), Vec2(0), Vec2(1280, 720));
    Button& t = counting_button(holder, "Top", Vec2(0), top);
    c.setup(*canvas, t, holder);
    ASSERT_TRUE(ui.click(b.object()));  // the scenario's click on the lower one
    mouse(centre(b.object()), 1);       // and a player's click at the same place
    mouse(centre(b.object()), 0);
    EXPECT_EQ(below, 2 * c.below_clicks);
    EXPECT_EQ(top, 2 * c.top_clicks);
    root.set_active(false);
  }
}

TEST_F(UiTest, CanvasSortOrderDecidesWhichCanvasIsOnTop) {
  GameObject& overlay = ui::make_canvas(*scene, "Overlay", 10);  // made later, drawn later anyway
  int a_clicks = 0, b_clicks = 0;
  // 20 beats the overlay's 10, so the canvas made first is now on top and A gets its click.
  canvas->get_component<Canvas>()->sort_order = 20;
  Button& a = counting_button(*canvas, "A", Vec2(0), a_clicks);
  counting_button(overlay, "B", Vec2(0), b_clicks);
  ui.click(a.object());
  EXPECT_EQ(a_clicks, 1);
  EXPECT_EQ(b_clicks, 0);
  // With 0 against 10 the overlay covers A. The click aimed at A goes to B, with no frame needed
  // for the new order to count.
  canvas->get_component<Canvas>()->sort_order = 0;
  ui.click(a.object());
  EXPECT_EQ(a_clicks, 1);
  EXPECT_EQ(b_clicks, 1);
  EXPECT_NE(log_lines().back().text.find("takes it"), std::string::npos) << "a covered target is reported";
}

TEST_F(UiTest, NonBlockingGroupLetsNothingUnderItBeClicked) {
  GameObject& controls = ui::make_rect(*canvas, "Controls", Vec2(0.5f), Vec2(0), Vec2(1280, 720));
  auto& group = controls.add_component<CanvasGroup>();
  int clicks = 0;
  Button& inner = counting_button(controls, "Inner", Vec2(0), clicks);
  GameObject& deeper = ui::make_rect(controls, "Deeper", Vec2(0.5f), Vec2(300, 0), Vec2(200, 200));
  // Both buttons share one counter. This one sits a level deeper, so the group must act on all
  // descendants and not just on direct children.
  Button& nested = counting_button(deeper, "Nested", Vec2(0), clicks);
  group.blocks_raycasts = false;
  EXPECT_TRUE(ui.click(inner.object()));
  EXPECT_TRUE(ui.click(nested.object()));
  // The same check by touch, through real frames, because ui.click() is a separate way in.
  frame([&](Input& in) { in.set_touch(0, centre(inner.object()), TouchPhase::Began); });
  frame([&](Input& in) { in.set_touch(0, centre(inner.object()), TouchPhase::Ended); });
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(inner.pressed());
  EXPECT_EQ(ui.target_at(centre(inner.object())), nullptr);
  // With the flag back on, the same button can be clicked, so the zero above came from the group
  // and not from the layout.
  group.blocks_raycasts = true;
  ui.click(nested.object());
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, HoverEntersAndExitsInOrder) {
  Image& a = ui::make_image(*canvas, "A", Vec2(0.5f), Vec2(-300, 0), Vec2(200, 200));
  Image& b = ui::make_image(*canvas, "B", Vec2(0.5f), Vec2(300, 0), Vec2(200, 200));
  a.object().add_component<PointerRecorder>();
  b.object().add_component<PointerRecorder>();
  mouse(centre(a.object()));
  mouse(centre(a.object()) + Vec2(5, 5));  // moving inside does not re-enter
  mouse(centre(b.object()));
  // The images cover x 240 to 440 and 840 to 1040, with y from 260 to 460, so this point lies on
  // neither.
  mouse(Vec2(640, 700));
  mouse(centre(b.object()));
  b.object().set_active(false);  // hidden under a still pointer
  mouse(centre(b.object()));
  // The second move inside A adds nothing. Hiding B adds no "B:exit" either: the hover is just
  // dropped, as the check below shows.
  EXPECT_EQ(trace, (std::vector<std::string>{"A:enter", "A:exit", "B:enter", "B:exit", "B:enter"}));
  EXPECT_EQ(ui.hovered(), nullptr);
}

TEST_F(UiTest, TheMouseHoversSceneObjectsWhereNoUiCoversThem) {
  PhysicsWorld world;
  GameObject& cam = scene->create("Camera");
  cam.add_component<Camera>();
  GameObject& crate = scene->create("Crate");
  // The camera keeps its default pose, so a crate at z = 10 is straight ahead and appears at the
  // middle of the screen.
  crate.set_position(Vec3(0, 0, 10));
  crate.add_component<BoxCollider>(Vec3(2, 2, 2));
  crate.add_component<PointerRecorder>();
  Image& cover = ui::make_image(*canvas, "Cover", Vec2(0.5f), Vec2(0), Vec2(100, 100));
  // Only the image component is switched off. Its object stays active, yet it must not take the
  // pointer. When enabled it covers (590, 310) to (690, 410), the middle of the screen included.
  cover.set_enabled(false);
  mouse(Vec2(640, 360));  // straight ahead: the crate
  mouse(Vec2(10, 10));    // the corner: sky
  mouse(Vec2(640, 360));
  cover.set_enabled(true);  // a picture in front of it now takes the pointer
  mouse(Vec2(640, 360));
  // The last exit comes with the pointer at rest, so hover is worked out again in each frame and
  // not only when the mouse moves.
  EXPECT_EQ(trace, (std::vector<std::string>{"Crate:enter", "Crate:exit", "Crate:enter", "Crate:exit"}));
}

TEST_F(UiTest, EventsBubbleToTheFirstHandlerAbove) {
  Button& b = ui::make_button(*canvas, "Play", Vec2(0.5f), Vec2(0), Vec2(300, 100), "PLAY");
  b.object().find_child("Text")->get_component<Text>()->raycast_target = true;  // the label is hit first
  b.object().add_component<PointerRecorder>();
  GameObject& pad = ui::make_rect(*canvas, "Pad", Vec2(0, 0), Vec2(100, 100), Vec2(200, 200));
  // The pad has a handler but no picture of its own. Its child has a picture but no handler, so a
  // click on the art must climb to the pad.
  pad.add_component<PointerRecorder>();
  GameObject& art = ui::make_image(pad, "Art", Vec2(0.5f), Vec2(0), Vec2(100, 100)).object();
  int clicks = 0;
  b.on_click_add([&] { ++clicks; });
  ui.click(*b.object().find_child("Text"));
  ui.click(art);
  EXPECT_EQ(clicks, 1);
  // The button and the recorder sit on one object and both hear the event. No enter or exit
  // appears, since ui.click() sends only down, up and click.
  EXPECT_EQ(trace, (std::vector<std::string>{"Play:down", "Play:up", "Play:click", "Pad:down", "Pad:up", "Pad:click"}));
}

TEST_F(UiTest, PressDragAndReleaseGoToThePressedObjectAndClickOnlyOverIt) {
  Image& a = ui::make_image(*canvas, "A", Vec2(0.5f), Vec2(-300, 0), Vec2(200, 200));
  // B has a recorder so that its silence proves something: a finger dragged onto it brings no
  // enter, up or click.
  ui::make_image(*canvas, "B", Vec2(0.5f), Vec2(300, 0), Vec2(200, 200)).object().add_component<PointerRecorder>();
  a.object().add_component<PointerRecorder>();
  // A's centre is (340, 360), so adding 600 to x lands on B's centre at (940, 360).
  const Vec2 pa = centre(a.object());
  frame([&](Input& in) { in.set_touch(3, pa, TouchPhase::Began); });
  frame([&](Input& in) { in.set_touch(3, pa + Vec2(600, 0), TouchPhase::Moved); });
  frame([&](Input& in) { in.set_touch(3, pa + Vec2(600, 0), TouchPhase::Ended); });
  // A tap that begins and ends inside one frame is still a click.
  frame([&](Input& in) {
    in.set_touch(4, pa, TouchPhase::Began);
    in.set_touch(4, pa, TouchPhase::Ended);
  });
  // A finger's hover lasts only as long as its touch, so each sequence ends with an exit after the
  // up. The drag goes to A although the finger is over B by then.
  EXPECT_EQ(trace, (std::vector<std::string>{"A:enter", "A:down", "A:drag", "A:up", "A:exit",  // no click on B
                                             "A:enter", "A:down", "A:up", "A:click", "A:exit"}));
}

TEST_F(UiTest, TwoFingersHoldTwoButtons) {
  int c = 0;
  Button& gas = counting_button(*canvas, "Gas", Vec2(400, 0), c);
  Button& brake = counting_button(*canvas, "Brake", Vec2(-400, 0), c);
  frame([&](Input& in) { in.set_touch(0, centre(gas.object()), TouchPhase::Began); });
  frame([&](Input& in) { in.set_touch(1, centre(brake.object()), TouchPhase::Began); });
  // A frame with no new touch event: fingers that stay down must keep both buttons pressed.
  frame([](Input&) {});
  EXPECT_TRUE(gas.pressed());
  EXPECT_TRUE(brake.pressed());
  frame([&](Input& in) { in.set_touch(0, centre(gas.object()), TouchPhase::Ended); });
  EXPECT_FALSE(gas.pressed());
  EXPECT_TRUE(brake.pressed());
  // No frame runs between hiding and showing, and finger 1 has not been lifted. The press must
  // therefore be dropped by the hiding itself.
  brake.object().set_active(false);  // hidden while held: no press survives
  brake.object().set_active(true);
  EXPECT_FALSE(brake.pressed());
}

TEST_F(UiTest, DraggingASliderChangesItsValueAndCallsItsHandlerOncePerChange) {
  Slider& s = ui::make_slider(*canvas, "MusicSlider", Vec2(0.5f), Vec2(0), Vec2(400, 40), 0.0f, 10.0f, 0.0f);
  s.whole_numbers = true;
  std::vector<float> heard;
  s.on_value_changed_add([&](float v) { heard.push_back(v); });
  const Rect2 r = s.object().get_component<RectTransform>()->screen_rect();
  const float y = r.center().y;
  auto x_at = [&](float t) { return r.min.x + t * r.size().x; };
  mouse(Vec2(x_at(0.21f), y), 1);  // press: 2
  mouse(Vec2(x_at(0.22f), y));     // still 2: no call
  mouse(Vec2(x_at(0.5f), y));      // 5
  mouse(Vec2(x_at(2.0f), y));      // beyond the end: 10
  mouse(Vec2(x_at(3.0f), y));      // still 10
  mouse(Vec2(x_at(3.0f), y), 0);
  mouse(Vec2(x_at(0.0f), y));  // moves without a press do nothing
  EXPECT_EQ(heard, (std::vector<float>{2, 5, 10}));
  EXPECT_FLOAT_EQ(s.value(), 10);
  const Rect2 fill = s.object().find_child("Fill Area/Fill")->get_component<RectTransform>()->screen_rect();
  EXPECT_FLOAT_EQ(fill.max.x, r.max.x);
  s.set_value_without_notify(2.5f);
  EXPECT_FLOAT_EQ(s.value(), 3);
  s.interactable = false;
  mouse(Vec2(x_at(0.9f), y), 1);
  mouse(Vec2(x_at(0.9f), y), 0);
  EXPECT_EQ(heard.size(), 3u);
  nlohmann::json entry;
  s.dump(entry);
  EXPECT_EQ(entry["value"], 3.0f);
}

TEST_F(UiTest, ATextInputTakesTypedTextWhileFocused) {
  InputField& name = ui::make_input_field(*canvas, "PlayerNmeInput", Vec2(0.5f), Vec2(0), Vec2(400, 60), "Name");
  // The limit counts characters, not bytes. "Zoëyz" is 5 characters in 6 bytes and must fit.
  name.character_limit = 5;
  std::vector<std::string> changes, ended;
  name.on_value_changed_add([&](const std::string& t) { changes.push_back(t); });
  name.on_end_edit_add([&](const std::string& t) { ended.push_back(t); });
  GameObject* placeholder = name.object().find_child("Placeholder");
  frame([](Input& in) { in.type_text("ignored"); });  // not focused yet
  ui.click(name.object());
  EXPECT_TRUE(name.is_focused());
  // A hex escape takes in every hex digit after it. The x and y that follow \xAB are not hex
  // digits, but a letter from a to f there would change the byte.
  frame([](Input& in) { in.type_text("Zo\xC3\xABx"); });  // "Zoëx": 4 characters, 5 bytes
  EXPECT_FALSE(placeholder->active_self());
  // Backspace must remove a whole character. It takes off the x here and leaves the two bytes of
  // the ë together.
  frame([](Input& in) { in.set_key(Key::Backspace, true); });
  frame([](Input& in) {
    in.set_key(Key::Backspace, false);
    in.type_text("y\tz!!");  // control characters are dropped, the limit cuts the rest
  });
  EXPECT_EQ(name.text(), "Zo\xC3\xAByz");
  frame([](Input& in) { in.set_key(Key::Return, true); });
  EXPECT_FALSE(name.is_focused());
  frame([](Input& in) { in.type_text("more"); });
  // One call for each frame that changed the text, not one per character: "y\tz!!" adds a single
  // entry.
  EXPECT_EQ(changes, (std::vector<std::string>{"Zo\xC3\xABx", "Zo\xC3\xAB", "Zo\xC3\xAByz"}));
  EXPECT_EQ(ended, (std::vector<std::string>{"Zo\xC3\xAByz"}));
  EXPECT_EQ(name.object().find_child("Text")->get_component<Text>()->text, "Zo\xC3\xAByz");
  // A press elsewhere ends an edit too.
  GameObject& backdrop = ui::make_image(*canvas, "Backdrop", Vec2(0, 0), Vec2(50, 50), Vec2(100, 100)).object();
  ui.click(name.object());
  ui.click(backdrop);
  // The second edit changed nothing, yet its end is still reported.
  EXPECT_EQ(ended.size(), 2u);
  nlohmann::json entry;
  name.dump(entry);
  EXPECT_EQ(entry["text"], "Zo\xC3\xAByz");
}

// Editing at the caret: each case starts with the caret at the end of the text, as a press on the
// field leaves it, and plays keys (one frame each) and typed text.
TEST_F(UiTest, AFieldEditsAtItsCaretCharacterByCharacter) {
  struct Step {
    Key key = Key::Unknown;
    const char* typed = "";
  };
  struct Case {
    const char* what;
    const char* start;
    int limit;
    std::vector<Step> steps;
    const char* text;
    size_t caret;  // bytes
  };
  const Key L = Key::Left, R = Key::Right, Bs = Key::Backspace, Del = Key::Delete;
  const Case cases[] = {
      {"typing goes in at the caret", "Zo\xC3\xAB", 0, {{L}, {Key::Unknown, "x"}}, "Zox\xC3\xAB", 3},
      {"left steps over a whole character", "a\xE2\x82\xAC", 0, {{L}, {L}}, "a\xE2\x82\xAC", 0},
      {"backspace takes the character before", "a\xC3\xABz", 0, {{L}, {Bs}}, "az", 1},
      {"delete takes the character after", "a\xC3\xABz", 0, {{L}, {L}, {Del}}, "az", 1},
      {"home and end", "abc", 0, {{Key::Home}, {Key::Unknown, "1"}, {Key::End}, {Key::Unknown, "2"}}, "1abc2", 5},
      {"no further than either end", "ab", 0, {{R}, {Key::Home}, {L}, {Bs}}, "ab", 0},
      {"delete at the end takes nothing", "ab", 0, {{Del}}, "ab", 2},
      {"the limit holds in the middle too", "abcd", 5, {{L}, {L}, {Key::Unknown, "xyz"}}, "abxcd", 3},
      {"a bad byte from outside is one character",
       "a\xFF"
       "b",
       0,
       {{L}, {Bs}},
       "ab",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputField& f = ui::make_input_field(*canvas, "Field", Vec2(0.5f), Vec2(0), Vec2(400, 60));
    f.character_limit = c.limit;
    f.set_text(c.start);
    ui.click(f.object());
    ASSERT_TRUE(f.is_focused());
    EXPECT_EQ(f.caret(), f.text().size()) << "a press puts the caret at the end";
    for (const Step& st : c.steps) {
      frame([&](Input& in) {
        if (st.key != Key::Unknown) in.set_key(st.key, true);
        in.type_text(st.typed);
      });
      frame([&](Input& in) {
        if (st.key != Key::Unknown) in.set_key(st.key, false);
      });
    }
    EXPECT_EQ(f.text(), c.text);
    EXPECT_EQ(f.caret(), c.caret);
    EXPECT_EQ(f.object().find_child("Text")->get_component<Text>()->text, c.text);
    f.end_edit();
    e.destroy(f.object());
    e.frame(1.0f / 60.0f);
  }
}

TEST_F(UiTest, AHeldEditingKeyRepeatsAfterAPause) {
  InputField& f = ui::make_input_field(*canvas, "Field", Vec2(0.5f), Vec2(0), Vec2(400, 60));
  f.set_text("abcdefghijklmnopqrstuvwxyz");
  ui.click(f.object());
  frame([](Input& in) { in.set_key(Key::Backspace, true); });
  for (int i = 0; i < 20; ++i) frame([](Input&) {});  // a third of a second: under the pause
  EXPECT_EQ(f.text().size(), 25u) << "one character for the press";
  for (int i = 0; i < 39; ++i) frame([](Input&) {});  // held a whole second
  // The press, then a repeat 0.45 s after it and one every 0.05 s up to 1 s: 12 in all, give or take
  // the frame the last one falls on.
  EXPECT_NEAR(double(26 - f.text().size()), 12.0, 1.0);
  const size_t left = f.text().size();
  frame([](Input& in) { in.set_key(Key::Backspace, false); });
  for (int i = 0; i < 30; ++i) frame([](Input&) {});
  EXPECT_EQ(f.text().size(), left) << "let go, it stops";
  // A key held from before the field took the keyboard does not repeat into it.
  f.end_edit();
  frame([](Input& in) { in.set_key(Key::Left, true); });
  ui.click(f.object());
  for (int i = 0; i < 60; ++i) frame([](Input&) {});
  EXPECT_EQ(f.caret(), f.text().size());
}

// The caret is drawn by the field's own child at the pen position after the characters before it, at
// every canvas scale, blinks while the field has the keyboard, and goes with the edit.
TEST_F(UiTest, TheCaretStandsAfterTheCharactersBeforeItAndBlinksWhileTyping) {
  // A measure the test can add up: 10 pixels per byte at a 20-pixel size, growing with the size.
  ui::set_text_measure([](std::string_view t, float size_px, bool) { return float(t.size()) * size_px * 0.5f; });
  struct Case {
    Vec2 screen;
  };
  for (const Case& c : {Case{{1280, 720}}, Case{{1920, 1080}}, Case{{800, 600}}}) {
    SCOPED_TRACE(c.screen.x);
    e.input().set_screen_size(c.screen);
    InputField& f = ui::make_input_field(*canvas, "Field", Vec2(0.5f), Vec2(0), Vec2(400, 60));
    f.set_text("Ad\xC3\xA1");
    GameObject& text = *f.object().find_child("Text");
    EXPECT_EQ(text.find_child("Caret"), nullptr) << "made on the first edit";
    ui.click(f.object());
    frame([](Input& in) { in.set_key(Key::Left, true); });
    GameObject* caret = text.find_child("Caret");
    ASSERT_NE(caret, nullptr);
    ASSERT_TRUE(caret->active_in_hierarchy());
    const Rect2 box = text.get_component<RectTransform>()->screen_rect();
    const float size_px = text.get_component<Text>()->font_size * canvas->get_component<Canvas>()->scale_factor();
    const Rect2 bar = caret->get_component<RectTransform>()->screen_rect();
    EXPECT_NEAR(bar.center().x, std::round(box.min.x) + 2.0f * size_px * 0.5f, 0.01f) << "after \"Ad\"";
    EXPECT_NEAR(bar.center().y, box.center().y, 0.01f);
    EXPECT_GT(bar.size().y, size_px) << "as tall as a line";
    EXPECT_LT(bar.size().x, size_px * 0.2f);
    EXPECT_EQ(caret->get_component<Image>()->color, text.get_component<Text>()->color);
    EXPECT_FALSE(caret->get_component<Image>()->raycast_target);

    // The blink, by the real clock: lit, dark, lit again; a key lights it at once.
    auto wait = [&](float seconds) {
      for (int i = 0; i < int(std::lround(seconds * 60.0f)); ++i)
        frame([](Input& in) { in.set_key(Key::Left, false); });
    };
    wait(0.4f);
    EXPECT_TRUE(caret->active_self());
    wait(0.3f);
    EXPECT_FALSE(caret->active_self()) << "dark 0.7 s after the key";
    frame([](Input& in) { in.set_key(Key::End, true); });
    EXPECT_TRUE(caret->active_self()) << "a key lights it";
    EXPECT_NEAR(caret->get_component<RectTransform>()->screen_rect().center().x,
                std::round(box.min.x) + 4.0f * size_px * 0.5f, 0.01f)
        << "End: after the whole text's bytes";
    frame([](Input& in) { in.set_key(Key::End, false); });
    wait(0.6f);
    EXPECT_FALSE(caret->active_self());
    wait(0.5f);
    EXPECT_TRUE(caret->active_self()) << "lit again after a whole blink";

    // A centred or right-aligned text starts its line elsewhere; the caret follows it.
    struct Aligned {
      Text::Align align;
      float start;
    };
    const float box_w = box.size().x, line_w = 4.0f * size_px * 0.5f;
    for (const Aligned& a : {Aligned{Text::Align::Center, box.min.x + (box_w - line_w) * 0.5f},
                             Aligned{Text::Align::Right, box.max.x - line_w}}) {
      text.get_component<Text>()->align = a.align;
      frame([](Input& in) { in.set_key(Key::Home, true); });
      frame([](Input& in) { in.set_key(Key::Home, false); });
      EXPECT_NEAR(caret->get_component<RectTransform>()->screen_rect().center().x, std::round(a.start), 0.01f);
    }
    text.get_component<Text>()->align = Text::Align::Left;

    frame([](Input& in) { in.set_key(Key::Return, true); });
    EXPECT_FALSE(caret->active_self()) << "the edit is over";
    frame([](Input& in) { in.set_key(Key::Return, false); });
    wait(1.1f);
    EXPECT_FALSE(caret->active_self());
    e.destroy(f.object());
    e.frame(1.0f / 60.0f);
  }
  ui::set_text_measure(nullptr);
}

// With the mouse: the press that opens the field leaves the caret at the end, as the keys do; a press
// while typing puts it at the character boundary nearest the pointer.
TEST_F(UiTest, APressWhileTypingPutsTheCaretAtTheNearestBoundary) {
  ui::set_text_measure([](std::string_view t, float size_px, bool) { return float(t.size()) * size_px * 0.5f; });
  InputField& f = ui::make_input_field(*canvas, "Field", Vec2(0.5f), Vec2(0), Vec2(400, 60));
  f.set_text(
      "ab\xC3\xA9"
      "d");  // "abéd": the é is two bytes
  const Rect2 box = f.object().find_child("Text")->get_component<RectTransform>()->screen_rect();
  const float per_byte = 28.0f * 0.5f, y = box.center().y;
  const float start = std::round(box.min.x);
  auto press_at = [&](float x) {
    mouse(Vec2(x, y), 1);
    mouse(Vec2(x, y), 0);
  };
  press_at(start + per_byte * 1.2f);
  ASSERT_TRUE(f.is_focused());
  EXPECT_EQ(f.caret(), 5u) << "the opening press: the end";
  struct Case {
    float bytes_across;  // where the press lands, in bytes' widths from the line's start
    size_t caret;
  };
  const Case cases[] = {{1.2f, 1}, {0.4f, 0}, {-0.5f, 0}, {2.9f, 2}, {4.6f, 5}, {12.0f, 5}, {3.2f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes_across);
    press_at(start + per_byte * c.bytes_across);
    EXPECT_TRUE(f.is_focused());
    EXPECT_EQ(f.caret(), c.caret);
  }
  frame([](Input& in) { in.type_text("x"); });
  EXPECT_EQ(f.text(),
            "ab\xC3\xA9x"
            "d")
      << "typing goes in where the press put the caret";
  ui::set_text_measure(nullptr);
}

// Stands in for a game component with operations called by name. They are registered in the
// constructor, so they can be bound as soon as add_component returns.
class Dispatcher : public Component {
 public:
  Dispatcher() {
    register_op_text("GP_Buttons_Fun", [this](const std::string& s) { heard.push_back(s); });
    register_op("Paused_Fun", [this] { heard.push_back("paused"); });
  }
  std::vector<std::string> heard;
};

TEST_F(UiTest, ButtonsCallNamedOperationsWithTheirTextResolvedAtClickTime) {
  GameObject& manager = scene->create("Game_Manager");
  auto& d = manager.add_component<Dispatcher>();
  Button& home = ui::make_button(*canvas, "Home", Vec2(0.5f), Vec2(-300, 0), Vec2(200, 80));
  Button& pause = ui::make_button(*canvas, "Pause", Vec2(0.5f), Vec2(300, 0), Vec2(200, 80));
  // A binding can name a component, as here, or an object, as in the next two.
  home.on_click_call(d, "GP_Buttons_Fun", "Home");
  pause.on_click_call(manager, "Paused_Fun");
  // An unknown name is accepted when bound and reported only on the click. It does not stop the
  // operation bound before it.
  pause.on_click_call(manager, "No_Such_Fun");
  ui.click(home.object());
  ui.click(pause.object());
  EXPECT_EQ(d.heard, (std::vector<std::string>{"Home", "paused"}));
  EXPECT_NE(log_lines().back().text.find("No_Such_Fun"), std::string::npos);
  e.destroy(manager);
  // Destruction takes effect with the frame. From here on the reference d is dead and must not be
  // read.
  e.frame(1.0f / 60.0f);
  ui.click(home.object());  // the target is gone: a log line, nothing else
  EXPECT_NE(log_lines().back().text.find("gone"), std::string::npos);
}

TEST_F(UiTest, ScenarioClickNeedsAShownObjectUnderACanvas) {
  Button& b = ui::make_button(*canvas, "B", Vec2(0.5f), Vec2(0), Vec2(200, 80));
  GameObject& loose = scene->create("NotUi");
  // False means that no click could be made at all: the object is not under a canvas, or it is
  // hidden.
  EXPECT_FALSE(ui.click(loose));
  b.object().set_active(false);
  EXPECT_FALSE(ui.click(b.object()));
  b.object().set_active(true);
  EXPECT_TRUE(ui.click(b.object()));
}

TEST_F(UiTest, DumpsReportWidgetState) {
  Button& b = ui::make_button(*canvas, "Next", Vec2(0.5f), Vec2(0), Vec2(200, 80), "NEXT");
  Image& bar = ui::make_image(*canvas, "loadingLogo", Vec2(0.5f), Vec2(0, -200), Vec2(400, 20));
  bar.fill_method = Image::FillMethod::Horizontal;
  bar.fill_amount = 0.25f;
  nlohmann::json button, label, image;
  b.dump(button);
  b.object().find_child("Text")->get_component<Text>()->dump(label);
  bar.dump(image);
  EXPECT_EQ(button["pressable"], true);
  EXPECT_EQ(label["text"], "NEXT");
  EXPECT_EQ(image["fill"], 0.25f);
  // The button's own flag is untouched, so "pressable" must also take in the groups above it. A
  // canvas from make_canvas already carries such a group.
  canvas->get_component<CanvasGroup>()->interactable = false;
  b.dump(button);
  EXPECT_EQ(button["pressable"], false);
}

TEST_F(UiTest, DrawListFollowsCanvasOrderAndCarriesGroupAlphaAndButtonTint) {
  GameObject& top = ui::make_canvas(*scene, "Top", 5);
  ui::make_image(top, "OnTop", Vec2(0.5f), Vec2(0), Vec2(10, 10));
  ui::make_panel(*canvas, "Back");
  Button& b = ui::make_button(*canvas, "Btn", Vec2(0.5f), Vec2(0), Vec2(10, 10));
  b.interactable = false;
  canvas->get_component<CanvasGroup>()->alpha = 0.5f;
  std::vector<UiDrawEntry> list;
  collect_ui(list);
  std::vector<std::string> names;
  for (auto& d : list) names.push_back(d.graphic->object().name());
  // The list runs from back to front. The image on "Top" was made first but comes last, because
  // its canvas has the higher order.
  EXPECT_EQ(names, (std::vector<std::string>{"Back", "Btn", "OnTop"}));
  // The group alpha of 0.5 applies to its own canvas only, so the entry on the other canvas stays
  // at 1.
  EXPECT_FLOAT_EQ(list[0].alpha, 0.5f);
  EXPECT_FLOAT_EQ(list[2].alpha, 1.0f);
  EXPECT_EQ(list[1].tint, b.disabled_color);
}

}  // namespace
}  // namespace ks
