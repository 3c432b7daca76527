// The second generation on keys and a controller: its menu walked with a controller alone (showroom
// orbit, next car, buy and choose, a slider, down to a level), Escape on each kind of panel of the
// menu and the courses, and the course's buttons pressed by their keys with hints, the indicator held
// as its button is, the driving readout and the on-screen pedals put away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/key_bindings.h"
#include "engine/key_shortcut.h"
#include "engine/touch_only.h"
#include "game/GameAssets/Scripts/GamePlay.h"
#include "game/GameAssets/Scripts/MainMenu.h"
#include "game/NewGameAsset/Script/CameraRoation.h"
#include "game/saved_state/saved_keys.h"
#include "scenes/second/second_scenes.h"
#include "tests/scenes/screen_fixture.h"
#include "vehicle/driving_hud.h"
#include "vehicle/vehicle_controller.h"

namespace ks::test {
namespace {

const std::string kMenu = "Main_Menu/Canvas/";
const std::string kPanels = kMenu + "Panels/";

class SecondKeys : public ScreenFixture {
 public:
  void SetUp() override {
    ScreenFixture::SetUp();
    KeyBindings::reset();
    register_second_scenes(eng);
  }
  void TearDown() override {
    KeyBindings::reset();
    ScreenFixture::TearDown();
  }

  void key(Key k, bool down) {
    eng.input().begin_frame();
    eng.input().set_key(k, down);
    eng.frame(1.0f / 60.0f);
  }
  void tap(Key k) {
    key(k, true);
    key(k, false);
  }
  void pad_tap(PadButton b) {
    for (bool down : {true, false}) {
      eng.input().begin_frame();
      eng.input().set_pad_connected(true);
      eng.input().set_pad_button(b, down);
      eng.frame(1.0f / 60.0f);
    }
  }
  /// Frames with a controller stick or trigger held where it is.
  void pad_hold(PadAxis a, float v, float seconds) {
    for (int i = 0; i < int(seconds * 60.0f); ++i) {
      eng.input().begin_frame();
      eng.input().set_pad_connected(true);
      eng.input().set_pad_axis(a, v);
      eng.frame(1.0f / 60.0f);
    }
    eng.input().set_pad_axis(a, 0.0f);
  }
  std::string focus() { return ui_system.nav_focus() ? ui_system.nav_focus()->path() : std::string("(none)"); }

