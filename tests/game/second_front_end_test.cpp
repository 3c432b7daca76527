// The second generation's front end: menu level buttons, showroom and purchases, splash launches
// and the daily reward, the profile, the showroom camera and the camera shake, the settings panel,
// and the audio service across scenes.
#include <gtest/gtest.h>

#include "engine/animation.h"
#include "engine/audio_source.h"
#include "engine/render_components.h"
#include "game/GameAssets/Scripts/GP_TRAFFIC_JAM.h"
#include "game/GameAssets/Scripts/Inst_panel.h"
#include "game/GameAssets/Scripts/MainMenu.h"
#include "game/GameAssets/Scripts/Playerprofile.h"
#include "game/GameAssets/Scripts/SoundManager.h"
#include "game/GameAssets/Scripts/SplashScene.h"
#include "game/GameAssets/Scripts/SplashToMain.h"
#include "game/NewGameAsset/Script/CameraRoation.h"
#include "game/NewGameAsset/Script/SOUNDANDCONTROLLER.h"
#include "game/NewGameAsset/Script/ShakingCamera.h"
#include "game/NewGameAsset/Script/panelcondition.h"
#include "game/NewGameAsset/Script/touch.h"
#include "tests/game/second_fixture.h"

namespace ks::test {
namespace {

// ------------------------------------------------------------------------------------------ menu

class SecondMenu : public SecondTest {
 protected:
  SecondMenu() {
    eng.register_scene("SplashStandIn", [](Scene& s) { s.create("SplashRoot"); });
    m_menu = eng.register_scene("Menu", [this](Scene& s) { build(s); });
  }
  MainMenu& load() {
    eng.load_scene_now(m_menu);
    frame();
    return *MainMenu::mm;
  }
  static GameObject& child(const ObjRef& o, size_t i) { return *o->child(i); }

  std::vector<int> prices{0, 499, 500, 600};

