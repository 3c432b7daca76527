// The classic gameplay screen: every UI field of Game_Manager is set to an object named after it, the
// objects start shown or hidden as the level expects, every button reaches its operation through a
// real tap, and the buttons of each screen state are not covered by one another.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/screen_fade.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/saved_state/saved_keys.h"
#include "game/stations/RCC_CONVAS_MANGE.h"
#include "tests/scenes/screen_fixture.h"
#include "vehicle/onscreen_controls.h"
#include "vehicle/pedal_button.h"

namespace ks::test {
namespace {

using GameplayScreen = ScreenFixture;

// Pairs the name a field should carry with the object the field really holds. The object is null
// when the field was never set, so a failing check can still say which field it was.
struct Field {
  const char* name;
  GameObject* object;
};

// Flattens the controller's typed references into one list that a loop can check. The list is
// written by hand, so a UI field added to Game_Manager is covered only after a row is added here.
std::vector<Field> ui_fields(const Game_Manager& gm) {
  // Text fields refer to a component, so this steps to the object carrying it. An unset reference
  // becomes null instead of being dereferenced, which lets the test report it by name.
  auto text_object = [](const Ref<Text>& t) { return t ? &t->object() : nullptr; };
  return {
      {"Rcc_convas", gm.Rcc_convas.get()},
      {"Nos_Button_AD", gm.Nos_Button_AD.get()},
      {"Nos_Button_Use", gm.Nos_Button_Use.get()},
      {"Ad_Not_available", gm.Ad_Not_available.get()},
      {"Complete_Panel", gm.Complete_Panel.get()},
      {"Failed_Panel", gm.Failed_Panel.get()},
      {"Pause_Panel", gm.Pause_Panel.get()},
      {"Complete_Other_Obj", gm.Complete_Other_Obj.get()},
      {"points_text", text_object(gm.points_text)},
      {"Total_Points_text", text_object(gm.Total_Points_text)},
      {"FadeImg", gm.FadeImg.get()},
      {"EnterVehicleBtn", gm.EnterVehicleBtn.get()},
      {"ExitVehicleBtn", gm.ExitVehicleBtn.get()},
      {"ExitVehicleBtnFinish", gm.ExitVehicleBtnFinish.get()},
      {"Rule_Followd_img", gm.Rule_Followd_img.get()},
      {"Rule_Not_Followd_img", gm.Rule_Not_Followd_img.get()},
      {"RED_BGIMG", gm.RED_BGIMG.get()},
      {"GREEN_BGIMG", gm.GREEN_BGIMG.get()},
      {"Before_Finishtxt", gm.Before_Finishtxt.get()},
      {"Before_Finish_Confiti", gm.Before_Finish_Confiti.get()},
      {"SeatBltDone", gm.SeatBltDone.get()},
      {"SeatBletNotDone", gm.SeatBletNotDone.get()},
      {"Next_Button", gm.Next_Button.get()},
      {"HeadLightOn", gm.HeadLightOn.get()},
      {"HeadLightOff", gm.HeadLightOff.get()},
      {"HealthTxt", text_object(gm.HealthTxt)},
      {"RaceBtnRcc", gm.RaceBtnRcc.get()},
      {"Time_Image", gm.Time_Image.get()},
  };
}

// Climbs the parent chain from the object's own parent until the root, whose parent is null. The
// walk skips the object itself, so an object does not count as being under itself.
bool under(const GameObject& o, const GameObject& ancestor) {
  for (const GameObject* p = o.parent(); p; p = p->parent())
    if (p == &ancestor) return true;
  return false;
}

TEST_F(GameplayScreen, EveryScreenFieldIsSetToAnObjectNamedAfterItUnderTheCanvas) {
  game_manager_awake = false;  // the screen as built, before the level's set-up changes it
  load_game_play();
  ASSERT_NE(screen.canvas, nullptr);
  EXPECT_EQ(screen.canvas->name(), "Canvas");
  EXPECT_EQ(screen.canvas->parent(), nullptr);
  EXPECT_EQ(screen.canvas->get_component<Canvas>()->reference_resolution, Vec2(1280, 720));
  for (const Field& f : ui_fields(*gm)) {
    SCOPED_TRACE(f.name);
    // Fatal on purpose, because the next two checks dereference the object. The first unset field
    // ends the test and the rows after it are not looked at.
    ASSERT_NE(f.object, nullptr);
    EXPECT_EQ(f.object->name(), f.name);
    // A matching name alone could belong to an object elsewhere in the scene, so the place in the
    // hierarchy is checked as well.
    EXPECT_TRUE(under(*f.object, *screen.canvas));
  }
  // What the other components point at.
  ASSERT_NE(screen.time_text, nullptr);
  EXPECT_EQ(screen.time_text->object().name(), "TimeText");
  ASSERT_NE(screen.blur_img, nullptr);
  EXPECT_EQ(screen.blur_img->name(), "BlurImg");
  ASSERT_NE(screen.race_pedal, nullptr);
  EXPECT_EQ(screen.race_pedal->pedal, PedalButton::Pedal::Throttle);
  ASSERT_NE(screen.gear_forward_mark, nullptr);
  ASSERT_NE(screen.gear_reverse_mark, nullptr);
}

// Names do not protect these objects: they are reached by child index or through a parent.
// Reordering a banner's children or moving the health text to another parent breaks them even
// though every reference stays set.
TEST_F(GameplayScreen, ObjectsFoundByPositionAreWhereTheControllerLooks) {
  game_manager_awake = false;
  load_game_play();
  // The stations write into the Text on the second child of each banner.
  for (GameObject* banner : {gm->Rule_Followd_img.get(), gm->Rule_Not_Followd_img.get()}) {
    SCOPED_TRACE(banner->name());
    // The index 1 used next is valid only with two or more children, so a shorter banner must stop
    // the test here.
    ASSERT_GE(banner->child_count(), 2u);
    EXPECT_NE(banner->child(1)->get_component<Text>(), nullptr);
  }
  // The health counter is shown and hidden through the parent of its text: a panel of its own.
  GameObject* health_panel = gm->HealthTxt->object().parent();
  // If the text sat directly on the canvas, hiding its parent would hide the whole screen with it.
  EXPECT_NE(health_panel, screen.canvas);
  EXPECT_EQ(health_panel->name(), "Health_Panel");
  // The driving controls: their own touch-blocking switch, and the four buttons' references.
  GameObject* rcc = gm->Rcc_convas.get();
  EXPECT_NE(rcc->get_component<CanvasGroup>(), nullptr);
  auto* refs = rcc->get_component<RCC_CONVAS_MANGE>();
  // The four button checks below read through this pointer, so a missing component has to end the
  // test.
  ASSERT_NE(refs, nullptr);
  EXPECT_EQ(refs->Racebtn->name(), "Racebtn");
  EXPECT_EQ(refs->BrakeBtn->name(), "BrakeBtn");
  EXPECT_EQ(refs->Leftbtn->name(), "Leftbtn");
  EXPECT_EQ(refs->Rightbtn->name(), "Rightbtn");
  // Station scenes switch the package's boost button off through its Selectable.
  EXPECT_NE(gm->RaceBtnRcc->get_component<Selectable>(), nullptr);
}

TEST_F(GameplayScreen, StartsWithPanelsBannersAndPhaseButtonsHidden) {
  game_manager_awake = false;
  load_game_play();
  const std::vector<std::pair<GameObject*, bool>> expected = {
      {gm->Complete_Panel.get(), false},
      {gm->Failed_Panel.get(), false},
      {gm->Pause_Panel.get(), false},
      {gm->Complete_Other_Obj.get(), false},
      {gm->Rule_Followd_img.get(), false},
      {gm->Rule_Not_Followd_img.get(), false},
      {gm->RED_BGIMG.get(), false},
      {gm->GREEN_BGIMG.get(), false},
      {gm->SeatBletNotDone.get(), false},
      {gm->SeatBltDone.get(), false},
      {gm->HeadLightOn.get(), true},
      {gm->HeadLightOff.get(), false},
      {gm->Nos_Button_AD.get(), true},
      {gm->Nos_Button_Use.get(), false},
      {gm->EnterVehicleBtn.get(), false},
      {gm->ExitVehicleBtn.get(), false},
      {gm->ExitVehicleBtnFinish.get(), false},
      {gm->FadeImg.get(), false},
      {gm->Before_Finishtxt.get(), false},
      {gm->Before_Finish_Confiti.get(), false},
      {gm->Ad_Not_available.get(), false},
      {gm->Time_Image.get(), false},
      {gm->HealthTxt->object().parent(), false},
      {screen.blur_img, false},
      {gm->Rcc_convas.get(), true},
  };
  for (auto [o, on] : expected) EXPECT_EQ(o->active_in_hierarchy(), on) << o->name();
}

// Every button of a screen state is on top at its own centre: nothing else of that state covers it.
struct ScreenState {
  const char* name;
  // These are switched on for the state and off again after it. A button that is visible for
  // another reason, such as Pause_Btn, appears only in the second list.
  std::vector<const char*> shown;    // objects shown for this state (under Game_Play/Canvas/)
  std::vector<const char*> buttons;  // what the player must be able to press
};

TEST_F(GameplayScreen, ButtonsOfEachScreenStateAreNotCovered) {
  eng.set_platform(Platform::Mobile);  // as a touch player sees it: the pedals are up too
  load_game_play();
  frames(1);
  // The skip button follows the cutscene: it plays only in the cutscene state.
  gm->Current_Cut_Scene = &eng.active_scene()->create("Cutscene").add_component<CutscenePlayer>();
  const std::vector<ScreenState> states = {
      {"driving",
       {"ExitVehicleBtn"},
       {"Pause_Btn", "ExitVehicleBtn", "Rcc_convas/RCC_Controls/Racebtn", "Rcc_convas/RCC_Controls/BrakeBtn",
        "Rcc_convas/RCC_Controls/SeatBelt", "Rcc_convas/RCC_Controls/Horn", "Rcc_convas/RCC_Controls/HeadLightOn",
        "Rcc_convas/RCC_Controls/Drive_Forward", "Rcc_convas/RCC_Controls/Drive_Reverse",
        "Rcc_convas/RCC_Controls/Control_Change", "Rcc_convas/RCC_Controls/RaceBtnRcc/Nos_Button_AD"}},
      {"walking", {"EnterVehicleBtn"}, {"Pause_Btn", "EnterVehicleBtn"}},
      {"cutscene", {}, {"Pause_Btn", "Skip_Cutscene"}},
      {"finish", {"ExitVehicleBtnFinish"}, {"Pause_Btn", "ExitVehicleBtnFinish"}},
      {"paused",
       {"Pause_Panel"},
       {"Pause_Panel/Window/Resume", "Pause_Panel/Window/Home", "Pause_Panel/Window/Restart"}},
      {"completed",
       {"Complete_Panel", "Complete_Other_Obj"},
       {"Complete_Panel/Window/Home", "Complete_Panel/Window/Restart", "Complete_Panel/Window/Next_Button"}},
      {"failed", {"Failed_Panel"}, {"Failed_Panel/Window/Home", "Failed_Panel/Window/Restart"}},
  };
  for (const ScreenState& st : states) {
    SCOPED_TRACE(st.name);
    gm->Rcc_convas->set_active(std::string(st.name) == "driving");
    gm->CutScneEnded = std::string(st.name) != "cutscene";
    for (const char* p : st.shown) at(std::string("Game_Play/Canvas/") + p).set_active(true);
    frames(1);
    for (const char* b : st.buttons) {
      GameObject& button = at(std::string("Game_Play/Canvas/") + b);
      ASSERT_TRUE(button.active_in_hierarchy()) << b;
      const Rect2 r = button.get_component<Graphic>()->screen_rect();
      EXPECT_EQ(UiSystem::instance()->target_at(r.center()), &button) << b << " is covered";
    }
    for (const char* p : st.shown) at(std::string("Game_Play/Canvas/") + p).set_active(false);
  }
}

// The two waits lie on either side of half a second: after 0.3 s the image must still be active,
// and after 0.6 s it must have switched itself off.
TEST_F(GameplayScreen, FadeCoversTheScreenAndHidesItselfHalfASecondLater) {
  load_game_play();
  frames(1);
  GameObject& fade = *gm->FadeImg.get();
  EXPECT_NE(fade.get_component<ScreenFade>(), nullptr);
  fade.set_active(true);
  // No frame runs between activation and this check, so becoming active must itself set full
  // cover. Waiting for the next update would let the scene show through for a frame.
  EXPECT_EQ(fade.get_component<Image>()->color.a, 1.0f);
  run(0.3f);
  EXPECT_TRUE(fade.active_self());
  // An even fade over 0.5 s would leave an alpha of 0.4 after 0.3 s. The limit of 0.6 leaves room
  // for the step size of the frames.
  EXPECT_LT(fade.get_component<Image>()->color.a, 0.6f);
  run(0.3f);
  EXPECT_FALSE(fade.active_self());
  // Shown again, it starts from fully covered.
  fade.set_active(true);
  EXPECT_EQ(fade.get_component<Image>()->color.a, 1.0f);
}

// The press is built by hand from input calls, because the test has to look at the pedal while the
// finger is still down. Press and release therefore fall in two separate engine frames.
TEST_F(GameplayScreen, BrakePedalHoldsTheHardBrakeWhilePressed) {
  load_game_play();
  frames(1);
  gm->Rcc_convas->set_active(true);
  GameObject& pedal = at("Game_Play/Canvas/Rcc_convas/RCC_Controls/BrakeBtn");
  const Rect2 r = pedal.get_component<Graphic>()->screen_rect();
  // Both halves keep the same order: begin the input frame, set the new pointer state, then run
  // the engine so that the UI sees the change in that frame.
  eng.input().begin_frame();
  eng.input().set_pointer_position(r.center());
  eng.input().set_mouse_button(0, true);
  eng.frame(1.0f / 60.0f);
  EXPECT_EQ(brake->downs, 1);
  // Zero releases after the press frame shows that the brake is held and not merely pulsed.
  EXPECT_EQ(brake->ups, 0);
  EXPECT_TRUE(pedal.get_component<PedalButton>()->pressed);
  eng.input().begin_frame();
  // The pointer is not moved, so the release happens over the pedal.
  eng.input().set_mouse_button(0, false);
  eng.frame(1.0f / 60.0f);
  EXPECT_EQ(brake->ups, 1);
}

// Walks through three situations in order: no cutscene set by the test, one that is playing, and
// one that has ended. Each change is followed by a frame before the button is read.
TEST_F(GameplayScreen, SkipButtonIsThereOnlyWhileTheOpeningCutscenePlays) {
  load_game_play();
  frames(1);
  GameObject& skip = at("Game_Play/Canvas/Skip_Cutscene");
  EXPECT_FALSE(skip.active_self());
  GameObject& cut = eng.active_scene()->create("Cutscene");
  gm->Current_Cut_Scene = &cut.add_component<CutscenePlayer>();
  // The button needs both conditions: a cutscene to be set and this flag to be false.
  gm->CutScneEnded = false;
  frames(1);
  EXPECT_TRUE(skip.active_self());
  gm->CutScneEnded = true;
  frames(1);
  EXPECT_FALSE(skip.active_self());
}

// What appears is the Image component on the parent of the time text, so the test reads the
// component's enabled switch and not whether the object is active.
TEST_F(GameplayScreen, CountdownPanelAppearsOnceATimerWritesIntoIt) {
  load_game_play();
  frames(1);
  Image* panel = screen.time_text->object().parent()->get_component<Image>();
  EXPECT_FALSE(panel->enabled());
  // The test writes the text itself and starts no timer, so the panel has to react to the text's
  // content alone.
  screen.time_text->set_text("2:05");
  frames(1);
  EXPECT_TRUE(panel->enabled());
}

TEST_F(GameplayScreen, ParkingLevelShowsHealthAndTakesTheBoostPadAway) {
  // The saved mode and the level number are set before loading because the level is set up from
  // them. Level 12 lies in the range 10 to 19, which holds the parking levels.
  prefs->set_int(saved_keys::ParkingMode, 1);
  scene_level = 12;
  load_game_play();
  frames(2);
  EXPECT_TRUE(gm->HealthTxt->object().parent()->active_in_hierarchy());
  // This button is a child of RaceBtnRcc, which is why the pad is taken away by disabling its
  // Image: the check that follows looks at that component and not at the object's active state.
  EXPECT_FALSE(gm->Nos_Button_AD->active_self());
  // With neither of the game's boost buttons offered, the package's pad under them goes too.
  EXPECT_FALSE(gm->RaceBtnRcc->get_component<Image>()->enabled());
}

// The switch is tried in both directions, since a link that only ever disabled the button would
// leave boost dead after a station scene. The value is carried over during a frame, hence a frame
// after each change.
TEST_F(GameplayScreen, BoostButtonsFollowThePackageButtonsInteractableSwitch) {
  load_game_play();
  frames(1);
  gm->RaceBtnRcc->get_component<Selectable>()->interactable = false;  // a station scene plays
  frames(1);
  EXPECT_FALSE(gm->Nos_Button_AD->get_component<Selectable>()->interactable);
  gm->RaceBtnRcc->get_component<Selectable>()->interactable = true;
  frames(1);
  EXPECT_TRUE(gm->Nos_Button_AD->get_component<Selectable>()->interactable);
}

// The references are compared by address, so an object that merely looks the same or has the same
// name does not pass.
TEST_F(GameplayScreen, DrivingAidsLeftUnwiredGetTheScreensObjectsOnTheFirstFrame) {
  load_game_play();
  // Establishes the starting point: loading alone leaves the reference empty, so what is found
  // afterwards was put there by the frame.
  EXPECT_FALSE(boost->BlurImg);
  frames(1);
  EXPECT_EQ(boost->BlurImg.get(), screen.blur_img);
  EXPECT_EQ(boost->RACEBTN.get(), screen.race_pedal);
  // The pairing is easy to swap: RED holds the forward mark and GREEN the reverse mark.
  EXPECT_EQ(gears->RED.get(), screen.gear_forward_mark);
  EXPECT_EQ(gears->GREEN.get(), screen.gear_reverse_mark);
}

// ------------------------------------------------------------------------------------ taps

struct TapCase {
  const char* name;
  const char* path;                            // under Game_Play/Canvas/
  std::function<void(ScreenFixture&)> before;  // the state the tap needs
  std::function<void(ScreenFixture&)> check;   // after the tap and one frame
};
// Named in the test's output by its button, not as a dump of its bytes.
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

std::vector<TapCase> tap_cases() {
  auto show = [](const char* path) {
    return [path](ScreenFixture& f) { f.at(std::string("Game_Play/Canvas/") + path).set_active(true); };
  };
  auto driving = [](ScreenFixture& f) { f.gm->Rcc_convas->set_active(true); };
  return {
      {"pause", "Pause_Btn", nullptr, [](ScreenFixture& f) { EXPECT_TRUE(f.gm->Pause_Panel->active_self()); }},
      {"resume", "Pause_Panel/Window/Resume",
       [](ScreenFixture& f) {
         f.gm->Pause_Panel->set_active(true);
         f.eng.set_time_scale(0);
       },
       [](ScreenFixture& f) {
         EXPECT_FALSE(f.gm->Pause_Panel->active_self());
         EXPECT_EQ(f.eng.time_scale(), 1.0f);
       }},
      {"pause home", "Pause_Panel/Window/Home", show("Pause_Panel"),
       [](ScreenFixture& f) { EXPECT_EQ(f.loaded_scenes(), std::vector<std::string>{"Main_Menu"}); }},
      {"failed restart", "Failed_Panel/Window/Restart",
       [](ScreenFixture& f) {
         f.gm->Failed_Panel->set_active(true);
         f.prefs->set_int(saved_keys::Night, 1);
       },
       [](ScreenFixture& f) {
         EXPECT_EQ(f.loaded_scenes(), (std::vector<std::string>{"Game_Play", "Game_Play_NightE"}));
       }},
      {"failed home", "Failed_Panel/Window/Home", show("Failed_Panel"),
       [](ScreenFixture& f) { EXPECT_EQ(f.loaded_scenes(), std::vector<std::string>{"Main_Menu"}); }},
      {"complete next", "Complete_Panel/Window/Next_Button", show("Complete_Panel"),
       [](ScreenFixture& f) {
         EXPECT_TRUE(Main_Menu::IsNextLevel);
         EXPECT_EQ(f.loaded_scenes(), std::vector<std::string>{"Main_Menu"});
       }},
      {"complete restart", "Complete_Panel/Window/Restart",
       [](ScreenFixture& f) {
         f.gm->Complete_Panel->set_active(true);
         f.prefs->set_int(saved_keys::ParkingMode, 1);
       },
       [](ScreenFixture& f) {
         EXPECT_EQ(f.loaded_scenes(), (std::vector<std::string>{"Game_Play", "Game_Play_Parking"}));
       }},
      {"seat belt", "Rcc_convas/RCC_Controls/SeatBelt", driving,
       [](ScreenFixture& f) {
         EXPECT_TRUE(f.gm->SeatBltDone->active_self());
         EXPECT_FALSE(f.gm->SeatBletNotDone->active_self());
       }},
      {"headlights on", "Rcc_convas/RCC_Controls/HeadLightOn", driving,
       [](ScreenFixture& f) {
         EXPECT_FALSE(f.gm->HeadLightOn->active_self());
         EXPECT_TRUE(f.gm->HeadLightOff->active_self());
       }},
      {"headlights off", "Rcc_convas/RCC_Controls/HeadLightOff",
       [](ScreenFixture& f) {
         f.gm->Rcc_convas->set_active(true);
         f.gm->HeadLights_Mange_ON();
       },
       [](ScreenFixture& f) { EXPECT_TRUE(f.gm->HeadLightOn->active_self()); }},
      {"get in", "EnterVehicleBtn", show("EnterVehicleBtn"),
       [](ScreenFixture& f) {
         EXPECT_FALSE(f.gm->EnterVehicleBtn->active_self());
         EXPECT_TRUE(f.gm->ExitVehicleBtn->active_self());
         EXPECT_TRUE(f.gm->Rcc_convas->active_self());
         EXPECT_TRUE(f.gm->FadeImg->active_self());
       }},
      {"get out", "ExitVehicleBtn", show("ExitVehicleBtn"),
       [](ScreenFixture& f) {
         EXPECT_FALSE(f.gm->ExitVehicleBtn->active_self());
         EXPECT_FALSE(f.gm->Rcc_convas->active_self());
       }},
      {"finish get out", "ExitVehicleBtnFinish", show("ExitVehicleBtnFinish"),
       [](ScreenFixture& f) { EXPECT_FALSE(f.gm->ExitVehicleBtnFinish->active_self()); }},
      {"boost", "Rcc_convas/RCC_Controls/RaceBtnRcc/Nos_Button_Use",
       [](ScreenFixture& f) {
         f.gm->Rcc_convas->set_active(true);
         f.gm->ShowRewdInter_Nos_Givn();
       },
       [](ScreenFixture& f) {
         EXPECT_TRUE(f.boost->Usingnospart);
         EXPECT_TRUE(f.screen.blur_img->active_self());
       }},
      {"reverse gear", "Rcc_convas/RCC_Controls/Drive_Reverse", driving,
       [](ScreenFixture& f) {
         EXPECT_TRUE(f.screen.gear_reverse_mark->active_self());
         EXPECT_FALSE(f.screen.gear_forward_mark->active_self());
       }},
      {"forward gear", "Rcc_convas/RCC_Controls/Drive_Forward",
       [](ScreenFixture& f) {
         f.gm->Rcc_convas->set_active(true);
         f.gears->DriveReverseFun();
       },
       [](ScreenFixture& f) {
         EXPECT_TRUE(f.screen.gear_forward_mark->active_self());
         EXPECT_FALSE(f.screen.gear_reverse_mark->active_self());
       }},
  };
}

// GameplayScreen is just an alias of ScreenFixture and carries no parameter, so TEST_P needs this
// class, which joins the fixture with the parameter interface.
class GameplayScreenTap : public ScreenFixture, public ::testing::WithParamInterface<TapCase> {};

TEST_P(GameplayScreenTap, ReachesItsOperation) {
  const TapCase& c = GetParam();
  load_game_play();
  frames(2);  // set-up and first frame of the level; the screen's own first-frame wiring
  // The preparation runs after the first frames, so the level's own set-up cannot overwrite the
  // state it creates.
  if (c.before) c.before(*this);
  // Fatal, because after a tap that did not land the check would be judging a screen nobody
  // touched.
  ASSERT_TRUE(click(std::string("Game_Play/Canvas/") + c.path));
  frames(1);
  c.check(*this);
  // Nothing else took the tap: the button was on top where it was pressed.
  for (const LogLine& l : log_lines()) EXPECT_EQ(l.text.find("takes it"), std::string::npos) << l.text;
}

INSTANTIATE_TEST_SUITE_P(Buttons, GameplayScreenTap, ::testing::ValuesIn(tap_cases()),
                         [](const ::testing::TestParamInfo<TapCase>& i) {
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so "get in" is turned into get_in.
                           std::string n = i.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace ks::test