  void open_menu() {
    eng.load_scene_now(1);
    frames(2);
  }
  /// The menu, then down twice to the showroom's button and Enter.
  void open_showroom() {
    open_menu();
    tap(Key::Down);
    tap(Key::Down);
    tap(Key::Return);
  }
  /// A course with its instructions and start prompt taken by Enter, the car free to drive.
  void open_course(int mode) {
    prefs->set_int(saved_keys::SelectedMode, mode);
    eng.load_scene_now(2 + mode);
    frames(2);
    const std::string c = course() + "Canvas/";
    if (mode == 0) {
      ASSERT_TRUE(shown(c + "instructionpanel"));
      tap(Key::Return);
    }
    ASSERT_TRUE(shown(c + "letsbegintherace"));
    tap(Key::Return);
    run(2.5f);
    ASSERT_FALSE(shown(c + "letsbegintherace")) << "Enter on START";
    ASSERT_TRUE(shown(course() + "rcccanvas"));
  }
  std::string course() {
    return std::string(prefs->get_int(saved_keys::SelectedMode) == 0 ? "Driving" : "Parking") + "_Course/";
  }
};

TEST_F(SecondKeys, AControllerAloneWalksTheMenuTurnsTheShowroomBuysAndChoosesACarAndReachesALevel) {
  prefs->set_int(saved_keys::User_Coin, 100000);
  open_menu();
  pad_tap(PadButton::DPadDown);
  EXPECT_EQ(focus(), kPanels + "HomePanel/Home_PLAY") << "the first press takes the main choice";
  pad_tap(PadButton::DPadDown);
  ASSERT_EQ(focus(), kPanels + "HomePanel/Home_SHOWROOM");
  pad_tap(PadButton::A);
  ASSERT_TRUE(shown(kPanels + "ShowroomPanel"));
  frames(1);
  EXPECT_EQ(focus(), kPanels + "ShowroomPanel/select_vehicle_button") << "the owned car: SELECT";

  // The right stick turns the camera round the car; the arrows stay the focus's.
  auto* orbit = at("Main_Menu/rotatingcamera").get_component<CameraRoation>();
  const float yaw = orbit->x;
  pad_hold(PadAxis::RightX, 1.0f, 0.5f);
  EXPECT_NEAR(orbit->x - yaw, 45.0f, 3.0f) << "90 degrees a second";
  EXPECT_EQ(focus(), kPanels + "ShowroomPanel/select_vehicle_button");

  // RB (E) is the right-hand button: the next car, not owned, so BUY takes the focus.
  pad_tap(PadButton::RightShoulder);
  EXPECT_EQ(MainMenu::mm->currentvehicle, 1);
  frames(1);
  ASSERT_EQ(focus(), kPanels + "ShowroomPanel/buy_vehicle_button");
  pad_tap(PadButton::A);
  EXPECT_EQ(prefs->get_int(saved_keys::buyed_vehicle_key(1)), 1);
  frames(1);
  ASSERT_EQ(focus(), kPanels + "ShowroomPanel/select_vehicle_button");
  pad_tap(PadButton::A);
  EXPECT_EQ(prefs->get_int(saved_keys::SelectedVehicle), 1);
  ASSERT_TRUE(shown(kPanels + "HomePanel")) << "SELECT goes home";

  // Settings: the focus starts on the first control kind; down to the sound slider, right raises it.
  frames(1);
  pad_tap(PadButton::DPadDown);
  pad_tap(PadButton::DPadDown);
  ASSERT_EQ(focus(), kPanels + "HomePanel/Home_SETTINGS");
  pad_tap(PadButton::A);
  frames(1);
  EXPECT_EQ(focus(), kPanels + "SettingsPanel/ARROW");
  pad_tap(PadButton::DPadDown);
  ASSERT_EQ(focus(), kPanels + "SettingsPanel/SOUND");
  Slider* sound = at(kPanels + "SettingsPanel/SOUND").get_component<Slider>();
  const float before = sound->value();
  pad_tap(PadButton::DPadLeft);
  EXPECT_NEAR(sound->value(), before - 0.1f, 1e-4f);
  pad_tap(PadButton::B);
  ASSERT_TRUE(shown(kPanels + "HomePanel")) << "B is the panel's BACK";

  // A on each panel's main choice down to the first driving level.
  frames(1);
  for (const char* step : {"HomePanel/Home_PLAY", "ModePanel/Mode_Driving", "DrivingLevels/Level_0"}) {
    frames(1);
    EXPECT_EQ(focus(), kPanels + step);
    pad_tap(PadButton::A);
  }
  EXPECT_TRUE(shown(kMenu + "loading_panel"));
  EXPECT_EQ(prefs->get_int(saved_keys::SelectedMode), 0);
  EXPECT_FALSE(eng.quit_requested());
}

// Every rectangle of the menu and the course screens, the key hints, the quit question and the driving
// readout among them, stays inside the window from 4:3 to 21:9.
TEST_F(SecondKeys, TheMenuAndTheCourseScreensWithTheirHintsFitEveryWindow) {
  open_menu();
  EXPECT_GT(expect_inside_window("Main_Menu/Canvas"), 20u);
  open_course(0);
  EXPECT_GT(expect_inside_window("Driving_Course/Canvas"), 20u);
  EXPECT_GT(expect_inside_window("Driving_Course/rcccanvas"), 20u);
}

// On keys the showroom turns by A/D and tilts by W/S within the drag's limits, while the arrows keep
// moving the focus and leave the camera alone.
TEST_F(SecondKeys, InTheShowroomTheLetterKeysTurnTheCameraAndTheArrowsMoveTheFocus) {
  open_showroom();
  ASSERT_TRUE(shown(kPanels + "ShowroomPanel"));
  auto* orbit = at("Main_Menu/rotatingcamera").get_component<CameraRoation>();
  const float yaw = orbit->x;
  key(Key::D, true);
  run(1.0f);
  key(Key::D, false);
  EXPECT_NEAR(orbit->x - yaw, 90.0f, 3.0f);
  key(Key::W, true);
  run(2.0f);
  key(Key::W, false);
  EXPECT_FLOAT_EQ(orbit->y, 15.0f) << "tilted up to the drag's limit";
  const float turned = orbit->x;
  tap(Key::Left);
  tap(Key::Right);
  EXPECT_FLOAT_EQ(orbit->x, turned) << "the arrows are the focus's";
  tap(Key::Escape);
  ASSERT_TRUE(shown(kPanels + "HomePanel"));
  const float at_home = orbit->x;
  key(Key::D, true);
  run(0.5f);
  key(Key::D, false);
  EXPECT_FLOAT_EQ(orbit->x, at_home) << "off the showroom the camera stands still";
}

// The showroom's keys are the bindings table's: changed there, the new key turns the camera and the
// old one no longer does, while the level keeps steering by it.
TEST_F(SecondKeys, TheShowroomCameraFollowsItsKeysAsTheBindingsTableHasThem) {
  ASSERT_TRUE(KeyBindings::set_key(Action::ShowroomRight, Key::L));
  ASSERT_TRUE(KeyBindings::set_key(Action::ShowroomUp, Key::Num1));
  open_showroom();
  ASSERT_TRUE(shown(kPanels + "ShowroomPanel"));
  auto* orbit = at("Main_Menu/rotatingcamera").get_component<CameraRoation>();
  struct Case {
    Key key;
    float turn, tilt;  // degrees after half a second held
  };
  for (const Case& c : {Case{Key::D, 0.0f, 0.0f}, Case{Key::L, 45.0f, 0.0f}, Case{Key::A, -45.0f, 0.0f},
                        Case{Key::W, 0.0f, 0.0f}, Case{Key::Num1, 0.0f, 5.0f}}) {
    SCOPED_TRACE(key_name(c.key));
    orbit->y = 10.0f;  // mid-way between the tilt's limits
    const float x = orbit->x, y = orbit->y;
    key(c.key, true);
    run(0.5f);
    key(c.key, false);
    EXPECT_NEAR(orbit->x - x, c.turn, 2.0f);
    EXPECT_NEAR(orbit->y - y, c.tilt, 1.0f);
  }
  EXPECT_EQ(KeyBindings::get(Action::SteerRight).keys[1], Key::D) << "a level still steers by D";
}

// Escape (the controller's B) on each kind of panel is that panel's way back; on the home panel it
// asks before leaving, and only QUIT leaves.
TEST_F(SecondKeys, EscapeOnEachMenuPanelGoesBackAndAtHomeAsksBeforeQuitting) {
  // Panels by index: 0 home, 1 modes, 2 driving levels, 3 showroom, 4 settings, 5 parking levels.
  const char* names[] = {"HomePanel", "ModePanel", "DrivingLevels", "ShowroomPanel", "SettingsPanel", "ParkingLevels"};
  struct Case {
    int panel;
    int back_to;  // the panel shown after Escape
  };
  for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{5, 1}, Case{3, 0}, Case{4, 0}}) {
    SCOPED_TRACE(names[c.panel]);
    open_menu();
    MainMenu::mm->Activate_Panel(c.panel);
    frames(1);
    tap(Key::Escape);
    EXPECT_FALSE(shown(kPanels + names[c.panel]));
    EXPECT_TRUE(shown(kPanels + names[c.back_to]));
    EXPECT_FALSE(shown(kMenu + "QuitPanel"));
  }

