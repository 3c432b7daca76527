#pragma once
// A small second-generation course built in code for the course, controller and light tests: a
// GamePlay with its banner (children "ViolationMark", "PassMark", "Caption"), overlays, five life
// icons, nine banner pictures captioned "picture 0".."picture 8", one car (Rigidbody without
// gravity, VehicleController, playertriger, tagged "Player"), a brake pedal, two marker templates,
// panels, and a ShakingCamera. Build index 0 and 1 are empty stand-ins for the splash and the menu,
// 2 is the course. Tests set the saved state first, then load(), then call the engine's callbacks
// of the judge directly (enter, stay, exit, collision) and run frames for the waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/ui.h"
#include "game/GameAssets/Scripts/GamePlay.h"
#include "game/GameAssets/Scripts/playertriger.h"
#include "game/NewGameAsset/Script/ShakingCamera.h"
#include "game/saved_state/saved_keys.h"
#include "vehicle/control_settings.h"
#include "vehicle/pedal_button.h"
#include "vehicle/vehicle_controller.h"

namespace ks::test {

/// Engine, physics, UI and a fresh saved store per test.
class SecondTest : public ::testing::Test {
 protected:
  SecondTest() {
    log_reset();
    log_set_stderr(false);
    device::reset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = std::filesystem::temp_directory_path() /
            (std::string("ks_second_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    prefs = PrefsStore::open(m_dir / "prefs.db");
    eng.set_prefs(prefs.get());
  }
  ~SecondTest() override {
    eng.set_prefs(nullptr);
    prefs.reset();
    std::filesystem::remove_all(m_dir);
    ControlSettings::control_kind = ControlSettings::ControlKind::TouchButtons;
    log_set_stderr(true);
  }

  void frame(float dt = 1.0f / 60.0f) { eng.frame(dt); }
  void run(float seconds, float dt = 1.0f / 60.0f) {
    const int n = int(seconds / dt + 0.5f);
    for (int i = 0; i < n; ++i) eng.frame(dt);
  }
  int coins() const { return prefs->get_int(saved_keys::User_Coin); }
  static int count_logged(std::string_view text) {
    int n = 0;
    for (const LogLine& l : log_lines()) n += l.text == text ? 1 : 0;
    return n;
  }
  static bool is_shown(const ObjRef& o) { return o.get() && o->active_self(); }

  Engine eng;
  PhysicsWorld world;
  UiSystem ui_system;
  std::unique_ptr<PrefsStore> prefs;

 private:
  std::filesystem::path m_dir;
};

class CourseTest : public SecondTest {
 protected:
  CourseTest() {
    eng.register_scene("SplashStandIn", [](Scene& s) { s.create("SplashRoot"); });
    eng.register_scene("MenuStandIn", [](Scene& s) { s.create("MenuRoot"); });
    m_course = eng.register_scene("Course", [this](Scene& s) { build(s); });
  }

  /// Loads the course (its controller's creation runs) and runs the first frame (its start).
  GamePlay& load(int levels = 5) {
    m_levels = levels;
    eng.load_scene_now(m_course);
    frame();
    GamePlay* gp = GamePlay::GP;
    EXPECT_NE(gp, nullptr);
    return *gp;
  }
  int course_index() const { return m_course; }

  GameObject& car() const { return *GamePlay::GP->Vehicles[0].get(); }
  playertriger& judge() const { return *car().get_component<playertriger>(); }
  /// A trigger volume with a tag in the course scene.
  Collider& volume(const std::string& tag, Vec3 at = Vec3(0.0f, 0.0f, 20.0f)) {
    GameObject& o = eng.active_scene()->create("Volume_" + tag);
    o.set_tag(tag);
    o.set_position(at);
    return o.add_component<BoxCollider>(Vec3(4.0f), Vec3(0.0f), true);
  }
  void enter(Collider& v) { judge().on_trigger_enter(v); }
  void stay(Collider& v) { judge().on_trigger_stay(v); }
  void leave(Collider& v) { judge().on_trigger_exit(v); }
  void hit(Collider& prop) {
    Collision c;
    c.other = &prop.object();
    c.collider = &prop;
    judge().on_collision_enter(c);
  }
  PedalButton& brake() const { return *GamePlay::GP->brakebuton->get_component<PedalButton>(); }

  GameObject& banner() const { return *GamePlay::GP->violationchallan.get(); }
  std::string banner_picture() const { return picture_caption(&banner()); }
  bool banner_shown() const { return banner().active_self(); }
  bool violation_mark() const { return banner().child(0)->active_self(); }
  bool pass_mark() const { return banner().child(1)->active_self(); }
  int lives_shown() const {
    int n = 0;
    for (const ObjRef& l : GamePlay::GP->life) n += is_shown(l) ? 1 : 0;
    return n;
  }

 private:
  void build(Scene& s) {
    GameObject& gpo = s.create("GamePlay");
    auto& gp = gpo.add_component<GamePlay>();
    GameObject& canvas = ui::make_canvas(s, "Canvas");
    auto hidden = [&](const std::string& name) -> GameObject& {
      GameObject& o = ui::make_rect(canvas, name, {0.5f, 0.5f}, {0, 0}, {100, 100});
      o.set_active(false);
      return o;
    };
    Image& b = ui::make_image(canvas, "violationchallan", {0.5f, 1}, {0, -60}, {600, 100});
    for (const char* child : {"ViolationMark", "PassMark"}) hidden(child).set_parent(&b.object(), false);
    ui::make_text(b.object(), "Caption", {0.5f, 0.5f}, {0, 0}, {600, 80}, "");
    b.object().set_active(false);
    gp.violationchallan = b.object();
    gp.errorhot = hidden("errorhot");
    gp.errorgreen = hidden("errorgreen");
    for (int i = 0; i < 5; ++i)
      gp.life.emplace_back(
          &ui::make_rect(canvas, "life_" + std::to_string(i), {0, 1}, {20.0f * float(i), 0}, {16, 16}));
    for (int i = 0; i < 9; ++i)
      gp.unfolowimages.push_back({"p" + std::to_string(i), Vec4(1.0f), "picture " + std::to_string(i)});
    for (const char* p : {"pause_panel", "setting", "complete_panel", "fail_panel", "loading_panel", "instructionpanel",
                          "letsbegintherace", "adspanel"}) {
      GameObject& o = hidden(p);
      if (std::string_view(p) == "pause_panel") gp.pause_panel = o;
      if (std::string_view(p) == "setting") gp.setting = o;
      if (std::string_view(p) == "complete_panel") gp.complete_panel = o;
      if (std::string_view(p) == "fail_panel") gp.fail_panel = o;
      if (std::string_view(p) == "loading_panel") gp.loading_panel = o;
      if (std::string_view(p) == "instructionpanel") gp.instructionpanel = o;
      if (std::string_view(p) == "letsbegintherace") gp.letsbegintherace = o;
      if (std::string_view(p) == "adspanel") gp.adspanel = o;
    }
    gp.timevalue = ui::make_text(canvas, "timevalue", {0, 1}, {0, 0}, {100, 40}, "");
    gp.levelindex = ui::make_text(canvas, "levelindex", {0, 1}, {0, 0}, {100, 40}, "");
    GameObject& pedal = ui::make_rect(canvas, "BrakeBtn", {1, 0}, {-60, 60}, {100, 100});
    pedal.add_component<PedalButton>(PedalButton::Pedal::Brake);
    gp.brakebuton = pedal;

    GameObject& env = s.create("enviroment");
    env.set_active(false);
    gp.enviroment = env;
    GameObject& cam = s.create("rcccamera");
    cam.add_component<ShakingCamera>().set_enabled(false);
    cam.set_active(false);
    gp.rcccamera = cam;
    GameObject& controls = s.create("rcccanvas");
    controls.set_active(false);
    gp.rcccanvas = controls;

    GameObject& c = s.create("Vehicle_0");
    c.set_tag("Player");
    c.add_component<BoxCollider>(Vec3(1.8f, 1.1f, 4.4f));
    c.add_component<Rigidbody>().set_use_gravity(false);
    c.add_component<VehicleController>();
    c.add_component<playertriger>();
    c.set_position({0.0f, 0.5f, 0.0f});
    c.set_active(false);
    gp.Vehicles.emplace_back(c);

    for (int i = 0; i < m_levels; ++i) {
      GameObject& l = s.create("Level_" + std::to_string(i));
      l.set_active(false);
      gp.levelsmode0.emplace_back(l);
      gp.levelmode1.emplace_back(l);
      GameObject& start = s.create("Start_" + std::to_string(i));
      start.set_position({float(i) * 10.0f, 0.5f, 5.0f});
      gp.vehicleposition.emplace_back(start);
    }
    for (int i = 0; i < 2; ++i) {
      GameObject& t = s.create("Marker_" + std::to_string(i));
      t.set_template([](GameObject& copy) { copy.set_name("Marker"); });
      gp.prefabsToInstantiateatwrongway.emplace_back(t);
    }
  }

  int m_course = -1;
  int m_levels = 5;
};

}  // namespace ks::test