 private:
  void build(Scene& s) {
    GameObject& o = s.create("MainMenu");
    auto& mm = o.add_component<MainMenu>();
    GameObject& canvas = ui::make_canvas(s, "Canvas");
    for (int p = 0; p < 3; ++p)
      mm.panels.emplace_back(&ui::make_rect(canvas, "Panel_" + std::to_string(p), {0.5f, 0.5f}, {0, 0}, {10, 10}));
    for (auto* list : {&mm.Levels, &mm.LevelsParking})
      for (int i = 0; i < 6; ++i) {
        Button& b = ui::make_button(canvas, "Level_" + std::to_string(i), {0.5f, 0.5f}, {0, 0}, {10, 10});
        for (const char* c : {"Done", "Lock", "Current"}) s.create(c, &b.object());
        list->emplace_back(b.object());
      }
    mm.LIGHTMATERIAL = std::make_shared<Material>();
    for (size_t v = 0; v < prices.size(); ++v) {
      GameObject& car = s.create("Vehicle_" + std::to_string(v));
      s.create("Body", &car);
      s.create("Lights", &car).set_active(false);
      car.set_active(false);
      mm.vehicles.emplace_back(car);
      mm.vehicle_price.push_back(prices[v]);
      mm.COLORLIGHT.push_back(Vec4(0.1f * float(v), 0.5f, 1.0f, 1.0f));
    }
    mm.vehiclepricetext = ui::make_text(canvas, "Price", {0.5f, 0.5f}, {0, 0}, {10, 10}, "");
    mm.UserCoins = {ui::make_text(canvas, "CoinsA", {0.5f, 0.5f}, {0, 0}, {10, 10}, ""),
                    ui::make_text(canvas, "CoinsB", {0.5f, 0.5f}, {0, 0}, {10, 10}, "")};
    mm.buy_vehicle_button = &ui::make_rect(canvas, "Buy", {0.5f, 0.5f}, {0, 0}, {10, 10});
    mm.select_vehicle_button = &ui::make_rect(canvas, "Select", {0.5f, 0.5f}, {0, 0}, {10, 10});
    GameObject& poor = ui::make_rect(canvas, "NotEnough", {0.5f, 0.5f}, {0, 0}, {10, 10});
    poor.set_active(false);
    mm.not_enough_coin_panel = poor;
    GameObject& env = s.create("mainenv");
    env.set_active(false);
    mm.mainenv = env;
  }
  int m_menu = -1;
};

TEST_F(SecondMenu, StartShowsTheChosenVehicleOwnsVehicleZeroAndShowsTheCoinsEverywhere) {
  prefs->set_int("SelectedVehicle", 2);
  prefs->set_int("User_Coin", 1234);
  MainMenu& mm = load();
  EXPECT_EQ(mm.currentvehicle, 2);
  EXPECT_TRUE(is_shown(mm.vehicles[2]));
  EXPECT_EQ(prefs->get_int("buyedvehicle0"), 1);
  EXPECT_EQ(mm.UserCoins[0]->text, "1234");
  EXPECT_EQ(mm.UserCoins[1]->text, "1234");
  EXPECT_EQ(mm.Total_Coins, 1234);
  EXPECT_TRUE(is_shown(mm.mainenv));
  EXPECT_TRUE(is_shown(mm.panels[0]));
  EXPECT_FALSE(is_shown(mm.panels[1]));
}

TEST_F(SecondMenu, LevelButtonsAreDoneCurrentOrLockedByTheModesUnlockCounter) {
  for (int mode : {0, 1}) {
    for (int unlocked : {0, 3}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << ", T = " << unlocked);
      prefs->set_int("Total_level_Unlock" + std::to_string(mode), unlocked);
      prefs->set_int("Total_level_Unlock" + std::to_string(1 - mode), 5);
      MainMenu& mm = load();
      mm.Select_Mode(mode);
      EXPECT_EQ(prefs->get_int("SelectedMode"), mode);
      EXPECT_EQ(mm.totalunlocklevel, unlocked);
      const auto& buttons = mode == 0 ? mm.Levels : mm.LevelsParking;
      const auto& others = mode == 0 ? mm.LevelsParking : mm.Levels;
      for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[size_t(i)]->get_component<Button>()->interactable, i <= unlocked);
        EXPECT_EQ(child(buttons[size_t(i)], 0).active_self(), i < unlocked) << "done";
        EXPECT_EQ(child(buttons[size_t(i)], 1).active_self(), i > unlocked) << "locked";
        EXPECT_EQ(child(buttons[size_t(i)], 2).active_self(), i == unlocked) << "current";
        EXPECT_TRUE(child(others[size_t(i)], 0).active_self()) << "the other mode's buttons are left alone";
      }
      EXPECT_EQ(count_logged("i = 5"), 1);
      log_reset();
      mm.Select_Level(2);
      EXPECT_EQ(prefs->get_int("SelectedLevel" + std::to_string(mode)), 2);
    }
  }
}

TEST_F(SecondMenu, TheShowroomWrapsAroundAndRecoloursTheLights) {
  MainMenu& mm = load();
  const int last = int(prices.size()) - 1;
  mm.Right_Vehicle();
  EXPECT_EQ(mm.currentvehicle, last) << "right from vehicle 0 shows the last";
  EXPECT_TRUE(is_shown(mm.vehicles[size_t(last)]));
  EXPECT_FALSE(is_shown(mm.vehicles[0]));
  EXPECT_TRUE(child(mm.vehicles[size_t(last)], 1).active_self()) << "lights on";
  EXPECT_EQ(mm.vehiclepricetext->text, std::to_string(prices.back()));
  EXPECT_EQ(mm.LIGHTMATERIAL->color, mm.COLORLIGHT[size_t(last)]);
  EXPECT_TRUE(mm.LIGHTMATERIAL->emission_on());
  EXPECT_EQ(mm.LIGHTMATERIAL->get_color("_EmissionColor"), mm.COLORLIGHT[size_t(last)]);
  EXPECT_TRUE(is_shown(mm.buy_vehicle_button));
  EXPECT_FALSE(is_shown(mm.select_vehicle_button));
  mm.Left_Vehicle();
  EXPECT_EQ(mm.currentvehicle, 0) << "left from the last shows vehicle 0";
  EXPECT_TRUE(is_shown(mm.select_vehicle_button)) << "vehicle 0 is owned";
  mm.lightoff();
  EXPECT_FALSE(child(mm.vehicles[0], 1).active_self());
}