  open_menu();
  tap(Key::Escape);
  ASSERT_TRUE(shown(kMenu + "QuitPanel")) << "Escape on home is its QUIT, which asks";
  EXPECT_EQ(focus(), kMenu + "QuitPanel/Window/Stay");
  tap(Key::Return);
  EXPECT_FALSE(shown(kMenu + "QuitPanel")) << "a stray Enter stays";
  EXPECT_FALSE(eng.quit_requested());
  pad_tap(PadButton::B);
  ASSERT_TRUE(shown(kMenu + "QuitPanel"));
  pad_tap(PadButton::B);
  EXPECT_FALSE(shown(kMenu + "QuitPanel")) << "B on the question is staying";
  tap(Key::Escape);
  tap(Key::Right);
  EXPECT_EQ(focus(), kMenu + "QuitPanel/Window/Quit");
  tap(Key::Return);
  EXPECT_TRUE(eng.quit_requested());
}

TEST_F(SecondKeys, EscapeOnEachCourseAndParkingJamPanelIsItsWayBack) {
  struct Case {
    const char* open;   // the GamePlay operation that brings the panel up ("" plays on)
    const char* panel;  // closed by Escape ("" none: the result panels stay up while the menu loads)
    const char* after;  // shown after Escape
  };
  const Case cases[] = {{"", "", "pause_panel"},
                        {"GamePause", "pause_panel", "../rcccanvas"},
                        {"GameSetting", "setting", "../rcccanvas"},
                        {"GameComplete", "", "loading_panel"},
                        {"GameFail", "", "loading_panel"}};
  for (int mode : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " " << c.panel);
      open_course(mode);
      const std::string canvas = course() + "Canvas/";
      if (*c.open) GamePlay::GP->call_op(c.open);
      frames(1);
      tap(Key::Escape);
      if (*c.panel) {
        EXPECT_FALSE(shown(canvas + c.panel));
      }
      const std::string after = c.after[0] == '.' ? course() + (c.after + 3) : canvas + c.after;
      EXPECT_TRUE(shown(after));
    }
  }

  // The parking jam: Escape pauses, and on its pause panel Escape resumes.
  eng.load_scene_now(4);
  frames(2);
  tap(Key::Escape);
  ASSERT_TRUE(shown("ParkingJam/Canvas/Pause_Panel"));
  EXPECT_EQ(focus(), "ParkingJam/Canvas/Pause_Panel/resume");
  tap(Key::Escape);
  EXPECT_FALSE(shown("ParkingJam/Canvas/Pause_Panel"));
  EXPECT_TRUE(shown("ParkingJam/Canvas/TETORIAL_CONVAS"));
}

