// Keys in the UI on a small screen of widgets: shortcuts press their buttons, a slider takes left and
// right while focused, a "Back" button serves as back where none is marked, and typing into a field is
// never taken for shortcuts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/key_bindings.h"
#include "engine/key_shortcut.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/ui.h"

namespace ks {
namespace {

class UiKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    KeyBindings::reset();
    e.register_scene("Menu", [](Scene&) {});
    scene = e.load_scene_now(0);
    canvas = &ui::make_canvas(*scene, "Canvas");
  }
  void TearDown() override { log_set_stderr(true); }

  void tap(Key k) {
    for (bool down : {true, false}) {
      e.input().begin_frame();
      e.input().set_key(k, down);
      e.frame(1.0f / 60.0f);
    }
  }
  Button& button(const char* name, Vec2 at, int& clicks) {
    Button& b = ui::make_button(*canvas, name, Vec2(0.5f), at, Vec2(160, 60), name);
    b.on_click_add([&clicks] { ++clicks; });
    return b;
  }

  Engine e;
  PhysicsWorld physics;
  UiSystem ui;
  Scene* scene = nullptr;
  GameObject* canvas = nullptr;
};

TEST_F(UiKeys, ASliderTakesLeftAndRightWhileFocusedAndUpAndDownLeaveIt) {
  int ok = 0;
  Slider& volume = ui::make_slider(*canvas, "Volume", Vec2(0.5f), Vec2(0, 100), Vec2(400, 40), 0.0f, 1.0f, 0.5f);
  button("Ok", {0, -100}, ok);
  tap(Key::Down);  // the first key takes the first widget: the slider, at the top
  ASSERT_EQ(ui.nav_focus(), &volume.object());
  tap(Key::Right);
  EXPECT_FLOAT_EQ(volume.value(), 0.6f);
  tap(Key::Left);
  tap(Key::Left);
  EXPECT_FLOAT_EQ(volume.value(), 0.4f);
  volume.whole_numbers = true;
  volume.max_value = 10.0f;
  volume.set_value(5.0f);
  tap(Key::Right);
  EXPECT_FLOAT_EQ(volume.value(), 6.0f) << "whole numbers step by one";
  tap(Key::Down);
  EXPECT_EQ(ui.nav_focus()->name(), "Ok");
  tap(Key::Return);
  EXPECT_EQ(ok, 1);
}

TEST_F(UiKeys, EscapeUsesAButtonNamedBackWhereNoneIsMarkedAndDisabledOnesAreSkipped) {
  int back = 0, play = 0, locked = 0;
  button("Play", {0, 100}, play);
  Button& lock = button("Locked", {0, 0}, locked);
  lock.interactable = false;
  button("Btn_Back", {0, -100}, back);
  tap(Key::Escape);
  EXPECT_EQ(back, 1);
  EXPECT_EQ(ui.nav_focus()->name(), "Play")
      << "the first key also brings the focus, to the first widget not the way back";
  tap(Key::Down);
  EXPECT_EQ(ui.nav_focus()->name(), "Btn_Back") << "the switched-off button is passed over";
  EXPECT_EQ(play, 0);
  EXPECT_EQ(locked, 0);
}

TEST_F(UiKeys, TypingIntoAFieldIsNotTakenForShortcutsAndItsReturnPressesNothingElse) {
  int enters = 0, confirms = 0;
  Button& enter = button("Get_In", {0, 200}, enters);
  add_key_shortcut(enter.object(), Action::EnterExit);
  Button& ok = button("Ok", {0, -200}, confirms);
  add_key_shortcut(ok.object(), Action::Confirm);
  InputField& name = ui::make_input_field(*canvas, "Name", Vec2(0.5f), Vec2(0), Vec2(400, 60));
  ui.click(name.object());
  ASSERT_TRUE(name.is_focused());
  e.input().begin_frame();
  e.input().set_key(Key::F, true);
  e.input().type_text("f");
  e.frame(1.0f / 60.0f);
  e.input().begin_frame();
  e.input().set_key(Key::F, false);
  e.frame(1.0f / 60.0f);
  tap(Key::Return);  // ends the edit
  EXPECT_EQ(name.text(), "f");
  EXPECT_FALSE(name.is_focused());
  EXPECT_EQ(enters, 0) << "the F typed into the field";
  EXPECT_EQ(confirms, 0) << "the Return that ended the edit";
  tap(Key::F);
  EXPECT_EQ(enters, 1) << "after the edit, F is a shortcut again";
}

// A controller cannot type: its A opens a field on a profile screen and A or B closes it again, and
// Escape does so on keys; the focus then moves on from the field, and the closing press presses
// nothing else.
TEST_F(UiKeys, EscapeOrTheControllersAOrBCloseAFieldAndTheFocusMovesOnFromIt) {
  int saves = 0, backs = 0;
  InputField& name = ui::make_input_field(*canvas, "Name", Vec2(0.5f), Vec2(0, 100), Vec2(400, 60));
  add_key_shortcut(name.object(), Action::Count).focus_first = true;
  button("Save", {0, -100}, saves);
  button("Back", {300, -200}, backs);
  auto pad_tap = [this](PadButton b) {
    for (bool down : {true, false}) {
      e.input().begin_frame();
      e.input().set_pad_connected(true);
      e.input().set_pad_button(b, down);
      e.frame(1.0f / 60.0f);
    }
  };
  struct Close {
    const char* what;
    std::function<void()> press;
  };
  for (const Close& c : {Close{"A", [&] { pad_tap(PadButton::A); }}, Close{"B", [&] { pad_tap(PadButton::B); }},
                         Close{"Escape", [&] { tap(Key::Escape); }}}) {
    SCOPED_TRACE(c.what);
    ui.set_nav_focus(&name.object());
    pad_tap(PadButton::A);
    ASSERT_TRUE(name.is_focused()) << "A on the field opens it";
    c.press();
    EXPECT_FALSE(name.is_focused());
    EXPECT_EQ(saves + backs, 0) << "the closing press is the field's alone";
    pad_tap(PadButton::DPadDown);
    EXPECT_EQ(ui.nav_focus()->name(), "Save");
  }
}

// Moving down from a button reaches the wide slider straight under it before a button nearer down
// but off to the side.
TEST_F(UiKeys, DownFromAButtonReachesTheWideWidgetUnderItBeforeOneOffToTheSide) {
  int kind = 0, back = 0;
  Button& first = button("Kind", {-300, 150}, kind);
  Slider& sound = ui::make_slider(*canvas, "Sound", Vec2(0.5f), Vec2(0, 0), Vec2(500, 30));
  button("Corner", {-440, -60}, back);
  ui.set_nav_focus(&first.object());
  tap(Key::Down);
  EXPECT_EQ(ui.nav_focus(), &sound.object());
}

}  // namespace
}  // namespace ks