TEST_F(SecondMenu, APurchaseNeedsMoreCoinsThanThePriceAndDoesNotChooseTheVehicle) {
  struct BuyCase {
    int vehicle;  // price 499, 500 or 600 with 500 coins
    bool bought;
    int coins_after;
  };
  const BuyCase cases[] = {{1, true, 1}, {2, false, 500}, {3, false, 500}};
  for (const BuyCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "price " << prices[size_t(c.vehicle)]);
    prefs->set_int("User_Coin", 500);
    MainMenu& mm = load();
    for (int i = 0; i < c.vehicle; ++i) mm.Left_Vehicle();
    mm.Buy_Vehicle();
    EXPECT_EQ(coins(), c.coins_after);
    EXPECT_EQ(prefs->get_int("buyedvehicle" + std::to_string(c.vehicle)), c.bought ? 1 : 0);
    EXPECT_EQ(is_shown(mm.select_vehicle_button), c.bought);
    EXPECT_EQ(is_shown(mm.buy_vehicle_button), !c.bought);
    EXPECT_EQ(mm.UserCoins[0]->text, std::to_string(c.coins_after));
    EXPECT_EQ(prefs->get_int("SelectedVehicle"), 0) << "buying chooses nothing";
    EXPECT_EQ(is_shown(mm.not_enough_coin_panel), !c.bought);
    run(2.1f);
    EXPECT_FALSE(is_shown(mm.not_enough_coin_panel));
  }
}

// ---------------------------------------------------------------------------------------- splash

class SecondSplash : public SecondTest {
 protected:
  SecondSplash() {
    m_splash = eng.register_scene("Splash", [](Scene& s) {
      GameObject& o = s.create("SplashScene");
      auto& ss = o.add_component<SplashScene>();
      GameObject& splash = s.create("splashImage", &o);
      splash.add_component<SplashToMain>();
      splash.set_active(false);
      ss.splashImage = splash;
      GameObject& profile = s.create("profile", &o);
      profile.set_active(false);
      ss.profile = profile;
      GameObject& daily = s.create("DailyReward", &o);
      daily.set_active(false);
      ss.DailyReward = daily;
    });
    eng.register_scene("MenuStandIn", [](Scene& s) { s.create("MenuRoot"); });
  }
  SplashScene& load() {
    eng.load_scene_now(m_splash);
    frame();
    return *SplashScene::ss;
  }
  std::string active() const { return eng.active_scene()->name(); }
  int m_splash = -1;
};

TEST_F(SecondSplash, AFirstLaunchGrantsFiveHundredCoinsOnceAndOpensTheProfileThreeSecondsLater) {
  SplashScene& ss = load();
  EXPECT_EQ(coins(), 500);
  EXPECT_EQ(prefs->get_int("First_time"), 1);
  EXPECT_TRUE(is_shown(ss.splashImage));
  run(2.8f);
  EXPECT_FALSE(is_shown(ss.profile));
  run(0.3f);
  EXPECT_TRUE(is_shown(ss.profile));
  EXPECT_FALSE(is_shown(ss.splashImage)) << "the overlay hid itself after 3 s";
  EXPECT_EQ(active(), "Splash") << "no menu before the player is through";

  // Profile done: the overlay comes back and opens the daily reward once, 3 s later.
  ss.EngineStart();
  EXPECT_TRUE(ss.reward);
  EXPECT_FALSE(is_shown(ss.profile));
  run(3.1f);
  EXPECT_TRUE(is_shown(ss.DailyReward));
  EXPECT_FALSE(ss.reward);
  ss.SplashToMain();
  EXPECT_FALSE(is_shown(ss.DailyReward));
  EXPECT_TRUE(is_shown(ss.splashImage));
  run(5.9f);
  EXPECT_EQ(active(), "Splash");
  EXPECT_TRUE(is_shown(ss.splashImage)) << "with the load decided, showing the overlay starts nothing";
  run(0.3f);
  EXPECT_EQ(active(), "MenuStandIn");
}

