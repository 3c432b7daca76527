#pragma once
// A classic gameplay scene built in code for the level-session tests: a Game_Manager with every
// object it refers to, three garage cars, the two special cars, per-level arrays of 40 entries
// (levels 0-39), panels, banners with their message texts, the chase camera rig and the walking
// character. Tests change `choice` (and the saved flags) before load(), then drive time with frames.
//
// Layout the builder follows (what the real scene must offer too):
//   car: Rigidbody, solid BoxCollider, VehicleController (player control off), Vehicle_collision;
//        children "Driver" (DriverObj) and "Boarding" (trigger tagged "RccVehicle") whose first
//        child "ExitPoint" is where the character steps out
//   RccCamera: FollowCamera, RotationAround_Gameobject (disabled); child "Pivot" > "View" (Camera)
//   RccCanvas: CanvasGroup; child "RaceBtn" (Button) is RaceBtnRcc
//   TPS: children "Character" (TPS_PLAYER) > "Model", and "TpsCamera" > "Cam"
//   banners: children "Icon" and "Message" (Text)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio_backend.h"
#include "engine/audio_clip.h"
#include "engine/audio_source.h"
#include "engine/cutscene_player.h"
#include "engine/device.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs_store.h"
#include "engine/render_components.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"
#include "game/Basic_Game_Temp/Game_Scripts/RotationAround_Gameobject.h"
#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"
#include "game/Basic_Game_Temp/Game_Scripts/Timer.h"
#include "game/Basic_Game_Temp/Game_Scripts/Vehicle_collision.h"
#include "game/saved_state/saved_keys.h"
#include "game/services/adscalling.h"
#include "platform/ad_gateway.h"
#include "vehicle/control_settings.h"
#include "vehicle/follow_camera.h"
#include "vehicle/vehicle_controller.h"

