#include "scenes/game_play/game_play_scene.h"

#include <fmt/format.h>

#include "engine/animation.h"
#include "engine/key_shortcut.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/touch_only.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/Basic_Game_Temp/Game_Scripts/RotationAround_Gameobject.h"
#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"
#include "game/Basic_Game_Temp/Game_Scripts/TPS_Collison.h"
#include "game/Basic_Game_Temp/Game_Scripts/Timer.h"
#include "game/Basic_Game_Temp/Game_Scripts/follow_selected_car.h"
#include "game/scene_dressing/backdrop_camera.h"
#include "game/stations/Brake.h"
#include "game/stations/BrakeLightsMange.h"
#include "game/stations/Checkpoint_Manager.h"
#include "game/stations/Gear_manage.h"
#include "game/stations/car_rescue.h"
#include "game/stations/parking_car_release.h"
#include "scenes/fps_overlay.h"
#include "scenes/game_play/dressing_pieces.h"
#include "scenes/game_play/game_play_ui.h"
#include "scenes/game_play/level_data.h"
#include "scenes/game_play/pieces.h"
#include "scenes/game_play/world_edge.h"
#include "vehicle/car_audio.h"
#include "vehicle/follow_camera.h"
#include "vehicle/keyboard_drive_input.h"
#include "vehicle/pedal_button.h"
#include "vehicle/walking_character.h"