TEST_F(SecondSplash, ALaterLaunchLeavesTheCoinsAndLoadsTheMenuAtOnce) {
  prefs->set_int("First_time", 1);
  prefs->set_int("User_Coin", 37);
  SplashScene& ss = load();
  EXPECT_TRUE(ss.sceneload);
  run(0.1f);
  EXPECT_EQ(active(), "MenuStandIn");
  EXPECT_EQ(coins(), 37);
}

TEST_F(SecondSplash, SavingTheProfileStoresItsFourKeysAndShowsTheIndicatorForTwoSeconds) {
  for (const char* name : {"Robin", ""}) {
    SCOPED_TRACE(std::string("name '") + name + "'");
    log_reset();
    prefs->set_int("First_time", 0);  // a returning player's splash would leave for the menu at once
    Scene& s = *eng.load_scene_now(m_splash);
    GameObject& o = s.create("Profile");
    auto& pp = o.add_component<Playerprofile>();
    GameObject& canvas = ui::make_canvas(s, "Canvas");
    InputField& n = ui::make_input_field(canvas, "name_player", {0.5f, 0.5f}, {0, 0}, {100, 30});
    InputField& a = ui::make_input_field(canvas, "age_player", {0.5f, 0.5f}, {0, 0}, {100, 30});
    n.set_text(name);
    a.set_text("017");
    pp.name_player = n;
    pp.age_player = a;
    pp.saving = &s.create("saving");
    pp.saving->set_active(false);
    pp.shaska = &s.create("shaska");
    pp.shaska->set_active(false);
    for (int i = 0; i < 3; ++i)
      pp.character.emplace_back(&ui::make_image(canvas, "ch", {0.5f, 0.5f}, {0, 0}, {9, 9}).object());
    pp.selected_character = {"on", Vec4(1, 0, 0, 1), ""};
    pp.unselected_character = {"off", Vec4(0, 0, 1, 1), ""};
    frame();
    pp.clickcharacter(2);
    EXPECT_EQ(pp.character[2]->get_component<Image>()->color, Vec4(1, 0, 0, 1));
    EXPECT_EQ(pp.character[0]->get_component<Image>()->color, Vec4(0, 0, 1, 1));
    pp.clickflag(1);
    pp.saveplayerprofile();
    EXPECT_EQ(prefs->get_int("character_index"), 2);
    EXPECT_EQ(prefs->get_int("flag_index"), 1);
    EXPECT_EQ(prefs->get_string("player_name"), name);
    EXPECT_EQ(prefs->get_string("player_age"), "017") << "stored as typed";
    EXPECT_EQ(count_logged(" player_name " + std::string(name)), 1);
    EXPECT_EQ(count_logged(" character_index 2"), 1);
    EXPECT_TRUE(is_shown(pp.saving));
    run(2.1f);
    EXPECT_FALSE(is_shown(pp.saving));
    EXPECT_TRUE(is_shown(pp.shaska));
  }
}

// ------------------------------------------------------------------------------ showroom camera

