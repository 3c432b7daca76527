// The gameplay screen on keys and a controller: each key presses its button as a tap would, only while
// that button can be pressed; Escape pauses, resumes and leaves the result panels; the arrows move a
// focus over a panel and Enter presses it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/key_bindings.h"
#include "engine/key_shortcut.h"
#include "engine/touch_only.h"
#include "engine/ui.h"
#include "tests/scenes/screen_fixture.h"

namespace ks::test {
namespace {

class GameplayKeys : public ScreenFixture {
 public:
  void SetUp() override {
    ScreenFixture::SetUp();
    KeyBindings::reset();
  }
  void TearDown() override {
    KeyBindings::reset();
    ScreenFixture::TearDown();
  }

  /// A frame with a key (or a controller button) pressed, then a frame with it let go.
  void tap(Key k) {
    press(k, true);
    press(k, false);
  }
  void press(Key k, bool down) {
    eng.input().begin_frame();
    eng.input().set_key(k, down);
    eng.frame(1.0f / 60.0f);
  }
  void pad_tap(PadButton b) {
    for (bool down : {true, false}) {
      eng.input().begin_frame();
      eng.input().set_pad_connected(true);
      eng.input().set_pad_button(b, down);
      eng.frame(1.0f / 60.0f);
    }
  }
  /// Counts the clicks a button gets from now on; with `only`, instead of what it did.
  int& count_clicks(const std::string& path, bool only = false) {
    counters.push_back(std::make_unique<int>(0));
    int* n = counters.back().get();
    Button* b = at(path).get_component<Button>();
    if (only) b->clear_listeners();
    b->on_click_add([n] { ++*n; });
    return *n;
  }
  std::vector<std::unique_ptr<int>> counters;
};

const std::string kRcc = "Game_Play/Canvas/Rcc_convas/RCC_Controls/";

TEST_F(GameplayKeys, EachKeyAndControllerButtonPressesItsShownButtonOnce) {
  struct Case {
    std::string path;
    Key key;
    PadButton pad;
  };
  const Case cases[] = {
      {"Game_Play/Canvas/EnterVehicleBtn", Key::F, PadButton::X},
      {"Game_Play/Canvas/ExitVehicleBtn", Key::F, PadButton::X},
      {"Game_Play/Canvas/ExitVehicleBtnFinish", Key::F, PadButton::X},
      {kRcc + "SeatBelt", Key::B, PadButton::Y},
      {kRcc + "Horn", Key::H, PadButton::DPadUp},
      {kRcc + "HeadLightOn", Key::L, PadButton::DPadDown},
      {kRcc + "RaceBtnRcc/Nos_Button_AD", Key::N, PadButton::DPadRight},
  };
  game_manager_awake = false;  // the screen as built: no level set-up shows or hides anything
  load_game_play();
  // Only one button of a key is shown at a time.
  for (const char* p : {"EnterVehicleBtn", "ExitVehicleBtn", "ExitVehicleBtnFinish", "Skip_Cutscene"})
    at(std::string("Game_Play/Canvas/") + p).set_active(false);
  frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    GameObject& b = at(c.path);
    b.set_active(true);
    int& n = count_clicks(c.path, true);
    tap(c.key);
    EXPECT_EQ(n, 1) << "the key";
    pad_tap(c.pad);
    EXPECT_EQ(n, 2) << "the controller";
    b.get_component<Button>()->interactable = false;
    tap(c.key);
    EXPECT_EQ(n, 2) << "not pressable: the key does nothing";
    b.get_component<Button>()->interactable = true;
    b.set_active(false);
    tap(c.key);
    EXPECT_EQ(n, 2) << "hidden: the key does nothing";
  }
}

TEST_F(GameplayKeys, GearKeyChangesToWhicheverGearIsNotInAndTheBrakeKeyHoldsTheHardBrake) {
  game_manager_awake = false;  // the driving controls as built, up
  load_game_play();
  frames(2);
  EXPECT_TRUE(shown(kRcc + "Drive_Reverse/KeyHint")) << "the key's hint is on the gear it would pick";
  EXPECT_FALSE(shown(kRcc + "Drive_Forward/KeyHint"));
  tap(Key::G);
  EXPECT_TRUE(shown(kRcc + "Drive_Reverse/GREEN")) << "one press goes into reverse, not back out of it";
  EXPECT_TRUE(shown(kRcc + "Drive_Forward/KeyHint"));
  EXPECT_FALSE(shown(kRcc + "Drive_Forward/RED"));
  tap(Key::G);
  EXPECT_TRUE(shown(kRcc + "Drive_Forward/RED"));

  press(Key::Space, true);
  frames(3);
  EXPECT_EQ(brake->downs, 1);
  EXPECT_EQ(brake->ups, 0) << "held while the key is";
  press(Key::Space, false);
  EXPECT_EQ(brake->ups, 1);
}

TEST_F(GameplayKeys, EscapePausesResumesAndLeavesEachResultPanel) {
  register_classic_scenes();
  load_game_play();
  frames(2);
  tap(Key::Escape);
  EXPECT_TRUE(shown("Game_Play/Canvas/Pause_Panel")) << "in the level, Escape pauses";
  tap(Key::Escape);
  EXPECT_FALSE(shown("Game_Play/Canvas/Pause_Panel")) << "on the pause panel, Escape resumes";
  tap(Key::P);
  EXPECT_TRUE(shown("Game_Play/Canvas/Pause_Panel"));
  pad_tap(PadButton::B);
  EXPECT_FALSE(shown("Game_Play/Canvas/Pause_Panel")) << "controller B is back too";

  for (const char* panel : {"Complete_Panel", "Failed_Panel"}) {
    SCOPED_TRACE(panel);
    load_game_play();
    frames(2);
    at(std::string("Game_Play/Canvas/") + panel).set_active(true);
    tap(Key::Escape);
    EXPECT_EQ(loaded_scenes(), std::vector<std::string>{"Main_Menu"}) << "Escape is the panel's Home";
  }
}

// Escape is the pause panel's RESUME, so its HOME has a key of its own, M (the controller's X), with
// its hint; the key does nothing while no pause panel is up.
TEST_F(GameplayKeys, OnThePausePanelHomeHasItsOwnKeyAndController) {
  register_classic_scenes();
  for (const bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "controller" : "keys");
    load_game_play();
    frames(2);
    int& homes = count_clicks("Game_Play/Canvas/Pause_Panel/Window/Home", true);
    tap(Key::M);
    EXPECT_EQ(homes, 0) << "no pause panel, no HOME";
    pad ? pad_tap(PadButton::Start) : tap(Key::P);
    ASSERT_TRUE(shown("Game_Play/Canvas/Pause_Panel"));
    GameObject* hint = at("Game_Play/Canvas/Pause_Panel/Window/Home").find_child("KeyHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->active_in_hierarchy());
    EXPECT_EQ(hint->find_child("Text")->get_component<Text>()->text, pad ? "X" : "M");
    pad ? pad_tap(PadButton::X) : tap(Key::M);
    EXPECT_EQ(homes, 1);
  }
  // Unchanged, it goes home.
  load_game_play();
  frames(2);
  tap(Key::P);
  tap(Key::M);
  EXPECT_EQ(loaded_scenes(), std::vector<std::string>{"Main_Menu"});
}

TEST_F(GameplayKeys, ArrowsMoveTheFocusOverThePanelInScreenOrderAndEnterPressesIt) {
  load_game_play();
  frames(2);
  tap(Key::P);
  ASSERT_TRUE(shown("Game_Play/Canvas/Pause_Panel"));
  std::vector<Selectable*> order;
  ui_system.navigable(order);
  std::vector<std::string> names;
  for (Selectable* s : order) names.push_back(s->object().name());
  EXPECT_EQ(names, (std::vector<std::string>{"Resume", "Home", "Restart"}))
      << "only the panel's buttons, top row first, then left to right";
  EXPECT_EQ(ui_system.nav_focus(), &at("Game_Play/Canvas/Pause_Panel/Window/Resume")) << "the main choice first";

  int& restarts = count_clicks("Game_Play/Canvas/Pause_Panel/Window/Restart");
  int& homes = count_clicks("Game_Play/Canvas/Pause_Panel/Window/Home");
  tap(Key::Down);
  EXPECT_EQ(ui_system.nav_focus()->name(), "Home");
  tap(Key::Right);
  EXPECT_EQ(ui_system.nav_focus()->name(), "Restart");
  tap(Key::Up);
  EXPECT_EQ(ui_system.nav_focus()->name(), "Resume");
  tap(Key::Down);
  tap(Key::Right);
  GameObject* marker = eng.find_path("//FocusMarker");
  ASSERT_NE(marker, nullptr);
  EXPECT_TRUE(marker->active_in_hierarchy()) << "the focus is marked on screen";
  tap(Key::Return);
  EXPECT_EQ(restarts, 1) << "Enter presses the focused button";
  EXPECT_EQ(homes, 0);
}

TEST_F(GameplayKeys, EnterOnTheCompletedPanelPressesTheFocusedButtonOnly) {
  load_game_play();
  frames(2);
  at("Game_Play/Canvas/Complete_Panel").set_active(true);
  int& next = count_clicks("Game_Play/Canvas/Complete_Panel/Window/Next_Button", true);
  int& restart = count_clicks("Game_Play/Canvas/Complete_Panel/Window/Restart", true);
  tap(Key::Left);  // the first key brings the focus to the panel's main choice, Next
  EXPECT_EQ(ui_system.nav_focus()->name(), "Next_Button");
  tap(Key::Left);
  EXPECT_EQ(ui_system.nav_focus()->name(), "Restart");
  tap(Key::Return);
  EXPECT_EQ(restart, 1);
  EXPECT_EQ(next, 0) << "Enter is Next's own key, but the focus is elsewhere";
}

TEST_F(GameplayKeys, ArrowsDriveWhileNoPanelIsUpAndFKeyIsCoveredByAPanel) {
  load_game_play();
  frames(2);
  tap(Key::Right);
  EXPECT_EQ(ui_system.nav_focus(), nullptr) << "the gameplay screen leaves the arrows to the car";
  at("Game_Play/Canvas/EnterVehicleBtn").set_active(true);
  int& enters = count_clicks("Game_Play/Canvas/EnterVehicleBtn");
  tap(Key::P);
  tap(Key::F);
  EXPECT_EQ(enters, 0) << "a button under the pause panel cannot be pressed by its key";
}

TEST_F(GameplayKeys, HintsShowTheBoundKeyWhileKeysAreInUseAndFollowARebinding) {
  game_manager_awake = false;
  load_game_play();
  frames(1);
  GameObject& belt = at(kRcc + "SeatBelt");
  GameObject* hint = belt.find_child("KeyHint");
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->active_in_hierarchy()) << "the desktop starts on the keyboard";
  EXPECT_EQ(hint->find_child("Text")->get_component<Text>()->text, "B");
  pad_tap(PadButton::LeftStick);  // bound to nothing: only the device changes
  EXPECT_EQ(hint->find_child("Text")->get_component<Text>()->text, "Y") << "the controller's button";
  KeyBindings::set_key(Action::SeatBelt, Key::K);
  tap(Key::Escape);
  EXPECT_FALSE(hint->active_in_hierarchy()) << "the pause panel covers the button: its key does nothing now";
  tap(Key::Escape);
  EXPECT_TRUE(hint->active_in_hierarchy());
  EXPECT_EQ(hint->find_child("Text")->get_component<Text>()->text, "K");
  eng.input().begin_frame();
  eng.input().set_touch(0, Vec2(5, 5), TouchPhase::Began);
  eng.frame(1.0f / 60.0f);
  EXPECT_FALSE(hint->active_in_hierarchy()) << "a touch hides the hints";
}