TEST_F(SecondKeys, TheStartPromptNamesTheControlsOfTheDeviceInUse) {
  prefs->set_int(saved_keys::SelectedMode, 1);
  eng.load_scene_now(3);
  frames(2);
  const Text* line = at("Parking_Course/Canvas/letsbegintherace/Keys").get_component<Text>();
  EXPECT_EQ(line->text.rfind("Arrows or WASD", 0), 0u) << line->text;
  pad_tap(PadButton::DPadLeft);
  EXPECT_EQ(line->text.rfind("Right trigger", 0), 0u) << line->text;
  tap(Key::Left);
  EXPECT_EQ(line->text.rfind("Arrows or WASD", 0), 0u) << line->text;
}

TEST_F(SecondKeys, OnTheCourseEachButtonHasItsKeyAndHintAndTheIndicatorIsHeldAsItsButton) {
  open_course(0);
  const std::string c = course() + "Canvas/";
  const std::string rcc = course() + "rcccanvas/";
  VehicleController* car = VehicleController::active_player();
  ASSERT_NE(car, nullptr);

  // The hints show the bound keys, and only where the key works.
  auto hint = [&](const std::string& path) {
    GameObject* h = at(path).find_child("KeyHint");
    return h && h->active_in_hierarchy() ? h->find_child("Text")->get_component<Text>()->text : std::string();
  };
  frames(1);
  EXPECT_EQ(hint(c + "PauseButton"), "P");
  EXPECT_EQ(hint(c + "SettingButton"), "O");
  EXPECT_EQ(hint(rcc + "IndicatorLeft"), "Q");
  EXPECT_EQ(hint(rcc + "IndicatorRight"), "E");

  // Q holds the left indicator on as a finger on its button does; E while it is on switches to right.
  key(Key::Q, true);
  frames(5);
  EXPECT_EQ(car->indicator, Indicator::Left);
  key(Key::E, true);
  EXPECT_EQ(car->indicator, Indicator::Right);
  key(Key::E, false);
  key(Key::Q, false);
  EXPECT_EQ(car->indicator, Indicator::Off) << "let go: off, as the button's release";

  // The readout shows the car's speed; the pedals and steering buttons are put away for the keys.
  key(Key::Up, true);
  run(3.0f);
  auto* hud = at(rcc + "Speedometer").get_component<DrivingHud>();
  EXPECT_GT(hud->shown_speed(), 10);
  EXPECT_NEAR(hud->shown_speed(), car->speed_kmh(), 1.0f);
  key(Key::Up, false);
  for (const char* pedal : {"Racebtn", "BrakeBtn", "Leftbtn", "Rightbtn"}) {
    const auto* t = at(rcc + "RCC_Controls/" + pedal).get_component<TouchOnly>();
    ASSERT_NE(t, nullptr) << pedal;
    EXPECT_FALSE(t->visible()) << pedal << ": put away while the keys drive";
  }

  // O opens the settings and closes them again; P pauses and resumes; R on the pause panel restarts.
  tap(Key::O);
  EXPECT_TRUE(shown(c + "setting"));
  EXPECT_EQ(hint(c + "PauseButton"), "") << "covered by the panel: no hint, no key";
  tap(Key::P);
  EXPECT_FALSE(shown(c + "pause_panel"));
  tap(Key::O);
  EXPECT_FALSE(shown(c + "setting"));
  tap(Key::P);
  ASSERT_TRUE(shown(c + "pause_panel"));
  EXPECT_EQ(focus(), c + "pause_panel/GameResume");
  EXPECT_EQ(hint(c + "pause_panel/GameRestart"), "R");
  pad_tap(PadButton::Start);
  EXPECT_FALSE(shown(c + "pause_panel")) << "the controller's Start resumes";
  pad_tap(PadButton::Start);
  ASSERT_TRUE(shown(c + "pause_panel"));
  EXPECT_EQ(hint(c + "pause_panel/GameRestart"), "Y") << "the controller's button once it is in use";
  tap(Key::R);
  EXPECT_TRUE(shown(c + "loading_panel")) << "R restarts";
}