class Showroom : public SecondTest {
 protected:
  Showroom() {
    m_scene = eng.register_scene("Showroom", [this](Scene& s) {
      GameObject& o = s.create("MainMenu");
      menu = &o.add_component<MainMenu>();
      GameObject& car = s.create("Vehicle_0");
      add_model_renderer(car).add_part(MeshShape::Box, Vec3(0.0f), size);
      menu->vehicles.emplace_back(car);
      GameObject& cam = s.create("rotatingcamera");
      cam.set_rotation(euler_deg(10.0f, 30.0f, 0.0f));
      orbit = &cam.add_component<CameraRoation>();
      menu->rotatingcamera = cam;
    });
  }
  void load() {
    eng.load_scene_now(m_scene);
    frame();
  }
  void drag(Vec2 from, Vec2 to, int steps = 20) {
    Input& in = eng.input();
    in.begin_frame();
    in.set_pointer_position(from);
    in.set_mouse_button(0, true);
    frame();
    for (int i = 1; i <= steps; ++i) {
      in.begin_frame();
      in.set_pointer_position(from + (to - from) * (float(i) / float(steps)));
      frame();
    }
    in.begin_frame();
    in.set_mouse_button(0, false);
    frame();
  }
  Vec3 size{4.0f, 2.0f, 1.8f};
  MainMenu* menu = nullptr;
  CameraRoation* orbit = nullptr;
  int m_scene = -1;
};

TEST_F(Showroom, TheCameraDistanceFitsTheVehicleWithinFiveToTwenty) {
  struct SizeCase {
    Vec3 size;
    float distance;
  };
  const SizeCase cases[] = {{{2.0f, 2.0f, 4.0f}, 5.0f}, {{2.0f, 3.0f, 30.0f}, 20.0f}, {{2.5f, 12.0f, 2.0f}, 12.0f}};
  for (const SizeCase& c : cases) {
    size = c.size;
    load();
    EXPECT_FLOAT_EQ(orbit->distance_for(CameraRoation::GetBoundingBoxSize(*menu->vehicles[0].get())), c.distance);
  }
}

TEST_F(Showroom, TheBoundingSizeIsThePerAxisLargestRendererNotTheirUnion) {
  load();
  GameObject& v = *menu->vehicles[0].get();
  GameObject& roof = eng.active_scene()->create("Roof", &v);
  roof.set_local_position({0.0f, 5.0f, 0.0f});
  add_model_renderer(roof).add_part(MeshShape::Box, Vec3(0.0f), {1.0f, 3.0f, 1.0f});
  GameObject& hidden = eng.active_scene()->create("Hidden", &v);
  add_model_renderer(hidden).add_part(MeshShape::Box, Vec3(0.0f), {50.0f, 50.0f, 50.0f});
  hidden.set_active(false);
  const Vec3 s = CameraRoation::GetBoundingBoxSize(v);
  EXPECT_NEAR(s.x, 4.0f, 1e-4f);
  EXPECT_NEAR(s.y, 3.0f, 1e-4f);
  EXPECT_NEAR(s.z, 1.8f, 1e-4f);
}

TEST_F(Showroom, DraggingOrbitsWithThePitchHeldBetweenFiveAndFifteenAndALongDragTurnsOnByItself) {
  load();
  EXPECT_FALSE(orbit->autoRotate) << "off after start";
  EXPECT_NEAR(orbit->y, 10.0f, 1e-3f);
  EXPECT_NEAR(orbit->x, 30.0f, 1e-3f);
  drag({600, 300}, {640, 300});
  EXPECT_NEAR(orbit->x, 30.0f, 1e-3f) << "the orbit is off while `a` is clear";
  menu->a = true;
  drag({600, 600}, {600, 0});
  EXPECT_FLOAT_EQ(orbit->y, 5.0f) << "far upwards";
  EXPECT_TRUE(orbit->autoRotate) << "a long drag let go";
  drag({600, 0}, {600, 700});
  EXPECT_FLOAT_EQ(orbit->y, 15.0f) << "far downwards";
  const float d = glm::length(orbit->object().position() - menu->vehicles[0]->position());
  EXPECT_NEAR(d, 5.0f, 1e-3f);
  drag({600, 300}, {610, 300}, 2);
  EXPECT_FALSE(orbit->autoRotate) << "stopped by the press of a short drag";
  const float x = orbit->x;
  run(1.0f);
  EXPECT_FLOAT_EQ(orbit->x, x);
}

