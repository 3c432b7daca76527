#pragma once
// A run of the classic scenes in a test: an engine with its UI and physics systems and a fresh saved
// store, and a build table of the scenes under test. "Game_Play" here is a stand-in base scene: a
// Game_Manager (level 0 unless a test says otherwise) with the real gameplay screen, and the three
// driving-aid objects the screen calls by name, so the tests do not wait on the level data.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/render_components.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/front_end/Splashscenescript.h"
#include "game/stations/BrakeLightsMange.h"
#include "game/stations/Gear_manage.h"
#include "scenes/game_play/environments.h"
#include "scenes/game_play/game_play_ui.h"
#include "scenes/main_menu_scene.h"
#include "scenes/parking_jam_scene.h"
#include "scenes/splash_scene.h"

namespace ks::test {

/// Stands in for the hard-brake component: counts the presses that reach it by name.
class BrakeCounter : public Component {
 public:
  BrakeCounter() {
    register_op("brake_down", [this] { ++downs; });
    register_op("brake_up", [this] { ++ups; });
  }
  int downs = 0;
  int ups = 0;
};

class ScreenFixture : public ::testing::Test {
 public:
  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    RenderSettings::reset();
    Main_Menu::levelNum = 0;
    Main_Menu::Vehicle_no = 0;
    Main_Menu::IsFrom_Rewarded = false;
    Main_Menu::IsNextLevel = false;
    Splashscenescript::isfromsplash = false;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("ks_scenes_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    prefs = PrefsStore::open(dir / "prefs.sqlite");
    eng.set_prefs(prefs.get());
  }
  void TearDown() override {
    eng.set_prefs(nullptr);
    prefs.reset();
    std::filesystem::remove_all(dir);
    log_set_stderr(true);
  }

  /// The front end, the stand-in base scene and the environments, in the game's order.
  void register_classic_scenes() {
    if (eng.scene_index("Game_Play") >= 0) return;
    eng.register_scene("Splash", build_splash_scene);
    eng.register_scene("Main_Menu", build_main_menu);
    eng.register_scene("Game_Play", [this](Scene& s) { build_stand_in_game_play(s); });
    eng.register_scene("Game_Play_DayE", build_day_environment);
    eng.register_scene("Game_Play_NightE", build_night_environment);
    eng.register_scene("Game_Play_Parking", build_parking_environment);
    eng.register_scene("ParkingJam", build_parking_jam);
  }

  void build_stand_in_game_play(Scene& s) {
    GameObject& o = s.create("Game_Manager");
    gm = &o.add_component<Game_Manager>();
    gm->Level_Number = scene_level;
    if (!game_manager_awake) o.set_active(false);
    screen = build_game_play_ui(s, *gm);
    boost = &s.create("BrakeLightsMange").add_component<BrakeLightsMange>();
    gears = &s.create("Gear_manage").add_component<Gear_manage>();
    brake = &s.create("Brake").add_component<BrakeCounter>();
    if (extra_game_play) extra_game_play(s, *gm);
  }

  /// Loads the stand-in base scene on its own.
  Scene& load_game_play() {
    register_classic_scenes();
    return *eng.load_scene_now(eng.scene_index("Game_Play"));
  }

  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      eng.input().begin_frame();
      eng.frame(1.0f / 60.0f);
    }
  }
  void run(float seconds) { frames(int(seconds * 60.0f + 0.5f)); }

  /// Names of the loaded scenes, in load order.
  std::vector<std::string> loaded_scenes() const {
    std::vector<std::string> names;
    for (auto& s : eng.scenes()) names.push_back(s->name());
    return names;
  }

  GameObject& at(const std::string& path) {
    GameObject* o = eng.find_path(path);
    EXPECT_NE(o, nullptr) << "nothing at " << path;
    if (!o) throw std::runtime_error("nothing at " + path);
    return *o;
  }
  bool shown(const std::string& path) { return at(path).active_in_hierarchy(); }
  /// Checks that every rectangle under `canvas`, hidden ones too, lies inside the window (within half a
  /// pixel) at 4:3, 16:9 and 21:9; the window is 1280x720 again afterwards. Returns how many it checked.
  size_t expect_inside_window(const std::string& canvas) {
    std::vector<RectTransform*> rects;
    at(canvas).get_components_in_children(rects, true);
    for (Vec2 size : {Vec2(800, 600), Vec2(1280, 720), Vec2(2560, 1080)}) {
      eng.input().set_screen_size(size);
      for (RectTransform* rt : rects) {
        const Rect2 r = rt->screen_rect();
        EXPECT_TRUE(r.min.x >= -0.5f && r.min.y >= -0.5f && r.max.x <= size.x + 0.5f && r.max.y <= size.y + 0.5f)
            << rt->object().path() << " at " << size.x << "x" << size.y;
      }
    }
    eng.input().set_screen_size({1280, 720});
    return rects.size();
  }
  /// A press and release through the hit test, as a player's tap.
  bool click(const std::string& path) { return UiSystem::instance()->click(at(path)); }

  std::filesystem::path dir;
  std::unique_ptr<PrefsStore> prefs;
  Engine eng;
  PhysicsWorld physics;
  UiSystem ui_system;

  int scene_level = 0;
  /// More of the base scene, for tests that need it (roads, level skies).
  std::function<void(Scene&, Game_Manager&)> extra_game_play;
  bool game_manager_awake = true;
  Game_Manager* gm = nullptr;
  GamePlayUi screen;
  BrakeLightsMange* boost = nullptr;
  Gear_manage* gears = nullptr;
  BrakeCounter* brake = nullptr;
};

}  // namespace ks::test