namespace ks {

namespace {

// A start point given on the ground ([x, z]) drops the car from just above its wheels' reach.
constexpr float kCarDropHeight = 0.85f;
// Depth ranks the cameras: the backdrop sits at -100, the chase and walking cameras keep their
// default, and cutscene cameras take this value.
constexpr float kCutsceneCameraDepth = 10.0f;

// Turns about the vertical axis by an angle in degrees; a yaw of 90 carries +Z onto +X.
Quat yaw_rot(float deg) { return glm::angleAxis(glm::radians(deg), Vec3(0, 1, 0)); }

// The walking phase: [0] the walking controls' canvas, [1] the walking camera rig, and the character.
void build_walking_phase(Scene& s, Game_Manager& gm) {
  GameObject& all = s.create("TPS_ALLOBJ");
  // Under the gameplay canvas, so its pause panel covers the stick and the hint.
  GameObject& canvas = ui::make_canvas(all, "TPS_Controls", -1);
  GameObject& controls = ui::make_rect(canvas, "Walk_Controls", {0.5f, 0.5f}, {0.0f, 0.0f}, {1280.0f, 720.0f});
  if (auto* rect = controls.get_component<RectTransform>()) rect->stretch();
  Image& base =
      ui::make_image(controls, "Joystick", {0.0f, 0.0f}, {170.0f, 170.0f}, {200.0f, 200.0f}, {1, 1, 1, 0.22f});
  auto& stick = base.object().add_component<WalkJoystick>();
  base.object().add_component<TouchOnly>();
  Image& knob = ui::make_image(base.object(), "Knob", {0.5f, 0.5f}, {0.0f, 0.0f}, {84.0f, 84.0f}, {1, 1, 1, 0.65f});
  knob.raycast_target = false;
  stick.knob = knob.object().handle();
  Text& hint = ui::make_text(controls, "Walk_Hint", {0.5f, 0.0f}, {0.0f, 40.0f}, {700.0f, 40.0f},
                             "Walk to the car: WASD or arrows, Shift to run", 22.0f);
  hint.color = {1, 1, 1, 0.85f};

  GameObject& rig = s.create("TPS_Camera", &all);
  auto& follow = rig.add_component<WalkingCamera>();
  follow.obstruction_mask = kDefaultRaycastLayers & ~(1u << kWalkerLayer) & ~(1u << kBoardingLayer);
  GameObject& cam = s.create("Camera", &rig);
  auto& c = cam.add_component<Camera>();
  c.far_clip = 1500.0f;
  add_layer_culling(cam);

  GameObject& player = s.create("TPS_PLAYER", &all);
  player.set_layer(kWalkerLayer);
  player.set_tag("TPS_Player");
  auto& rb = player.add_component<Rigidbody>();
  rb.set_mass(70.0f);
  rb.set_constraints(Freeze::Rotation);
  player.add_component<CapsuleCollider>(0.32f, 1.8f, 1, Vec3(0.0f, 0.9f, 0.0f));
  auto& walker = player.add_component<WalkingCharacter>();
  walker.camera = rig.handle();
  walker.joystick = base.object().handle();
  FigureLook look;
  look.shirt = {0.9f, 0.45f, 0.1f, 1};
  build_figure(s, player, look);
  add_walker_states(player.add_component<Animator>());
  GameObject& feel = s.create("TPS_Trigger", &player);
  feel.set_layer(kWalkerLayer);
  feel.add_component<BoxCollider>(Vec3(0.9f, 1.8f, 0.9f), Vec3(0.0f, 0.9f, 0.0f), true);
  feel.add_component<TPS_Collison>().LinePostion = player;
  follow.target = player.handle();

  // Shown by the controller when the walking phase begins.
  all.set_active(false);
  gm.TPS_ALLOBJ = all;
  gm.TPS_PLAYER = player;
}

void build_chase_camera(Scene& s, Game_Manager& gm) {
  GameObject& rig = s.create("Rcc_camera");
  auto& follow = rig.add_component<FollowCamera>();
  follow.distance = 6.5f;
  follow.height = 2.4f;
  auto& orbit = rig.add_component<RotationAround_Gameobject>();
  orbit.distance = 12.0f;
  orbit.set_enabled(false);
  // Keys drive the car only while the chase camera shows: the walking phase has its own keys.
  rig.add_component<KeyboardDriveInput>();
  GameObject& arm = s.create("Arm", &rig);
  GameObject& cam = s.create("Camera", &arm);
  auto& c = cam.add_component<Camera>();
  c.far_clip = 1500.0f;
  add_layer_culling(cam);
  gm.Rcc_camera = rig;

  GameObject& backdrop = s.create("Backdrop_Camera");
  auto& bc = backdrop.add_component<Camera>();
  bc.depth = -100.0f;  // drawn only when no gameplay camera is shown
  backdrop.add_component<BackdropCamera>();
}

// Makes a child with one particle system at a local offset and returns the system for the caller
// to tune. With shown false the object is left inactive, so it emits nothing until something
// activates it.
ParticleSystem& particles(Scene& s, GameObject& parent, std::string name, Vec3 local, bool shown) {
  GameObject& o = s.create(std::move(name), &parent);
  o.set_local_position(local);
  auto& p = o.add_component<ParticleSystem>();
  o.set_active(shown);
  return p;
}

// Carries the effects that belong to the BrakeLightsMange component, which does not exist yet
// while they are built; build_game_play copies them over afterwards.
struct Effects {
  std::vector<ObjRef> boost;
  GameObject* blue = nullptr;
  GameObject* orange = nullptr;
  GameObject* red = nullptr;
};

// What rides with the player's car: exhaust flames, boost sparks, the coin sparkle, the fireworks;
// and, level with it, the weather.
Effects build_effects(Scene& s, Game_Manager& gm) {
  Effects fx;
  GameObject& car_fx = s.create("Player_Car_Effects");
  car_fx.add_component<FollowSelectedCar>();
  const Quat backwards = euler_deg(-90.0f, 0.0f, 0.0f);
  auto flame = [&](const char* name, Vec4 c) {
    ParticleSystem& p = particles(s, car_fx, name, {0.45f, -0.2f, -2.45f}, false);
    p.object().set_local_rotation(backwards);
    p.rate = 90.0f;
    p.lifetime = 0.22f;
    p.speed = 6.0f;
    p.spread = 8.0f;
    p.size = 0.35f;
    p.end_size = 0.08f;
    p.color = c;
    p.end_color = {1.0f, 1.0f, 1.0f, 0.0f};
    return &p.object();
  };
  fx.blue = flame("BBoast_Particles", {0.3f, 0.55f, 1.0f, 1});
  fx.orange = flame("OrngeBBoast_Particles", {1.0f, 0.6f, 0.15f, 1});
  fx.red = flame("RedBBoast_Particles", {1.0f, 0.15f, 0.1f, 1});
  for (float side : {-1.0f, 1.0f}) {
    ParticleSystem& p =
        particles(s, car_fx, side < 0 ? "Boost_Sparks_L" : "Boost_Sparks_R", {side * 0.9f, -0.45f, -1.3f}, false);
    p.object().set_local_rotation(backwards);
    p.rate = 50.0f;
    p.lifetime = 0.4f;
    p.speed = 3.0f;
    p.spread = 30.0f;
    p.size = 0.12f;
    p.color = {1.0f, 0.95f, 0.6f, 1};
    fx.boost.emplace_back(&p.object());
  }
  ParticleSystem& coin = particles(s, car_fx, "coinparticles", {0.0f, 1.4f, 0.0f}, true);
  coin.play_on_awake = false;
  coin.looping = false;
  coin.rate = 0.0f;
  coin.burst = 40;
  coin.duration = 0.2f;
  coin.lifetime = 0.8f;
  coin.speed = 4.0f;
  coin.spread = 60.0f;
  coin.gravity = {0.0f, -6.0f, 0.0f};
  coin.size = 0.2f;
  coin.color = {1.0f, 0.85f, 0.2f, 1};
  gm.coinparticles = &coin;

  if (!gm.FireworksParticles) {
    GameObject& fw = s.create("FireworksParticles", &car_fx);
    fw.set_local_position({0.0f, 2.0f, 8.0f});
    const Vec4 colors[] = {{1.0f, 0.3f, 0.3f, 1}, {0.3f, 0.7f, 1.0f, 1}, {1.0f, 0.9f, 0.3f, 1}};
    for (int i = 0; i < 3; ++i) {
      ParticleSystem& p = particles(s, fw, fmt::format("Burst_{}", i + 1), {float(i - 1) * 6.0f, 0.0f, 0.0f}, true);
      p.rate = 0.0f;
      p.burst = 70;
      p.duration = 1.1f + 0.2f * float(i);
      p.lifetime = 1.6f;
      p.speed = 13.0f;
      p.spread = 30.0f;
      p.gravity = {0.0f, -6.0f, 0.0f};
      p.size = 0.45f;
      p.end_size = 0.1f;
      p.color = colors[i];
      p.max_particles = 256;
    }
    fw.set_active(false);
    gm.FireworksParticles = fw;
  }

  GameObject& weather = s.create("Weather_Effects");
  weather.add_component<FollowSelectedCar>().follow_rotation = false;
  ParticleSystem& rain = particles(s, weather, "Rain_Particles", {0.0f, 16.0f, 0.0f}, false);
  rain.object().set_local_rotation(euler_deg(180.0f, 0.0f, 0.0f));
  rain.emit_box = {50.0f, 0.5f, 50.0f};
  rain.rate = 700.0f;
  rain.lifetime = 1.1f;
  rain.speed = 15.0f;
  rain.spread = 3.0f;
  rain.size = 0.11f;
  rain.color = {0.78f, 0.82f, 0.92f, 0.8f};
  rain.end_color = {0.75f, 0.8f, 0.9f, 0.4f};
  rain.max_particles = 1024;
  gm.Rain_Particles = &rain;
  ParticleSystem& snow = particles(s, weather, "SnowPrticles", {0.0f, 14.0f, 0.0f}, false);
  snow.object().set_local_rotation(euler_deg(180.0f, 0.0f, 0.0f));
  snow.emit_box = {50.0f, 0.5f, 50.0f};
  snow.rate = 160.0f;
  snow.lifetime = 7.0f;
  snow.speed = 2.0f;
  snow.spread = 25.0f;
  snow.size = 0.14f;
  snow.color = {1.0f, 1.0f, 1.0f, 0.95f};
  snow.end_color = {1.0f, 1.0f, 1.0f, 0.6f};
  snow.max_particles = 1200;
  gm.SnowPrticles = &snow;
  ParticleSystem& flies = particles(s, weather, "Fireflies", {0.0f, 1.5f, 0.0f}, true);
  flies.play_on_awake = false;
  flies.emit_box = {40.0f, 3.0f, 40.0f};
  flies.rate = 25.0f;
  flies.lifetime = 4.0f;
  flies.speed = 0.4f;
  flies.spread = 180.0f;
  flies.size = 0.12f;
  flies.color = {0.85f, 1.0f, 0.35f, 1};
  flies.end_color = {0.85f, 1.0f, 0.35f, 0.0f};
  gm.Fireflies = &flies;

  gm.Rain_Skybox = gradient_sky({0.3f, 0.33f, 0.38f, 1}, {0.5f, 0.53f, 0.57f, 1}, {0.3f, 0.3f, 0.32f, 1});
  gm.Fog_Skybox = gradient_sky({0.72f, 0.74f, 0.78f, 1}, {0.85f, 0.86f, 0.88f, 1}, {0.7f, 0.7f, 0.72f, 1});
  gm.Night_Skybox = gradient_sky({0.01f, 0.02f, 0.06f, 1}, {0.06f, 0.08f, 0.16f, 1}, {0.02f, 0.02f, 0.03f, 1});
  return fx;
}

// The overlays of the station scenes, when the screen has not brought its own.
void build_station_overlays(Scene& s, Game_Manager& gm) {
  if (gm.FuelFillImgLvl1 && gm.Policechkinglvl2) return;
  GameObject& canvas = ui::make_canvas(s, "Station_Overlays", 5);
  auto overlay = [&](const char* name, const char* title, const char* line, Vec4 color) {
    Image& panel = ui::make_image(canvas, name, {0.5f, 1.0f}, {0.0f, -90.0f}, {620.0f, 110.0f}, color);
    panel.raycast_target = false;
    Text& t = ui::make_text(panel.object(), "Title", {0.5f, 0.5f}, {0.0f, 18.0f}, {600.0f, 44.0f}, title, 34.0f);
    t.bold = true;
    t.raycast_target = false;
    Text& l = ui::make_text(panel.object(), "Message", {0.5f, 0.5f}, {0.0f, -26.0f}, {600.0f, 34.0f}, line, 22.0f);
    l.raycast_target = false;
    panel.object().set_active(false);
    return &panel.object();
  };
  if (!gm.FuelFillImgLvl1)
    gm.FuelFillImgLvl1 =
        overlay("FuelFillImgLvl1", "Filling Fuel", "Please wait while the tank is filled", {0.1f, 0.45f, 0.2f, 0.85f});
  if (!gm.Policechkinglvl2)
    gm.Policechkinglvl2 =
        overlay("Policechkinglvl2", "Police Check", "Licence and papers, please", {0.1f, 0.2f, 0.55f, 0.85f});
}

// The opening cutscene: a camera flown through the level's keys, and the signals it sends.
CutscenePlayer& build_cutscene(Scene& s, GameObject& parent, GameObject& level, const CutsceneData& c, int n) {
  GameObject& o = s.create(fmt::format("Cutscene_{}", n), &parent);
  auto& player = o.add_component<CutscenePlayer>();
  player.duration = c.duration;
  GameObject& cam = s.create("Cutscene_Camera", &o);
  auto& camera = cam.add_component<Camera>();
  camera.depth = kCutsceneCameraDepth;
  camera.far_clip = 1500.0f;
  std::vector<AnimKey> keys;
  for (const CutsceneKey& k : c.keys) {
    AnimKey a;
    a.time = k.t;
    a.position = k.pos;
    a.rotation = look_rotation(k.pos, k.look);
    keys.push_back(a);
  }
  cam.set_position_and_rotation(keys.front().position, keys.front().rotation);
  player.add_placement_track(cam, std::move(keys));
  for (size_t i = 0; i < c.signals.size(); ++i) {
    const CutsceneSignal& sig = c.signals[i];
    GameObject* target = level.find_in_subtree(sig.target);
    Component* owner = target ? target->find_op_owner(sig.op) : nullptr;
    if (!owner)
      throw SceneBuildError(fmt::format(
          "classic.json: levels[{}].cutscene.signals[{}]: no object \"{}\" with an operation \"{}\" in the level", n, i,
          sig.target, sig.op));
    player.add_signal(sig.t, *owner, sig.op);
  }
  o.set_active(false);
  return player;
}

// The rescue for the mouse and the touch screen, beside the car aids of the driving controls; the
// rescue reads its own key and controller button, the button shows their hint.
void build_rescue_button(Game_Manager& gm, CarRescue& rescue) {
  GameObject* controls = gm.Rcc_convas.get();
  if (!controls) return;
  Button& b = ui::make_button(*controls, "RescueBtn", {0.0f, 0.0f}, {340.0f, 370.0f}, {130.0f, 90.0f}, "RESCUE",
                              {0.32f, 0.35f, 0.42f, 0.9f});
  if (GameObject* label = b.object().find_child("Text")) {
    Text* t = label->get_component<Text>();
    t->font_size = 22.0f;
    t->bold = true;
    t->color = {1, 1, 1, 1};
  }
  b.on_click_call(rescue, "Rescue");
  add_key_shortcut(b.object(), Action::Rescue).hint_only = true;
}

// Borrowed pointers to one level's parts. The root, the after-cutscene group and both start points
// are set for every level; the cutscene and the checkpoints stay null when the level has none.
struct LevelBuild {
  GameObject* root = nullptr;
  GameObject* after = nullptr;
  GameObject* start = nullptr;
  GameObject* walker_start = nullptr;
  CutscenePlayer* cutscene = nullptr;
  GameObject* checkpoints = nullptr;
};

LevelBuild build_level(LevelContext& ctx, GameObject& levels, GameObject& cutscenes, const LevelData& l,
                       const GamePlayUi& ui) {
  Scene& s = ctx.s;
  const int n = ctx.level;
  LevelBuild out;
  GameObject& root = s.create(fmt::format("Level_{}", n), &levels);
  out.root = &root;
  Vec3 start = l.Starting_point.pos;
  if (start.y == 0.0f) start.y = kCarDropHeight;
  out.start = &s.create("Starting_point", &root);
  out.start->set_local_position(start);
  out.start->set_local_rotation(yaw_rot(l.Starting_point.yaw));
  out.walker_start = &s.create("TPSStarting_point", &root);
  out.walker_start->set_local_position(l.TPSStarting_point.pos + Vec3(0.0f, 0.02f, 0.0f));
  out.walker_start->set_local_rotation(yaw_rot(l.TPSStarting_point.yaw));

  for (const Piece& p : l.pieces) build_piece(ctx, root, p);
  build_world_edge(s, root, l, ctx.paint);
  GameObject& after = s.create(fmt::format("Level_{}_AfterCutscene", n), &root);
  out.after = &after;
  for (const Piece& p : l.after_cutscene) build_piece(ctx, after, p);
  if (l.timer) {
    auto& t = s.create("Timer", &after).add_component<Timer>();
    t.totalTimeSec = *l.timer;
    t.TimeText = ui.time_text;
  }
  after.set_active(false);

  if (!l.dressing.empty()) {
    GameObject& dressing = s.create(fmt::format("Level_{}_Dressing", n), &root);
    for (const Piece& p : l.dressing) build_piece(ctx, dressing, p);
  }
  wire_cutscene_signals(ctx, root);

  if (l.cutscene) out.cutscene = &build_cutscene(s, cutscenes, root, *l.cutscene, n);
  give_cutscene_its_cars(ctx, out.cutscene);
  out.checkpoints = ctx.checkpoint_parent;
  root.set_active(false);
  return out;
}

}  // namespace

void build_game_play(Scene& s) { build_game_play(s, load_classic_levels(classic_levels_file())); }

void build_game_play(Scene& s, const ClassicLevels& data) {
  // The boarding volumes meet the walking character and nothing else.
  if (PhysicsWorld::current())
    for (int layer = 0; layer < kLayerCount; ++layer)
      physics::set_layer_collision(kBoardingLayer, layer, layer == kWalkerLayer);

  // The cars' own sounds follow the effects channel of the audio service, when there is one.
  CarAudio::effects_volume = [] {
    SoundsManager* sm = SoundsManager::instance;
    const AudioSource* fx = sm ? sm->Other_Musics.get() : nullptr;
    return fx ? fx->volume.get() : 1.0f;
  };

  Paint paint;
  GameObject& gm_obj = s.create("Game_Manager");
  auto& gm = gm_obj.add_component<Game_Manager>();
  // The scene plays the menu's last choice, which the controller reads when it is created.
  gm.plays_menu_choice = true;
  gm.Controler_GP = 0;
  for (const LevelData& l : data.levels) gm.level_warnings.push_back(l.kind != LevelKind::Empty ? l.WarningNum : 0);

  const GamePlayUi ui = build_game_play_ui(s, gm);
  build_chase_camera(s, gm);

  // The garage's cars share one parent: the parking mode hides it whole.
  GameObject& garage = s.create("Vehicles_GP");
  std::vector<PlayerCar> cars;
  for (size_t i = 0; i < data.garage.size(); ++i) {
    cars.push_back(
        build_player_car(s, garage, data.garage[i], fmt::format("Vehicle_{}_{}", i, data.garage[i].name), paint));
    dress_player_car(s, *cars.back().root, data.garage[i], paint);
    gm.Vehicles_GP.emplace_back(cars.back().root);
  }
  GameObject& special = s.create("Special_Vehicles");
  cars.push_back(build_player_car(s, special, data.jeep, "Vehicle_Jeep_Lvl5", paint));
  dress_player_car(s, *cars.back().root, data.jeep, paint);
  GameObject* jeep = cars.back().root;
  gm.Vehicle_Jeep_Lvl5 = jeep;
  cars.push_back(build_player_car(s, special, data.ambulance, "Vehicle_Ambulance_Lvl9", paint));
  dress_player_car(s, *cars.back().root, data.ambulance, paint);
  gm.Vehicle_Ambulance_Lvl9 = cars.back().root;
  s.create("Parking_Vehicle").add_component<ParkingCarRelease>();
  for (const PlayerCar& c : cars)
    for (GameObject* h : c.headlights) gm.HeadLightsALL.emplace_back(h);

  build_walking_phase(s, gm);
  build_fps_overlay(s);

  const Effects fx = build_effects(s, gm);
  auto& boost = s.create("BrakeLightsMange").add_component<BrakeLightsMange>();
  boost.Boast_ParticlesALL = fx.boost;
  boost.BBoast_Particles = fx.blue;
  boost.OrngeBBoast_Particles = fx.orange;
  boost.RedBBoast_Particles = fx.red;
  boost.BlurImg = ui.blur_img;
  boost.RACEBTN = ui.race_pedal;
  boost.GM = &gm;
  for (const PlayerCar& c : cars)
    for (Component* g : c.brake_glow) boost.All_CarsbACKlights.emplace_back(g);
  s.create("Brake").add_component<Brake>();
  auto& gears = s.create("Gear_manage").add_component<Gear_manage>();
  gears.RED = ui.gear_forward_mark;
  gears.GREEN = ui.gear_reverse_mark;
  auto& checkpoints = s.create("Checkpoint_Manager").add_component<Checkpoint_Manager>();
  auto& rescue = s.create("CarRescue").add_component<CarRescue>();
  rescue.Roads.resize(data.levels.size());
  for (size_t n = 0; n < data.levels.size(); ++n)
    for (const Piece& p : data.levels[n].pieces)
      if (p.kind == PieceKind::Road) rescue.Roads[n].push_back(RoadStrip{p.from, p.to, p.width * 0.5f});
  build_rescue_button(gm, rescue);
  build_station_overlays(s, gm);

  GameObject& tmpl = s.create("streetlightinst");
  // Copies are made long after this build: the template keeps the materials it paints them with.
  auto kept = std::make_shared<Paint>(paint);
  tmpl.set_template([kept](GameObject& copy) { build_falling_street_light(copy, *kept); });
  tmpl.set_active(false);
  gm.streetlightinst = tmpl;

  GameObject& levels = s.create("Levels");
  GameObject& cutscenes = s.create("All_Level_Cutscenes");
  const size_t count = data.levels.size();
  gm.Levels.resize(count);
  gm.LevelObAfterCutScne.resize(count);
  gm.Starting_point.resize(count);
  gm.TPSStarting_point.resize(count);
  gm.Total_Points.resize(count);
  gm.All_Level_Cutscenes.resize(count);
  checkpoints.CheckPoint_Parent.resize(count);
  for (size_t n = 0; n < count; ++n) {
    LevelContext ctx{s, gm, paint, int(n), jeep, &checkpoints, nullptr, {}, 0, {}};
    const LevelBuild b = build_level(ctx, levels, cutscenes, data.levels[n], ui);
    gm.Levels[n] = b.root;
    gm.LevelObAfterCutScne[n] = b.after;
    gm.Starting_point[n] = b.start;
    gm.TPSStarting_point[n] = b.walker_start;
    gm.Total_Points[n] = data.levels[n].Total_Points;
    if (b.cutscene) gm.All_Level_Cutscenes[n] = b.cutscene;
    if (b.checkpoints) checkpoints.CheckPoint_Parent[n] = b.checkpoints;
  }

  // One ground for every level: each level paints its own surface over it.
  GameObject& ground = s.create("World_Ground");
  ground.add_component<BoxCollider>(Vec3(3000.0f, 1.0f, 3000.0f), Vec3(0.0f, -0.5f, 0.0f));

  // Every level's trees, cones and lamps are built alike: one copy of each model's parts is enough.
  std::vector<MeshRenderer*> renderers;
  for (const auto& root : s.roots()) root->get_components_in_children(renderers, true);
  share_identical_parts(renderers);
}

}  // namespace ks