TEST_F(Showroom, ADefaultShakeLastsHalfASecondAndEndsExactlyAtRest) {
  load();
  GameObject& cam = eng.active_scene()->create("ShakeCam");
  cam.set_local_position({1.0f, 2.0f, 3.0f});
  auto& sk = cam.add_component<ShakingCamera>();
  frame();
  ASSERT_EQ(ShakingCamera::sk, &sk);
  sk.Shake();
  EXPECT_FLOAT_EQ(sk.duration, 0.5f);
  EXPECT_FLOAT_EQ(sk.amplitude, 0.75f);
  EXPECT_FLOAT_EQ(sk.finalAmplitude, 0.25f);
  float largest = 0.0f;
  for (int i = 0; i < 25; ++i) {
    frame();
    largest = std::max(largest, glm::length(cam.local_position() - Vec3(1.0f, 2.0f, 3.0f)));
    EXPECT_LE(glm::length(cam.local_position() - Vec3(1.0f, 2.0f, 3.0f)), 0.75f + 1e-4f);
  }
  EXPECT_GT(largest, 0.0f);
  EXPECT_TRUE(sk.enabled()) << "still shaking at 0.42 s";
  run(0.2f);
  EXPECT_FALSE(sk.enabled());
  EXPECT_EQ(cam.local_position(), Vec3(1.0f, 2.0f, 3.0f));
}

// ------------------------------------------------------------------------------ settings and audio

class SecondSettings : public SecondTest {
 protected:
  SOUNDANDCONTROLLER& panel() {
    Scene& s = *eng.load_scene_now(m_scene);
    GameObject& p = s.create("Settings");
    auto& sc = p.add_component<SOUNDANDCONTROLLER>();
    GameObject& canvas = ui::make_canvas(s, "Canvas");
    for (ObjRef* b : {&sc.ARROW, &sc.TILT, &sc.STEERING}) {
      GameObject& o = s.create("Button", &canvas);
      s.create("Off", &o);
      s.create("On", &o);
      *b = o;
    }
    sc.SOUND = ui::make_slider(canvas, "SOUND", {0.5f, 0.5f}, {0, 0}, {100, 20});
    sc.MUSIC = ui::make_slider(canvas, "MUSIC", {0.5f, 0.5f}, {0, 0}, {100, 20});
    frame();
    return sc;
  }
  static std::vector<bool> looks(const SOUNDANDCONTROLLER& sc) {
    std::vector<bool> out;
    for (const ObjRef* b : {&sc.ARROW, &sc.TILT, &sc.STEERING})
      for (size_t i = 0; i < 2; ++i) out.push_back((*b)->child(i)->active_self());
    return out;
  }
  SecondSettings() {
    m_scene = eng.register_scene("Settings", [](Scene& s) { s.create("Root"); });
  }
  int m_scene = -1;
};

TEST_F(SecondSettings, TheFirstStartChoosesTouchButtonsAndStoresBothSlidersAtThreeTenths) {
  ControlSettings::control_kind = ControlSettings::ControlKind::Tilt;
  SOUNDANDCONTROLLER& sc = panel();
  EXPECT_EQ(ControlSettings::control_kind, ControlSettings::ControlKind::TouchButtons);
  EXPECT_EQ(looks(sc), (std::vector<bool>{false, true, true, false, true, false}));
  EXPECT_EQ(prefs->get_int("f"), 1);
  EXPECT_FLOAT_EQ(prefs->get_float("sound"), 0.3f);
  EXPECT_FLOAT_EQ(prefs->get_float("music"), 0.3f);
  EXPECT_FLOAT_EQ(sc.SOUND->value(), 0.3f);
  EXPECT_FLOAT_EQ(sc.MUSIC->value(), 0.3f);
}