TEST_F(GameplayKeys, OnScreenDrivingControlsComeWithATouchAndGoWithAKeyWhileTheGamesButtonsStay) {
  game_manager_awake = false;
  load_game_play();
  frames(1);
  const char* touch_only[] = {"Racebtn", "BrakeBtn", "Leftbtn", "Rightbtn"};
  auto see_through = [&](const char* name) {
    const auto* g = at(kRcc + name).get_component<CanvasGroup>();
    return g && g->alpha == 0.0f && !g->blocks_raycasts;
  };
  for (const char* n : touch_only) EXPECT_TRUE(see_through(n)) << n << ": put away on a desktop with keys";
  EXPECT_FALSE(see_through("SeatBelt")) << "the game's own buttons stay";
  EXPECT_TRUE(at(kRcc + "Racebtn").active_in_hierarchy()) << "put away, not hidden: the boost still holds it";

  const Vec2 left = at(kRcc + "Leftbtn").get_component<Graphic>()->screen_rect().center();
  eng.input().begin_frame();
  eng.input().set_touch(0, left, TouchPhase::Began);
  eng.frame(1.0f / 60.0f);
  frames(1);
  for (const char* n : touch_only) EXPECT_FALSE(see_through(n)) << n << ": back after a touch";
  tap(Key::Up);
  for (const char* n : touch_only) EXPECT_TRUE(see_through(n)) << n << ": away again after a key";

  TouchOnly::always_shown = true;
  frames(1);
  for (const char* n : touch_only) EXPECT_FALSE(see_through(n)) << n << ": chosen in the settings";
  TouchOnly::always_shown = false;
}