namespace ks::test {

inline constexpr int kLevelCount = 40;

struct LevelChoice {
  int level = 0;
  int vehicle = 0;
  int warnings = 3;
  int health = 3;
  float cutscene_seconds = 5.0f;
  std::vector<int32_t> points = std::vector<int32_t>(kLevelCount, 100);
};

class LevelTest : public ::testing::Test {
 protected:
  LevelTest() {
    log_reset();
    log_set_stderr(false);
    reset_statics();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = std::filesystem::temp_directory_path() /
            (std::string("ks_game_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    prefs = PrefsStore::open(m_dir / "prefs.db");
    eng.set_prefs(prefs.get());
    register_scenes();
  }
  ~LevelTest() override {
    AdGateway::destroy();
    eng.set_prefs(nullptr);
    prefs.reset();
    std::filesystem::remove_all(m_dir);
    reset_statics();
    log_set_stderr(true);
  }

  static void reset_statics() {
    Main_Menu::levelNum = 0;
    Main_Menu::Vehicle_no = 0;
    Main_Menu::IsFrom_Rewarded = false;
    Main_Menu::IsNextLevel = false;
    Timer::TimeTicking = false;
    ControlSettings::input_source = ControlSettings::InputSource::Keyboard;
    ControlSettings::control_kind = ControlSettings::ControlKind::TouchButtons;
    RenderSettings::reset();
    audio::set_paused(false);
    device::reset();
  }

  // ---- building ----
  Game_Manager& load() {
    eng.load_scene_now(m_game_play);
    Game_Manager* gm = Game_Manager::_Instance;
    EXPECT_NE(gm, nullptr);
    return *gm;
  }
  /// Loads and runs the first frame (the level start).
  Game_Manager& start() {
    Game_Manager& gm = load();
    frame();
    return gm;
  }
  void frame(float dt = 1.0f / 60.0f) { eng.frame(dt); }
  /// Runs frames of real time `seconds` (game time follows the time scale).
  void run(float seconds, float dt = 1.0f / 60.0f) {
    const int n = int(seconds / dt + 0.5f);
    for (int i = 0; i < n; ++i) eng.frame(dt);
  }

  /// The persistent audio service the menu would have left: its presence makes the level read the
  /// menu's numbers.
  SoundsManager& sounds() {
    GameObject& o = eng.persistent_scene().create("SoundsManager");
    music = &o.add_component<AudioSource>();
    effects = &o.add_component<AudioSource>();
    impacts = &o.add_component<AudioSource>();
    SoundsManager& sm = o.add_component<SoundsManager>();
    sm.BG_Musics = music;
    sm.Other_Musics = effects;
    sm.Hit_Sounds = impacts;
    sm.GP_Music = &m_clips[0];
    sm.Crash_Clip = &m_clips[1];
    sm.CoinClip = &m_clips[2];
    sm.Car_Hornclip = &m_clips[3];
    sm.Car_Alarmclip = &m_clips[4];
    sm.Hit_SoundsAll = {&m_clips[5]};
    sm.Hit_Sounds_People = {&m_clips[6]};
    return sm;
  }
  /// The advert switches, all "True" unless a test changes them.
  adscalling& switches() {
    GameObject& o = eng.persistent_scene().create("Switches");
    return o.add_component<adscalling>();
  }
  AdGateway& ads(AdConfig::Mode mode = AdConfig::Mode::Always) {
    AdConfig c;
    c.mode = mode;
    return AdGateway::create(c);
  }
  /// A trigger volume with a tag in the active scene.
  Collider& volume(const std::string& tag, Vec3 at = Vec3(0.0f), GameObject* parent = nullptr) {
    GameObject& o = eng.active_scene()->create("Volume_" + tag, parent);
    o.set_tag(tag);
    o.set_position(at);
    return o.add_component<BoxCollider>(Vec3(2.0f), Vec3(0.0f), true);
  }

  /// An object created hidden.
  static GameObject& hidden(Scene& s, const std::string& name, GameObject* parent = nullptr) {
    GameObject& o = s.create(name, parent);
    o.set_active(false);
    return o;
  }

  // ---- reading ----
  static bool is_shown(const ObjRef& o) { return o.get() && o->active_self(); }
  static std::string text_of(const Ref<Text>& t) { return t.get() ? t->text : std::string("<no text>"); }
  static std::string message_of(const ObjRef& banner) {
    GameObject* m = banner.get() ? banner->child(1) : nullptr;
    Text* t = m ? m->get_component<Text>() : nullptr;
    return t ? t->text : std::string("<no text>");
  }
  static int count_logged(std::string_view part) {
    int n = 0;
    for (const LogLine& l : log_lines())
      if (l.text.find(part) != std::string::npos) ++n;
    return n;
  }
  static bool logged(std::string_view part) { return count_logged(part) > 0; }
  static Rigidbody* body(const ObjRef& car) { return car.get() ? car->get_component<Rigidbody>() : nullptr; }
  static VehicleController* controller(const ObjRef& car) {
    return car.get() ? car->get_component<VehicleController>() : nullptr;
  }
  /// Every physics body is in the world, so velocities can be set.
  void settle() { world.flush(); }
  /// Sets the car's velocity to the one whose reading is the highest not above `kmh` (or, with
  /// `above`, the lowest above it): readings are a float length times 3.6, and some round numbers
  /// (60 km/h) are never read exactly. Returns the reading; read it before the next physics step.
  float set_speed(const ObjRef& car, float kmh, bool above = false) {
    settle();
    Rigidbody* rb = body(car);
    VehicleController* vc = controller(car);
    if (!rb || !vc) {
      ADD_FAILURE() << "no car body to set the speed of";
      return 0.0f;
    }
    auto read = [&](float v) {
      rb->set_velocity(Vec3(0.0f, 0.0f, v));
      return vc->speed_kmh();
    };
    if (kmh <= 0.0f && !above) return read(0.0f);
    float v = kmh / 3.6f;
    while (read(v) > kmh) v = std::nextafter(v, 0.0f);
    while (read(std::nextafter(v, 1e9f)) <= kmh) v = std::nextafter(v, 1e9f);
    if (above) v = std::nextafter(v, 1e9f);
    return read(v);
  }
  /// Log lines exactly equal to `text`.
  static int count_exact(std::string_view text) {
    int n = 0;
    for (const LogLine& l : log_lines())
      if (l.text == text) ++n;
    return n;
  }
  int points() const { return prefs->get_int(saved_keys::Points); }
  void set_flag(std::string_view key, int v) { prefs->set_int(key, v); }

  /// Names of the loaded scenes, in load order.
  std::vector<std::string> loaded_scenes() const {
    std::vector<std::string> names;
    for (const auto& s : eng.scenes()) names.push_back(s->name());
    return names;
  }

  // The scene under test and what the tests read back.
 public:
  Engine eng;
  PhysicsWorld world;
  std::unique_ptr<PrefsStore> prefs;
  LevelChoice choice;
  AudioSource* music = nullptr;
  AudioSource* effects = nullptr;
  AudioSource* impacts = nullptr;
  std::shared_ptr<Material> fog_sky = std::make_shared<Material>();
  std::shared_ptr<Material> rain_sky = std::make_shared<Material>();
  std::shared_ptr<Material> night_sky = std::make_shared<Material>();
  /// Runs at the end of the scene build, before the controller's set-up: a test changes the
  /// scene as built here (an object shown that set-up must hide).
  std::function<void(Game_Manager&)> dress;

 private:
  static AudioClip clip(std::string name) {
    return AudioClip::from_levels(std::move(name), std::vector<float>(64, 0.0f));
  }

  void register_scenes() {
    m_game_play = eng.register_scene("Game_Play", [this](Scene& s) { build(s); });
    eng.register_scene("Main_Menu", [](Scene& s) { s.create("MenuRoot"); });
    for (const char* env : {"Game_Play_DayE", "Game_Play_NightE", "Game_Play_Parking"})
      eng.register_scene(env, [](Scene& s) { s.create("EnvironmentRoot"); });
  }

  static GameObject& car(Scene& s, const std::string& name, GameObject* parent, int health) {
    GameObject& c = s.create(name, parent);
    c.add_component<BoxCollider>(Vec3(1.8f, 1.1f, 4.4f));
    auto& rb = c.add_component<Rigidbody>();
    rb.set_use_gravity(false);
    auto& vc = c.add_component<VehicleController>();
    vc.set_can_control(false);
    auto& col = c.add_component<Vehicle_collision>();
    col.Vehicle_Health = health;
    GameObject& driver = s.create("Driver", &c);
    col.DriverObj = driver;
    GameObject& boarding = s.create("Boarding", &c);
    boarding.set_tag("RccVehicle");
    boarding.add_component<BoxCollider>(Vec3(4.0f, 2.0f, 6.0f), Vec3(0.0f), true);
    GameObject& exit = s.create("ExitPoint", &boarding);
    exit.set_local_position(Vec3(3.0f, 0.0f, 0.0f));
    return c;
  }

  static Text& text(Scene& s, const std::string& name, GameObject* parent = nullptr) {
    return s.create(name, parent).add_component<Text>();
  }

  static GameObject& banner(Scene& s, const std::string& name) {
    GameObject& b = hidden(s, name);
    s.create("Icon", &b);
    text(s, "Message", &b);
    return b;
  }

  void build(Scene& s) {
    GameObject& root = s.create("GameManager");
    Game_Manager& gm = root.add_component<Game_Manager>();
    gm.Level_Number = choice.level;
    gm.Vehicle_Number = choice.vehicle;
    gm.WarningNum = choice.warnings;
    gm.Total_Points = choice.points;

    GameObject& garage = s.create("Garage");
    for (int i = 0; i < 3; ++i) gm.Vehicles_GP.emplace_back(car(s, "Car" + std::to_string(i), &garage, choice.health));
    gm.Vehicle_Jeep_Lvl5 = car(s, "Jeep", nullptr, choice.health);
    gm.Vehicle_Ambulance_Lvl9 = car(s, "Ambulance", nullptr, choice.health);

    GameObject& levels = s.create("Levels");
    GameObject& after = s.create("AfterCutscene");
    GameObject& starts = s.create("Starts");
    GameObject& tps_starts = s.create("TpsStarts");
    GameObject& cutscenes = s.create("Cutscenes");
    for (int i = 0; i < kLevelCount; ++i) {
      const std::string n = std::to_string(i);
      gm.Levels.emplace_back(s.create("Level" + n, &levels));
      gm.LevelObAfterCutScne.emplace_back(s.create("After" + n, &after));
      GameObject& sp = s.create("Start" + n, &starts);
      sp.set_position(Vec3(float(i) * 10.0f, 0.5f, 0.0f));
      sp.set_rotation(euler_deg(0.0f, float(i), 0.0f));
      gm.Starting_point.emplace_back(sp);
      GameObject& tp = s.create("TpsStart" + n, &tps_starts);
      tp.set_position(Vec3(float(i) * 10.0f, 0.0f, 5.0f));
      gm.TPSStarting_point.emplace_back(tp);
      auto& cs = s.create("Cutscene" + n, &cutscenes).add_component<CutscenePlayer>();
      cs.duration = choice.cutscene_seconds;
      gm.All_Level_Cutscenes.emplace_back(cs);
    }

    GameObject& cam = s.create("RccCamera");
    cam.add_component<FollowCamera>();
    cam.add_component<RotationAround_Gameobject>().set_enabled(false);
    GameObject& pivot = s.create("Pivot", &cam);
    s.create("View", &pivot).add_component<Camera>();
    gm.Rcc_camera = cam;
    GameObject& controls = s.create("RccCanvas");
    controls.add_component<CanvasGroup>();
    gm.Rcc_convas = controls;
    GameObject& race = s.create("RaceBtn", &controls);
    race.add_component<Button>();
    gm.RaceBtnRcc = race;

    gm.Nos_Button_AD = s.create("NosAd");
    gm.Nos_Button_Use = hidden(s, "NosUse");
    gm.Ad_Not_available = hidden(s, "AdNotAvailable");
    gm.Complete_Panel = hidden(s, "CompletePanel");
    gm.Failed_Panel = hidden(s, "FailedPanel");
    gm.Pause_Panel = hidden(s, "PausePanel");
    gm.Complete_Other_Obj = hidden(s, "CompleteOther");
    gm.Next_Button = s.create("NextButton");
    gm.points_text = text(s, "PointsText");
    gm.Total_Points_text = text(s, "TotalPointsText");
    gm.FuelFillImgLvl1 = hidden(s, "FuelFill");
    gm.Policechkinglvl2 = hidden(s, "PoliceCheck");
    gm.Train_GatesLvl3 = hidden(s, "TrainGates");

    GameObject& tps = hidden(s, "TPS");
    GameObject& character = s.create("Character", &tps);
    s.create("Model", &character);
    GameObject& tps_cam = s.create("TpsCamera", &tps);
    s.create("Cam", &tps_cam);
    gm.TPS_ALLOBJ = tps;
    gm.TPS_PLAYER = character;

    gm.FadeImg = hidden(s, "FadeImg");
    gm.EnterVehicleBtn = hidden(s, "EnterBtn");
    gm.ExitVehicleBtn = hidden(s, "ExitBtn");
    gm.ExitVehicleBtnFinish = hidden(s, "ExitBtnFinish");
    gm.FireworksParticles = hidden(s, "Fireworks");
    GameObject& lamp = hidden(s, "StreetLightTemplate");
    gm.streetlightinst = lamp;
    gm.Rule_Followd_img = banner(s, "RuleFollowed");
    gm.Rule_Not_Followd_img = banner(s, "RuleNotFollowed");
    gm.RED_BGIMG = hidden(s, "RedTint");
    gm.GREEN_BGIMG = hidden(s, "GreenTint");
    gm.Before_Finishtxt = hidden(s, "BeforeFinishText");
    gm.Before_Finish_Confiti = hidden(s, "Confetti");
    gm.SeatBltDone = hidden(s, "SeatBeltDone");
    gm.SeatBletNotDone = s.create("SeatBeltNotDone");
    gm.HeadLightOn = s.create("HeadLightOnBtn");
    gm.HeadLightOff = s.create("HeadLightOffBtn");
    gm.coinparticles = s.create("CoinParticles").add_component<ParticleSystem>();
    for (int i = 0; i < 2; ++i) gm.HeadLightsALL.emplace_back(s.create("Beam" + std::to_string(i)));
    GameObject& health_panel = hidden(s, "HealthPanel");
    gm.HealthTxt = text(s, "HealthTxt", &health_panel);
    gm.Rain_Particles = hidden(s, "Rain").add_component<ParticleSystem>();
    gm.SnowPrticles = hidden(s, "Snow").add_component<ParticleSystem>();
    gm.Fireflies = s.create("Fireflies").add_component<ParticleSystem>();
    gm.Fireflies->play_on_awake = false;
    gm.Fog_Skybox = fog_sky;
    gm.Rain_Skybox = rain_sky;
    gm.Night_Skybox = night_sky;
    gm.TrafficLightCamera = hidden(s, "TrafficLightCamera");
    gm.Time_Image = hidden(s, "TimeImage");
    if (dress) dress(gm);
  }

  std::filesystem::path m_dir;
  int m_game_play = -1;
  std::vector<AudioClip> m_clips{clip("gp_music"), clip("crash"),   clip("coin"),      clip("horn"),
                                 clip("alarm"),    clip("hit_one"), clip("people_one")};
};

}  // namespace ks::test