TEST_F(SecondSettings, ALaterStartShowsTheStoredValuesAndKeepsTheControlType) {
  prefs->set_int("f", 1);
  prefs->set_float("sound", 0.8f);
  prefs->set_float("music", 0.6f);
  ControlSettings::control_kind = ControlSettings::ControlKind::SteeringWheel;
  SOUNDANDCONTROLLER& sc = panel();
  EXPECT_EQ(ControlSettings::control_kind, ControlSettings::ControlKind::SteeringWheel);
  EXPECT_FLOAT_EQ(sc.SOUND->value(), 0.8f);
  EXPECT_FLOAT_EQ(sc.MUSIC->value(), 0.6f);
  sc.MUSIC->set_value(0.9f);
  sc.setmusic();
  EXPECT_FLOAT_EQ(prefs->get_float("music"), 0.9f);
  EXPECT_FLOAT_EQ(prefs->get_float("sound"), 0.8f) << "the sound slider is stored only at the first start";
}

TEST_F(SecondSettings, EachControlTypeLightsItsButtonAndAnyOtherChangesNothing) {
  SOUNDANDCONTROLLER& sc = panel();
  sc.CONTROLLER(1);
  EXPECT_EQ(ControlSettings::control_kind, ControlSettings::ControlKind::Tilt);
  EXPECT_EQ(looks(sc), (std::vector<bool>{true, false, false, true, true, false}));
  sc.CONTROLLER(2);
  EXPECT_EQ(ControlSettings::control_kind, ControlSettings::ControlKind::SteeringWheel);
  EXPECT_EQ(looks(sc), (std::vector<bool>{true, false, true, false, false, true}));
  for (int bad : {3, -1}) {
    sc.CONTROLLER(bad);
    EXPECT_EQ(ControlSettings::control_kind, ControlSettings::ControlKind::SteeringWheel);
    EXPECT_EQ(looks(sc), (std::vector<bool>{true, false, true, false, false, true}));
  }
}

TEST_F(SecondSettings, OneAudioServiceSurvivesTwoScenesThatEachCarryOne) {
  AudioClip menu_music = AudioClip::from_levels("menu", std::vector<float>(64, 0.0f));
  auto scene_with_service = [&](Scene& s) {
    GameObject& o = s.create("SoundManager");
    auto& sm = o.add_component<SoundManager>();
    sm.musicSource = o.add_component<AudioSource>();
    sm.sfxSource = o.add_component<AudioSource>();
    sm.levelFail_CompleteSource = o.add_component<AudioSource>();
    sm.mainMenuSound = &menu_music;
  };
  const int a = eng.register_scene("A", scene_with_service);
  const int b = eng.register_scene("B", scene_with_service);
  eng.load_scene_now(a);
  frame();
  SoundManager* first = SoundManager::_SoundManager;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->musicSource->loop);
  EXPECT_FALSE(first->sfxSource->loop);
  first->playMainMenuSounds(0.4f);
  eng.load_scene(b);
  run(0.1f);
  std::vector<SoundManager*> all;
  eng.find_components(all, true);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], first);
  EXPECT_EQ(SoundManager::_SoundManager, first);
  EXPECT_TRUE(first->musicSource->is_playing()) << "the music goes on across the load";
  EXPECT_FLOAT_EQ(first->musicSource->volume, 0.4f);
}

}  // namespace
}  // namespace ks::test