const std::string kMenu = "Main_Menu/Main_Menu/Canvas/";

TEST_F(GameplayKeys, TheMenuWalksByKeysFitsEveryWindowAndAControllerAloneReachesALevel) {
  register_classic_scenes();
  eng.load_scene_now(eng.scene_index("Main_Menu"));
  frames(1);
  tap(Key::Right);
  EXPECT_EQ(ui_system.nav_focus(), &at(kMenu + "Main_Menu_Panel/Start_Btn")) << "the first key takes the main choice";
  tap(Key::Down);
  EXPECT_EQ(ui_system.nav_focus()->name(), "Settings_Btn");
  tap(Key::Down);
  tap(Key::Down);
  EXPECT_EQ(ui_system.nav_focus()->name(), "Exit_Btn");
  tap(Key::Down);
  EXPECT_EQ(ui_system.nav_focus()->name(), "Privacy_Btn") << "the nearest below";
  tap(Key::Right);
  EXPECT_EQ(ui_system.nav_focus()->name(), "More_Games_Btn");
  tap(Key::Up);
  EXPECT_EQ(ui_system.nav_focus()->name(), "Exit_Btn");

  expect_inside_window("Main_Menu/Main_Menu/Canvas");

  // The controller's A on each panel's main choice, panel after panel, to a level loading.
  for (int i = 0; i < 3; ++i) pad_tap(PadButton::DPadUp);
  ASSERT_EQ(ui_system.nav_focus()->name(), "Start_Btn");
  struct Step {
    const char* focused;
    const char* arrives;
  };
  for (const Step& st : {Step{"Main_Menu_Panel/Start_Btn", "Vehicle_Selection_Panel"},
                         Step{"Vehicle_Selection_Panel/Play_Btn", "Mode_Selection_Panel"},
                         Step{"Mode_Selection_Panel/Mode1_Btn", "Weather_Selection_Panel"},
                         Step{"Weather_Selection_Panel/Day_Btn", "Levelselection_MD1"}}) {
    // A fresh panel: its main choice has the focus before any move.
    EXPECT_EQ(ui_system.nav_focus(), &at(kMenu + st.focused)) << st.focused;
    pad_tap(PadButton::A);
    run(2.5f);
    EXPECT_TRUE(shown(kMenu + st.arrives)) << "A on " << st.focused;
  }
  EXPECT_EQ(ui_system.nav_focus(), &at(kMenu + "Levelselection_MD1/Level_0"));
  pad_tap(PadButton::A);
  EXPECT_TRUE(shown(kMenu + "Loading_Panel")) << "the controller's A pressed the focused level";
  EXPECT_FALSE(eng.quit_requested());
}

