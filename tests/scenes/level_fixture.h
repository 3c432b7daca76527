#pragma once
// The real "Game_Play" scene in a test: an engine with physics and the UI, a fresh saved store, the
// menu's choice written as a level button writes it, and the shipped level file (read once).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/render_components.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/front_end/level_choice.h"
#include "scenes/game_play/game_play_scene.h"
#include "scenes/game_play/level_data.h"

namespace ks::test {

class LevelScene : public ::testing::Test {
 public:
  static const ClassicLevels& levels() {
    static const ClassicLevels data = load_classic_levels(classic_levels_file());
    return data;
  }

  void SetUp() override {
    log_reset();
    log_set_stderr(false);
    RenderSettings::reset();
    Main_Menu::IsFrom_Rewarded = false;
    Main_Menu::IsNextLevel = false;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = std::filesystem::temp_directory_path() /
          ("ks_levels_" + std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    prefs = PrefsStore::open(dir / "prefs.sqlite");
    eng.set_prefs(prefs.get());
    eng.register_scene("Game_Play", [](Scene& s) { build_game_play(s, levels()); });
  }
  void TearDown() override {
    eng.set_prefs(nullptr);
    prefs.reset();
    std::filesystem::remove_all(dir);
    log_set_stderr(true);
  }

  /// Opens a level as its menu button would (flags and shared values), then one frame.
  Game_Manager& open(int level, int vehicle = 0, Weather weather = Weather::Day) {
    write_level_choice_flags(*prefs, level, weather_for_level(level, weather));
    Main_Menu::levelNum = level;
    Main_Menu::Vehicle_no = vehicle;
    scene = eng.load_scene_now(0);
    EXPECT_NE(scene, nullptr);
    if (!scene) throw std::runtime_error("Game_Play did not load");
    frames(1);
    gm = Game_Manager::_Instance;
    return *gm;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      eng.input().begin_frame();
      for (Key k : held) eng.input().set_key(k, true);
      eng.frame(1.0f / 60.0f);
    }
  }
  void run(float seconds) { frames(int(seconds * 60.0f + 0.5f)); }

  GameObject& at(const std::string& path) {
    GameObject* o = eng.find_path(path);
    EXPECT_NE(o, nullptr) << "nothing at " << path;
    if (!o) throw std::runtime_error("nothing at " + path);
    return *o;
  }
  GameObject& level_root(int n) { return *gm->Levels[size_t(n)].get(); }
  /// First object of the level tagged so (inactive ones too).
  GameObject* tagged(GameObject& root, std::string_view tag) {
    if (root.compare_tag(tag)) return &root;
    for (auto& c : root.children())
      if (GameObject* t = tagged(*c, tag)) return t;
    return nullptr;
  }
  GameObject& car() { return *gm->Vehicle_Selected.get(); }
  /// Puts the car at a point of its level, facing along +z unless told, moving at `kmh`.
  void place_car(Vec3 at, float kmh = 0.0f, float yaw = 0.0f) {
    const Quat r = glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0));
    car().set_position_and_rotation(at, r);
    if (auto* rb = car().get_component<Rigidbody>()) rb->set_velocity(r * Vec3(0, 0, kmh / 3.6f));
  }
  int warnings_in_log() const {
    int n = 0;
    for (auto& l : log_lines()) n += l.level != LogLevel::Info;
    return n;
  }

  std::filesystem::path dir;
  std::unique_ptr<PrefsStore> prefs;
  Engine eng;
  PhysicsWorld physics;
  UiSystem ui_system;
  Scene* scene = nullptr;
  Game_Manager* gm = nullptr;
  std::vector<Key> held;
};

}  // namespace ks::test