namespace ks::test {
namespace {

// ------------------------------------------------------------------------------ small components

class SecondSmall : public SecondTest {
 protected:
  SecondSmall() {
    m_scene = eng.register_scene("Small", [](Scene& s) { s.create("Root"); });
  }
  Scene& load() {
    Scene& s = *eng.load_scene_now(m_scene);
    frame();
    return s;
  }
  int m_scene = -1;
};

TEST_F(SecondSmall, TheTouchGateEnablesTheOrbitOnlyAfterALongGesture) {
  Scene& s = load();
  GameObject& menu = s.create("MainMenu");
  MainMenu& mm = menu.add_component<MainMenu>();
  s.create("Gate").add_component<touch>();
  frame();
  struct Gesture {
    bool mouse;
    float moved;
    bool orbit;
  };
  const Gesture cases[] = {{false, 150.0f, true}, {false, 40.0f, false}, {true, 120.0f, true}, {true, 0.0f, false}};
  for (const Gesture& g : cases) {
    SCOPED_TRACE(::testing::Message() << (g.mouse ? "mouse" : "touch") << " moving " << g.moved);
    mm.a = !g.orbit;
    Input& in = eng.input();
    auto step = [&](TouchPhase phase, Vec2 at) {
      in.begin_frame();
      if (g.mouse) {
        in.set_pointer_position(at);
        if (phase != TouchPhase::Moved) in.set_mouse_button(0, phase == TouchPhase::Began);
      } else {
        in.set_touch(0, at, phase);
      }
      frame();
    };
    step(TouchPhase::Began, {300, 300});
    step(TouchPhase::Moved, {300 + g.moved, 300});
    step(TouchPhase::Moved, {300, 300});  // back where it began: a long drag stays long
    step(TouchPhase::Ended, {300, 300});
    EXPECT_EQ(mm.a, g.orbit);
  }
}

TEST_F(SecondSmall, TheInstructionPanelShowsOnlyThePageOfTheLevelPlayed) {
  Scene& s = load();
  GameObject& gpo = s.create("GamePlay");
  gpo.set_active(false);
  GamePlay& gp = gpo.add_component<GamePlay>();
  GameObject& panel = s.create("instructionpanel");
  panel.set_active(false);
  auto& pages = panel.add_component<Inst_panel>();
  for (int i = 0; i < 3; ++i) pages.instructionpanel.emplace_back(&s.create("Page_" + std::to_string(i), &panel));
  GamePlay::GP = &gp;
  gp.currentlevelmode0 = 1;
  panel.set_active(true);
  EXPECT_EQ((std::vector<bool>{is_shown(pages.instructionpanel[0]), is_shown(pages.instructionpanel[1]),
                               is_shown(pages.instructionpanel[2])}),
            (std::vector<bool>{false, true, false}));
  GamePlay::GP = nullptr;
}

TEST_F(SecondSmall, TheParkingJamButtonsPauseAndResumeAndIgnoreOtherTexts) {
  Scene& s = load();
  auto& jam = s.create("GP_TRAFFIC_JAM").add_component<GP_TRAFFIC_JAM>();
  jam.Pause_Panel = &s.create("Pause_Panel");
  jam.Pause_Panel->set_active(false);
  jam.TETORIAL_CONVAS = &s.create("TETORIAL_CONVAS");
  struct Press {
    const char* text;
    bool paused;
  };
  const Press presses[] = {{"pause", true}, {"Pause", true}, {"resume", false}, {"", false}, {"pause", true}};
  for (const Press& p : presses) {
    SCOPED_TRACE(p.text);
    jam.Gp_Buttons_Jam(p.text);
    EXPECT_EQ(is_shown(jam.Pause_Panel), p.paused);
    EXPECT_EQ(is_shown(jam.TETORIAL_CONVAS), !p.paused);
  }
}

TEST_F(SecondSmall, APanelsAnimatorIsToldWhetherItOpensOrCloses) {
  Scene& s = load();
  GameObject& panel = s.create("Panel");
  auto& anim = panel.add_component<Animator>();
  anim.add_state("idle", AnimClip{});
  panel.add_component<panelcondition>();
  frame();
  EXPECT_TRUE(anim.get_bool("open"));
  EXPECT_FALSE(anim.get_bool("close"));
  panel.set_active(false);
  EXPECT_FALSE(anim.get_bool("open"));
  EXPECT_TRUE(anim.get_bool("close"));
}

}  // namespace
}  // namespace ks::test