// Escape on each panel is that panel's way back; at the root it asks before leaving, and only "yes"
// leaves.
TEST_F(GameplayKeys, EscapeOnEachMenuPanelGoesBackAndAtTheRootAsksBeforeQuitting) {
  register_classic_scenes();
  struct Case {
    const char* panel;
    const char* back_to;  // empty: the panel closes over the main panel
  };
  const Case cases[] = {{"Vehicle_Selection_Panel", "Main_Menu_Panel"},
                        {"Mode_Selection_Panel", "Vehicle_Selection_Panel"},
                        {"Weather_Selection_Panel", "Mode_Selection_Panel"},
                        {"Levelselection_MD1", "Weather_Selection_Panel"},
                        {"Levelselection_Parking", "Mode_Selection_Panel"},
                        {"Levelselection_MD4", "Weather_Selection_Panel"},
                        {"Settings_Panel", ""},
                        {"Not_Enough_Cashh_Panel", ""},
                        {"Exit_Panel", "Main_Menu_Panel"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    eng.load_scene_now(eng.scene_index("Main_Menu"));
    frames(1);
    if (*c.back_to) at(kMenu + "Main_Menu_Panel").set_active(false);
    at(kMenu + c.panel).set_active(true);
    frames(1);
    tap(Key::Escape);
    run(2.5f);
    EXPECT_FALSE(shown(kMenu + c.panel));
    EXPECT_TRUE(shown(kMenu + (*c.back_to ? c.back_to : "Main_Menu_Panel")));
    EXPECT_FALSE(eng.quit_requested());
  }

  eng.load_scene_now(eng.scene_index("Main_Menu"));
  frames(1);
  tap(Key::Escape);
  run(2.5f);
  ASSERT_TRUE(shown(kMenu + "Exit_Panel")) << "Escape on the main panel is its QUIT";
  EXPECT_FALSE(eng.quit_requested());
  tap(Key::Return);
  run(2.5f);
  EXPECT_FALSE(eng.quit_requested()) << "the keys start on NO: a stray Enter stays";
  EXPECT_TRUE(shown(kMenu + "Main_Menu_Panel"));
  tap(Key::Escape);
  run(2.5f);
  tap(Key::Left);
  EXPECT_EQ(ui_system.nav_focus()->name(), "Yes_Btn");
  tap(Key::Return);
  EXPECT_TRUE(eng.quit_requested());
}

TEST_F(GameplayKeys, TheControlsScreenBindsTheNextKeyKeepsItAndResets) {
  register_classic_scenes();
  eng.load_scene_now(eng.scene_index("Main_Menu"));
  frames(1);
  const std::string panel = kMenu + "Controls_Panel";
  click(kMenu + "Main_Menu_Panel/Settings_Btn");
  frames(1);
  ASSERT_TRUE(shown(kMenu + "Settings_Panel"));
  click(kMenu + "Settings_Panel/Keys_Btn");
  frames(1);
  ASSERT_TRUE(shown(panel));
  auto key_label = [&](const char* action) {
    return at(panel + "/Window/Key_" + action + "/Text").get_component<Text>()->text;
  };
  EXPECT_EQ(key_label("accelerate"), "↑  W");
  EXPECT_EQ(key_label("seat_belt"), "B");
  // Every action's row stands clear of the buttons along the bottom.
  const float bottom_row = at(panel + "/Window/Reset").get_component<RectTransform>()->screen_rect().min.y;
  for (size_t i = 0; i < size_t(Action::Count); ++i) {
    const std::string row = panel + "/Window/Key_" + KeyBindings::name(Action(i));
    EXPECT_LT(at(row).get_component<RectTransform>()->screen_rect().max.y, bottom_row) << row;
  }

  click(panel + "/Window/Key_seat_belt");
  EXPECT_EQ(key_label("seat_belt"), "...");
  tap(Key::K);
  EXPECT_EQ(key_label("seat_belt"), "K");
  EXPECT_EQ(prefs->get_string("Binding_seat_belt"), "k") << "kept in the saved store at once";

  click(panel + "/Window/Key_horn");
  tap(Key::Escape);
  EXPECT_EQ(key_label("horn"), "H") << "Escape keeps the key";
  EXPECT_TRUE(shown(panel)) << "and is not the panel's back while a key is awaited";
  EXPECT_FALSE(eng.quit_requested());

  // By keys alone: the focus is on the panel; Enter on a key button waits, the next key binds.
  tap(Key::Down);
  ASSERT_NE(ui_system.nav_focus(), nullptr);
  const std::string focused = ui_system.nav_focus()->name();
  tap(Key::Return);
  tap(Key::J);
  EXPECT_EQ(at(panel + "/Window/" + focused + "/Text").get_component<Text>()->text.substr(0, 1), "J") << focused;

  // The showroom's camera keys are rows of their own; a key its screen's other actions need is refused
  // with the reason, and the row keeps its key.
  EXPECT_EQ(key_label("showroom_left"), "A");
  EXPECT_EQ(key_label("home"), "M");
  click(panel + "/Window/Key_showroom_left");
  tap(Key::Q);
  EXPECT_EQ(key_label("showroom_left"), "A");
  EXPECT_EQ(at(panel + "/Window/Prompt").get_component<Text>()->text,
            "Q is taken by Left indicator: choose another key");
  EXPECT_FALSE(prefs->has_key("Binding_showroom_left"));
  click(panel + "/Window/Key_showroom_left");
  EXPECT_EQ(at(panel + "/Window/Prompt").get_component<Text>()->text.rfind("Press a key for Showroom: turn left", 0),
            0u);
  tap(Key::K);
  EXPECT_EQ(key_label("showroom_left"), "K");
  EXPECT_EQ(prefs->get_string("Binding_showroom_left"), "k");

  click(panel + "/Window/Reset");
  EXPECT_EQ(key_label("seat_belt"), "B");
  EXPECT_EQ(key_label("showroom_left"), "A");
  EXPECT_FALSE(prefs->has_key("Binding_seat_belt"));
  tap(Key::Escape);
  EXPECT_FALSE(shown(panel)) << "Escape is the panel's Back";
  EXPECT_TRUE(shown(kMenu + "Settings_Panel")) << "and only the panel's: the settings are under it";
  EXPECT_FALSE(eng.quit_requested());
}

}  // namespace
}  // namespace ks::test