// Escape is the pause panel's RESUME; its HOME has M (the controller's X), as on the classic pause
// panel, and the result panels' HOME stays their Escape.
TEST_F(SecondKeys, OnThePausePanelHomeHasItsOwnKeyAndController) {
  auto hint = [&](const std::string& path) {
    GameObject* h = at(path).find_child("KeyHint");
    return h && h->active_in_hierarchy() ? h->find_child("Text")->get_component<Text>()->text : std::string();
  };
  for (int mode : {0, 1}) {
    for (const bool pad : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << (pad ? " controller" : " keys"));
      open_course(mode);
      const std::string c = course() + "Canvas/";
      tap(Key::M);
      EXPECT_FALSE(shown(c + "loading_panel")) << "no pause panel, no HOME";
      pad ? pad_tap(PadButton::Start) : tap(Key::P);
      ASSERT_TRUE(shown(c + "pause_panel"));
      EXPECT_EQ(focus(), c + "pause_panel/GameResume") << "RESUME keeps the focus";
      EXPECT_EQ(hint(c + "pause_panel/BackToHome"), pad ? "X" : "M");
      pad ? pad_tap(PadButton::X) : tap(Key::M);
      EXPECT_TRUE(shown(c + "loading_panel"));
      EXPECT_EQ(GamePlay::GP->scene_index, 1) << "home, the menu's build index";
    }
  }
  open_course(0);
  GamePlay::GP->call_op("GameComplete");
  frames(1);
  EXPECT_EQ(hint(course() + "Canvas/complete_panel/BackToHome"), "Esc");

  // The parking jam's pause panel too.
  eng.load_scene_now(4);
  frames(2);
  tap(Key::P);
  ASSERT_TRUE(shown("ParkingJam/Canvas/Pause_Panel"));
  EXPECT_EQ(hint("ParkingJam/Canvas/Pause_Panel/home"), "M");
  tap(Key::M);
  run(3.0f);
  EXPECT_EQ(loaded_scenes(), std::vector<std::string>{"Main_Menu"});
}

}  // namespace
}  // namespace ks::test
