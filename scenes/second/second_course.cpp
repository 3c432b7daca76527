// The second generation's courses: the driving course (mode 0, build index 2) and the parking
// course (mode 1, build index 3), built from assets/levels/course.json. The controller is the object
// "GamePlay"; every object it refers to is named after its field.
//
// Sections: pictures · the level pieces (roads, zones, lights, traffic, props, completion) · cars ·
// camera and controls · the screen (HUD, banner, panels) · the scene.
//
// Every level of the mode is built under "Levels", hidden. The driving course shows the chosen
// level's route at build, since its controller shows no level object by itself and places no car;
// the cars of the driving course wait at the chosen level's start. The parking course's
// controller shows its level root and moves the car onto the level's start point.
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/engine.h"
#include "engine/key_shortcut.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/pointer_relay.h"
#include "engine/prefs_store.h"
#include "engine/render_components.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/GameAssets/Scripts/GP_TRAFFIC_JAM.h"
#include "game/GameAssets/Scripts/GamePlay.h"
#include "game/GameAssets/Scripts/Inst_panel.h"
#include "game/GameAssets/Scripts/playertriger.h"
#include "game/NewGameAsset/Script/SOUNDANDCONTROLLER.h"
#include "game/NewGameAsset/Script/ShakingCamera.h"
#include "game/NewGameAsset/Script/panelcondition.h"
#include "game/NewGameAsset/Script/trafficsigncontroll.h"
#include "game/saved_state/saved_keys.h"
#include "game/scene_dressing/backdrop_camera.h"
#include "scenes/scene_kit.h"
#include "scenes/second/course_data.h"
#include "scenes/second/second_kit.h"
#include "scenes/second/second_scenes.h"
#include "vehicle/control_settings.h"
#include "vehicle/driving_hud.h"
#include "vehicle/follow_camera.h"
#include "vehicle/keyboard_drive_input.h"
#include "vehicle/onscreen_controls.h"
#include "vehicle/vehicle_controller.h"

namespace ks {

namespace {

const Vec4 kInk{0.06f, 0.08f, 0.13f, 0.9f};
const Vec4 kGold{0.98f, 0.78f, 0.22f, 1};
const Vec4 kBlue{0.16f, 0.42f, 0.82f, 1};
const Vec4 kGreen{0.16f, 0.6f, 0.3f, 1};
const Vec4 kGrey{0.3f, 0.33f, 0.4f, 1};
const Vec4 kRed{0.78f, 0.2f, 0.18f, 1};

// ------------------------------------------------------------------------------------ pictures

// The banner's rule pictures, by the indices the course judge uses (and, for "violation", the
// level's own index: level 0 double line, 1 stop the vehicle, 2 traffic light, 3 yield, 4 stop).
std::vector<Picture> banner_pictures() {
  return {
      {"double line", {0.95f, 0.78f, 0.15f, 0.95f}, "DOUBLE LINE: DO NOT CROSS"},
      {"stop the vehicle", {0.85f, 0.15f, 0.12f, 0.95f}, "STOP THE VEHICLE: BRAKE HERE"},
      {"traffic light", {0.2f, 0.2f, 0.22f, 0.95f}, "TRAFFIC LIGHT: STOP ON RED"},
      {"yield", {0.95f, 0.55f, 0.1f, 0.95f}, "YIELD: SLOW DOWN AND BRAKE"},
      {"stop sign", {0.8f, 0.1f, 0.1f, 0.95f}, "STOP SIGN: DO NOT DRIVE ON"},
      {"observe", {0.2f, 0.55f, 0.85f, 0.95f}, "OBSERVE THE ROAD"},
      {"keep lane", {0.3f, 0.3f, 0.35f, 0.95f}, "KEEP TO YOUR LANE"},
      {"no u-turn", {0.85f, 0.2f, 0.2f, 0.95f}, "NO U-TURN"},
      {"no left turn", {0.85f, 0.2f, 0.2f, 0.95f}, "NO LEFT TURN"},
  };
}

Vec4 zone_color(std::string_view tag) {
  if (tag == "stopveh") return {0.95f, 0.95f, 0.95f, 1};
  if (tag == "yield") return {0.98f, 0.6f, 0.1f, 1};
  if (tag == "stop") return {0.85f, 0.12f, 0.1f, 1};
  if (tag == "observation") return {0.25f, 0.6f, 0.95f, 1};
  if (tag == "Finish") return {0.6f, 0.1f, 0.1f, 1};
  return {0.9f, 0.2f, 0.2f, 1};
}

// ------------------------------------------------------------------------------------ level pieces

struct Build {
  Scene& s;
  Paint& paint;
  GamePlay& gp;
  // Height of a course car's origin above the ground when it stands on its wheels.
  float ride = 0.5f;
};

void add_zone(Build& b, GameObject& parent, const CourseZone& z, int index) {
  GameObject& o = b.s.create(fmt::format("Zone_{}_{}", index, z.tag), &parent);
  o.set_tag(z.tag);
  o.set_local_position(z.at.pos + Vec3(0.0f, 1.5f, 0.0f));
  o.set_local_rotation(yaw_of(z.at.yaw));
  o.add_component<BoxCollider>(Vec3(z.size.x, 3.0f, z.size.y), Vec3(0.0f), true);
  // What the driver sees: a painted band across the zone, and a post for the signed rules.
  if (z.tag == "Doubleline" || z.tag == "violation") return;
  GameObject& band = ground_slab(b.s, o, "Paint", {0.0f, -1.5f, z.size.y * 0.5f - 0.3f}, 0.0f, {z.size.x, 0.5f},
                                 b.paint.of(zone_color(z.tag)), 0.03f);
  (void)band;
  GameObject& post = b.s.create("Sign", &o);
  post.set_local_position({z.size.x * 0.5f + 0.8f, -1.5f, 0.0f});
  auto& r = add_model_renderer(post);
  r.materials = {b.paint.metal, b.paint.glow(zone_color(z.tag), 0.5f)};
  r.add_part(MeshShape::Cylinder, {0.0f, 1.2f, 0.0f}, {0.1f, 2.4f, 0.1f});
  r.add_part(MeshShape::Box, {0.0f, 2.5f, 0.0f}, {0.9f, 0.9f, 0.08f}, yaw_of(180.0f), 1);
}

void add_light(Build& b, GameObject& parent, const CourseLight& l, int index) {
  GameObject& o = b.s.create(fmt::format("TrafficLight_{}", index), &parent);
  o.set_local_position(l.at.pos);
  o.set_local_rotation(yaw_of(l.at.yaw));
  auto& tl = o.add_component<trafficsigncontroll>();
  o.add_component<BoxCollider>(Vec3(l.width, 4.0f, 3.0f), Vec3(0.0f, 2.0f, 0.0f), true);
  tl.redd = {"red light", {0.85f, 0.12f, 0.1f, 0.95f}, "RED LIGHT: STOP"};
  tl.yelloww = {"yellow light", {0.95f, 0.7f, 0.1f, 0.95f}, "YELLOW LIGHT: GET READY"};
  tl.gree = {"green light", {0.15f, 0.65f, 0.25f, 0.95f}, "GREEN LIGHT: GO"};
  ground_slab(b.s, o, "StopLine", {0.0f, 0.0f, -1.4f}, 0.0f, {l.width - 0.6f, 0.4f}, b.paint.white, 0.03f);
  GameObject& pole = b.s.create("Pole", &o);
  pole.set_local_position({l.width * 0.5f + 0.7f, 0.0f, 0.0f});
  auto& pr = add_model_renderer(pole);
  pr.materials = {b.paint.metal, b.paint.of({0.1f, 0.1f, 0.1f, 1})};
  pr.add_part(MeshShape::Cylinder, {0.0f, 2.0f, 0.0f}, {0.16f, 4.0f, 0.16f});
  pr.add_part(MeshShape::Box, {0.0f, 4.4f, 0.0f}, {0.5f, 1.5f, 0.35f}, Quat(1, 0, 0, 0), 1);
  const Vec4 colors[] = {{0.9f, 0.1f, 0.08f, 1}, {0.98f, 0.7f, 0.1f, 1}, {0.15f, 0.85f, 0.25f, 1}};
  const char* names[] = {"SignRed", "SignYellow", "SignGreen"};
  for (int i = 0; i < 3; ++i) {
    GameObject& lamp = b.s.create(names[i], &pole);
    lamp.set_local_position({0.0f, 4.85f - 0.45f * float(i), -0.2f});
    auto& r = add_model_renderer(lamp);
    // Material 1 is this lamp's own: the light lights it by its emission keyword alone.
    auto glass = std::make_shared<Material>(colors[i] * Vec4(0.35f, 0.35f, 0.35f, 1.0f));
    glass->emission_color = colors[i];
    r.materials = {b.paint.of({0.1f, 0.1f, 0.1f, 1}), glass};
    r.add_part(MeshShape::Cylinder, Vec3(0.0f), {0.34f, 0.06f, 0.34f},
               glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0)), 1);
    (i == 0 ? tl.SignRed : i == 1 ? tl.SignYellow : tl.SignGreen) = lamp;
  }
}

void add_traffic_car(Build& b, GameObject& parent, const CourseCar& c, int index) {
  GameObject& o = b.s.create(fmt::format("TrafficCar_{}", index), &parent);
  o.set_local_position(c.at.pos);
  o.set_local_rotation(yaw_of(c.at.yaw));
  add_car_body(o, "sedan", c.color, b.paint);
  const CarSetup& setup = course_car_setup("sedan");
  const float lift = setup.suspension_rest + setup.wheel_radius - setup.wheel_positions[0].y;
  auto& rb = o.add_component<Rigidbody>();
  rb.set_mass(1400.0f);
  rb.set_kinematic(true);
  GameObject& body = b.s.create("Body", &o);
  body.set_tag("Car");
  body.add_component<BoxCollider>(setup.half_extents * 2.0f, setup.body_center + Vec3(0.0f, lift, 0.0f));
  GameObject& zone = b.s.create("CarZone", &o);
  zone.set_tag("Car");
  zone.add_component<BoxCollider>(setup.half_extents * 2.0f + Vec3(3.0f, 1.0f, 4.0f), Vec3(0.0f, 1.2f, 0.0f), true);
}

void add_prop(Build& b, GameObject& parent, const CourseProp& p, int index) {
  GameObject& o = b.s.create(fmt::format("Prop_{}_{}", index, p.style), &parent);
  o.set_tag("parkingprob");
  o.set_local_position(p.at.pos);
  o.set_local_rotation(yaw_of(p.at.yaw));
  auto& r = add_model_renderer(o);
  if (p.style == "barrier") {
    r.materials = {b.paint.orange, b.paint.white};
    r.add_part(MeshShape::Box, {0.0f, 0.5f, 0.0f}, {2.0f, 1.0f, 0.4f});
    r.add_part(MeshShape::Box, {0.0f, 0.7f, 0.0f}, {2.02f, 0.2f, 0.42f}, Quat(1, 0, 0, 0), 1);
    o.add_component<BoxCollider>(Vec3(2.0f, 1.0f, 0.4f), Vec3(0.0f, 0.5f, 0.0f));
  } else if (p.style == "barrel") {
    r.materials = {b.paint.orange, b.paint.white};
    r.add_part(MeshShape::Cylinder, {0.0f, 0.5f, 0.0f}, {0.6f, 1.0f, 0.6f});
    r.add_part(MeshShape::Cylinder, {0.0f, 0.6f, 0.0f}, {0.62f, 0.15f, 0.62f}, Quat(1, 0, 0, 0), 1);
    o.add_component<BoxCollider>(Vec3(0.6f, 1.0f, 0.6f), Vec3(0.0f, 0.5f, 0.0f));
  } else {
    r.materials = {b.paint.orange, b.paint.white};
    r.add_part(MeshShape::Cylinder, {0.0f, 0.4f, 0.0f}, {0.4f, 0.8f, 0.4f});
    r.add_part(MeshShape::Cylinder, {0.0f, 0.45f, 0.0f}, {0.42f, 0.12f, 0.42f}, Quat(1, 0, 0, 0), 1);
    o.add_component<BoxCollider>(Vec3(0.5f, 0.8f, 0.5f), Vec3(0.0f, 0.4f, 0.0f));
  }
}

// The completion volume: child 0 the bay, 1 the celebration, 2 the "well done" arch, 3 its camera.
void add_completion(Build& b, GameObject& parent, const CoursePlace& at) {
  GameObject& o = b.s.create("Complete", &parent);
  o.set_tag("Complete");
  o.set_local_position(at.pos + Vec3(0.0f, b.ride, 0.0f));
  o.set_local_rotation(yaw_of(at.yaw));
  o.add_component<BoxCollider>(Vec3(3.0f, 3.0f, 4.0f), Vec3(0.0f), true);
  GameObject& bay = b.s.create("Bay", &o);
  bay.set_local_position({0.0f, -b.ride, 0.0f});
  auto& br = add_model_renderer(bay);
  br.materials = {b.paint.glow({0.3f, 0.9f, 0.4f, 1}, 0.4f)};
  for (float x : {-1.6f, 1.6f}) br.add_part(MeshShape::Box, {x, 0.03f, 0.0f}, {0.15f, 0.03f, 5.4f});
  br.add_part(MeshShape::Box, {0.0f, 0.03f, 2.7f}, {3.35f, 0.03f, 0.15f});
  GameObject& party = b.s.create("Celebration", &o);
  party.set_local_position({0.0f, 1.5f, 0.0f});
  auto& ps = party.add_component<ParticleSystem>();
  ps.rate = 60.0f;
  ps.lifetime = 1.4f;
  ps.speed = 6.0f;
  ps.spread = 35.0f;
  ps.gravity = {0.0f, -5.0f, 0.0f};
  ps.size = 0.18f;
  ps.color = kGold;
  ps.end_color = {0.3f, 0.8f, 1.0f, 0.0f};
  party.set_active(false);
  GameObject& arch = b.s.create("WellDone", &o);
  arch.set_local_position({0.0f, -b.ride, 3.6f});
  auto& ar = add_model_renderer(arch);
  ar.materials = {b.paint.glow({0.3f, 0.9f, 0.4f, 1}, 0.8f)};
  for (float x : {-2.2f, 2.2f}) ar.add_part(MeshShape::Box, {x, 1.6f, 0.0f}, {0.3f, 3.2f, 0.3f});
  ar.add_part(MeshShape::Box, {0.0f, 3.35f, 0.0f}, {4.7f, 0.4f, 0.3f});
  arch.set_active(false);
  GameObject& view = b.s.create("CompleteCamera", &o);
  view.set_local_position({5.5f, 3.2f, -7.5f});
  view.set_local_rotation(look_rotation({5.5f, 3.2f, -7.5f}, {0.0f, 0.0f, 0.5f}));
  auto& vc = view.add_component<Camera>();
  vc.depth = 5.0f;
  vc.far_clip = 800.0f;
  view.set_active(false);
}

GameObject& build_level(Build& b, GameObject& parent, const CourseLevel& l, int index, int mode) {
  GameObject& root = b.s.create((mode == 0 ? "Level_" : "ParkingLevel_") + std::to_string(index), &parent);
  for (size_t i = 0; i < l.road.size(); ++i) build_course_road(b.s, root, l.road[i], b.paint, int(i));
  for (size_t i = 0; i < l.zones.size(); ++i) add_zone(b, root, l.zones[i], int(i));
  for (size_t i = 0; i < l.lights.size(); ++i) add_light(b, root, l.lights[i], int(i));
  for (size_t i = 0; i < l.traffic.size(); ++i) add_traffic_car(b, root, l.traffic[i], int(i));
  for (size_t i = 0; i < l.props.size(); ++i) add_prop(b, root, l.props[i], int(i));
  add_completion(b, root, l.complete);
  root.set_active(false);
  return root;
}

// ------------------------------------------------------------------------------------------ cars

GameObject& build_course_car(Build& b, GameObject& parent, const CourseVehicle& v, int index) {
  const CarSetup& setup = course_car_setup(v.body);
  GameObject& car = b.s.create(fmt::format("Vehicle_{}", index), &parent);
  car.set_tag("Player");
  auto& rb = car.add_component<Rigidbody>();
  rb.set_mass(setup.mass);
  rb.set_drag(setup.linear_drag);
  rb.set_angular_drag(setup.angular_drag);
  car.add_component<BoxCollider>(setup.half_extents * 2.0f, setup.body_center);
  car.add_component<VehicleController>(setup);
  add_car_body(car, v.body, v.color, b.paint);
  add_course_wheels(b.s, car, setup, b.paint);
  car.add_component<playertriger>();
  car.set_active(false);
  return car;
}

// A marker shown over the car after a parking prop was hit; copies are made from this template.
GameObject& marker_template(Scene& s, std::string name, Vec4 color) {
  GameObject& t = s.create(std::move(name));
  auto mat = std::make_shared<Material>(color);
  mat->emission_color = color;
  mat->enable_keyword("_EMISSION");
  t.set_template([mat](GameObject& copy) {
    copy.set_name("WrongWayMarker");
    auto& r = add_model_renderer(copy);
    r.materials = {mat};
    r.add_part(MeshShape::Box, {0.0f, 0.6f, 0.0f}, {0.3f, 1.2f, 0.3f});
    r.add_part(MeshShape::Sphere, {0.0f, -0.25f, 0.0f}, {0.4f, 0.4f, 0.4f});
  });
  // Shown, as copies take the template's flag; the template itself has nothing to draw.
  return t;
}

// ---------------------------------------------------------------------------------------- screen

GameObject& screen_panel(GameObject& parent, std::string name, const std::string& heading, Vec4 tint) {
  GameObject& p = ui::make_panel(parent, std::move(name), tint);
  p.add_component<panelcondition>();
  if (!heading.empty()) {
    Text& h = second_text(p, "Heading", {0.5f, 0.5f}, {0, 170}, {1000, 90}, heading, 64, kGold);
    h.bold = true;
  }
  p.set_active(false);
  return p;
}

void build_screen(Build& b, const CourseData& course, int mode, int chosen) {
  Scene& s = b.s;
  GamePlay& gp = b.gp;
  GameObject& canvas = ui::make_canvas(s, "Canvas", 2);

  // Overlays first, so the banner and the panels draw over them.
  Image& hot = ui::make_image(canvas, "errorhot", {0.5f, 0.5f}, {0, 0}, {1280, 720}, {0.9f, 0.1f, 0.05f, 0.28f});
  hot.object().get_component<RectTransform>()->stretch();
  hot.raycast_target = false;
  hot.object().set_active(false);
  gp.errorhot = hot.object();
  Image& green = ui::make_image(canvas, "errorgreen", {0.5f, 0.5f}, {0, 0}, {1280, 720}, {0.1f, 0.85f, 0.25f, 0.25f});
  green.object().get_component<RectTransform>()->stretch();
  green.raycast_target = false;
  green.object().set_active(false);
  gp.errorgreen = green.object();

  // The HUD: level, countdown, lives (the countdown's three digits clear of the first life).
  Image& hud = ui::make_image(canvas, "Hud", {0, 1}, {190, -50}, {360, 80}, kInk);
  hud.raycast_target = false;
  second_text(hud.object(), "LevelCaption", {0, 0.5f}, {10, 12}, {100, 30}, "LEVEL", 18, {0.8f, 0.84f, 0.92f, 1});
  gp.levelindex = second_text(hud.object(), "levelindex", {0, 0.5f}, {10, -14}, {100, 40}, "1", 32, kGold);
  second_text(hud.object(), "TimeCaption", {0, 0.5f}, {110, 12}, {100, 30}, "TIME", 18, {0.8f, 0.84f, 0.92f, 1});
  gp.timevalue = second_text(hud.object(), "timevalue", {0, 0.5f}, {110, -14}, {100, 40}, "300", 32, Vec4(1.0f));
  for (int i = 0; i < 5; ++i) {
    Image& heart = ui::make_image(hud.object(), fmt::format("life_{}", i), {0, 0.5f}, {226.0f + 26.0f * float(i), 0},
                                  {20, 20}, {0.95f, 0.25f, 0.3f, 1});
    heart.raycast_target = false;
    gp.life.emplace_back(heart.object());
  }
  Image& purse = ui::make_image(canvas, "Coins", {0, 1}, {560, -50}, {190, 60}, kInk);
  purse.raycast_target = false;
  ui::make_image(purse.object(), "Coin", {0, 0.5f}, {28, 0}, {30, 30}, kGold).raycast_target = false;
  Text& coin_text = second_text(purse.object(), "User_Coin", {0.5f, 0.5f}, {18, 0}, {140, 50}, "", 30, kGold);
  coin_text.bold = true;
  coin_text.object().add_component<CoinReadout>();
  // The arrows drive here: the screen's own canvas takes no focus; its panels still do.
  canvas.get_component<Canvas>()->keyboard_navigation = false;
  Button& pause_button =
      second_button(canvas, "PauseButton", {1, 1}, {-60, -50}, {80, 64}, "II", kGrey, &gp, "GamePause");
  add_key_shortcut(pause_button.object(), Action::Pause, true);
  Button& setting_button =
      second_button(canvas, "SettingButton", {1, 1}, {-160, -50}, {100, 64}, "SET", kGrey, &gp, "GameSetting");
  add_key_shortcut(setting_button.object(), Action::Settings);

  // The rule banner: child 0 the violation mark, 1 the pass mark, 2 the picture's words.
  Image& banner = ui::make_image(canvas, "violationchallan", {0.5f, 1}, {0, -150}, {620, 100}, {1, 1, 1, 0.95f});
  banner.raycast_target = false;
  Image& bad = ui::make_image(banner.object(), "ViolationMark", {0, 0.5f}, {-40, 0}, {70, 70}, {0.9f, 0.1f, 0.1f, 1});
  second_text(bad.object(), "Text", {0.5f, 0.5f}, {0, 0}, {70, 70}, "X", 48).bold = true;
  bad.object().set_active(false);
  Image& ok = ui::make_image(banner.object(), "PassMark", {1, 0.5f}, {40, 0}, {70, 70}, {0.15f, 0.75f, 0.3f, 1});
  second_text(ok.object(), "Text", {0.5f, 0.5f}, {0, 0}, {70, 70}, "OK", 34).bold = true;
  ok.object().set_active(false);
  Text& words = second_text(banner.object(), "Caption", {0.5f, 0.5f}, {0, 0}, {600, 80}, "", 30, Vec4(1.0f));
  words.bold = true;
  banner.object().set_active(false);
  gp.violationchallan = banner.object();

  // Each panel button's key: the first one is the panel's main choice, HOME (or RESUME on the pause
  // panel) its way back.
  auto buttons = [&](GameObject& p, std::initializer_list<std::pair<const char*, const char*>> list) {
    float x = -float(list.size() - 1) * 150.0f;
    bool first = true;
    bool resumes = false;
    for (auto [label, op] : list) resumes |= std::string_view(op) == "GameResume";
    for (auto [label, op] : list) {
      const std::string_view o(op);
      Button& bt = second_button(p, std::string(op), {0.5f, 0.5f}, {x, -60}, {260, 80}, label,
                                 o == "GameNext" || o == "GameResume" ? kGreen : kBlue, &gp, op);
      // HOME is the way back on the result panels (with Escape's hint); on the pause panel RESUME is,
      // and HOME has the home key, as on the classic pause panel.
      const bool home_back = o == "BackToHome" && !resumes;
      const Action a = o == "GameNext"      ? Action::Confirm
                       : o == "GameResume"  ? Action::Pause
                       : o == "GameRestart" ? Action::Restart
                       : home_back          ? Action::Back
                       : o == "BackToHome"  ? Action::Home
                                            : Action::Count;
      KeyShortcut& k = add_key_shortcut(bt.object(), a, o == "GameResume" || home_back);
      k.focus_first = first;
      first = false;
      x += 300.0f;
    }
  };
  GameObject& pause = screen_panel(canvas, "pause_panel", "Paused", {0.03f, 0.04f, 0.07f, 0.85f});
  buttons(pause, {{"RESUME", "GameResume"}, {"RESTART", "GameRestart"}, {"HOME", "BackToHome"}});
  gp.pause_panel = pause;

  GameObject& setting = screen_panel(canvas, "setting", "Settings", {0.03f, 0.04f, 0.07f, 0.9f});
  {
    auto& sc = setting.add_component<SOUNDANDCONTROLLER>();
    const char* kinds[] = {"ARROW", "TILT", "STEERING"};
    const char* names[] = {"BUTTONS", "TILT", "WHEEL"};
    for (int i = 0; i < 3; ++i) {
      Button& bt = second_button(setting, kinds[i], {0.5f, 0.5f}, {-300.0f + 300.0f * float(i), 60}, {240, 80}, "",
                                 Vec4(1.0f), &sc, "CONTROLLER", i);
      ui::make_image(bt.object(), "Unselected", {0.5f, 0.5f}, {0, 0}, {240, 80}, kGrey).raycast_target = false;
      Image& on = ui::make_image(bt.object(), "Selected", {0.5f, 0.5f}, {0, 0}, {240, 80}, kGreen);
      on.raycast_target = false;
      on.object().set_active(false);
      second_text(bt.object(), "Label", {0.5f, 0.5f}, {0, 0}, {240, 60}, names[i], 26).bold = true;
      (i == 0 ? sc.ARROW : i == 1 ? sc.TILT : sc.STEERING) = bt.object();
    }
    second_text(setting, "SoundCaption", {0.5f, 0.5f}, {-380, -40}, {200, 40}, "Sound", 28);
    sc.SOUND = ui::make_slider(setting, "SOUND", {0.5f, 0.5f}, {0, -40}, {500, 30});
    second_text(setting, "MusicCaption", {0.5f, 0.5f}, {-380, -100}, {200, 40}, "Music", 28);
    Slider& music = ui::make_slider(setting, "MUSIC", {0.5f, 0.5f}, {0, -100}, {500, 30});
    sc.MUSIC = music;
    SOUNDANDCONTROLLER* scp = &sc;
    music.on_value_changed_add([scp](float) { scp->setmusic(); });
    Button& off = second_button(setting, "Gamesettingoff", {0.5f, 0.5f}, {0, -200}, {260, 80}, "BACK", kGreen, &gp,
                                "Gamesettingoff");
    add_key_shortcut(off.object(), Action::Settings, true);
    if (GameObject* first = sc.ARROW.get()) add_key_shortcut(*first, Action::Count).focus_first = true;
  }
  gp.setting = setting;

  GameObject& done = screen_panel(canvas, "complete_panel", "Level complete!", {0.03f, 0.06f, 0.05f, 0.82f});
  done.add_component<SoundCue>().op = "playLevelCompleteSound";
  second_text(done, "Reward", {0.5f, 0.5f}, {0, 80}, {900, 50}, "Well driven!", 30);
  buttons(done, {{"NEXT", "GameNext"}, {"RESTART", "GameRestart"}, {"HOME", "BackToHome"}});
  gp.complete_panel = done;

  GameObject& failed = screen_panel(canvas, "fail_panel", "Level failed", {0.08f, 0.03f, 0.03f, 0.85f});
  failed.add_component<SoundCue>().op = "playLevelFailedSound";
  buttons(failed, {{"RESTART", "GameRestart"}, {"HOME", "BackToHome"}});
  gp.fail_panel = failed;

  // Mode 0's instructions, one page per level, and the start prompt of both modes.
  GameObject& inst = screen_panel(canvas, "instructionpanel", "", {0.03f, 0.04f, 0.07f, 0.9f});
  auto& pages = inst.add_component<Inst_panel>();
  const std::vector<CourseLevel>& levels = mode == 0 ? course.driving : course.parking;
  for (size_t i = 0; i < levels.size(); ++i) {
    GameObject& page = ui::make_rect(inst, fmt::format("Page_{}", i), {0.5f, 0.5f}, {0, 60}, {1100, 300});
    Text& h = second_text(page, "Heading", {0.5f, 1}, {0, -40}, {1100, 80},
                          fmt::format("Level {}: {}", i + 1, levels[i].name), 52, kGold);
    h.bold = true;
    Text& rule = second_text(page, "Rule", {0.5f, 0.5f}, {0, -20}, {1000, 160}, levels[i].rule, 30);
    rule.wrap = true;
    page.set_active(false);
    pages.instructionpanel.emplace_back(page);
  }
  Button& go = second_button(inst, "letsgo", {0.5f, 0.5f}, {0, -200}, {300, 84}, "LET'S GO", kGreen, &gp, "letsgo");
  add_key_shortcut(go.object(), Action::Confirm).focus_first = true;
  gp.instructionpanel = inst;

  GameObject& ready = screen_panel(canvas, "letsbegintherace", "", {0, 0, 0, 0.35f});
  second_text(ready, "Text", {0.5f, 0.5f}, {0, 80}, {900, 90}, mode == 0 ? "Drive carefully!" : "Park in the green bay",
              56, kGold)
      .bold = true;
  Text& controls_line = second_text(ready, "Keys", {0.5f, 0.5f}, {0, 20}, {1000, 40},
                                    "Arrows or WASD to drive, Space to brake, Q / E to signal", 26);
  auto& by_device = controls_line.object().add_component<DeviceText>();
  by_device.keys = controls_line.text;
  by_device.pad = "Right trigger to drive, left trigger to brake, LB / RB to signal";
  // The parking course has no instruction pages: its prompt carries the level's rule.
  if (mode == 1 && chosen >= 0 && size_t(chosen) < levels.size())
    second_text(ready, "Rule", {0.5f, 0.5f}, {0, 170}, {1000, 50}, levels[size_t(chosen)].rule, 26).wrap = true;
  Button& start = second_button(ready, mode == 0 ? "letsletsgo" : "lets", {0.5f, 0.5f}, {0, -70}, {260, 84}, "START",
                                kGreen, &gp, mode == 0 ? "letsletsgo" : "lets");
  add_key_shortcut(start.object(), Action::Confirm).focus_first = true;
  gp.letsbegintherace = ready;

  GameObject& loading = screen_panel(canvas, "loading_panel", "Loading...", {0.03f, 0.04f, 0.07f, 0.97f});
  gp.loading_Text = second_text(loading, "loading_Text", {0.5f, 0.5f}, {0, 60}, {400, 60}, "0%", 36);
  Image& bar = ui::make_image(loading, "LoadingBar", {0.5f, 0.5f}, {0, 0}, {640, 18}, kGold);
  bar.fill_method = Image::FillMethod::Horizontal;
  bar.fill_amount = 0.0f;
  bar.raycast_target = false;
  gp.LoadingBar = bar;
  gp.loading_panel = loading;

  GameObject& ads = s.create("adspanel", &canvas);
  ads.set_active(false);
  gp.adspanel = ads;
}

}  // namespace

void build_second_course(Scene& s, int mode) {
  const CourseData course = load_course(course_file());
  PrefsStore* prefs = saved_keys::running_store();
  const int chosen = prefs ? prefs->get_int(saved_keys::selected_level_key(mode)) : 0;
  const int vehicle = prefs ? prefs->get_int(saved_keys::SelectedVehicle) : 0;
  const std::vector<CourseLevel>& levels = mode == 0 ? course.driving : course.parking;
  RenderSettings::reset();
  // On-screen controls on a phone, the keys and a controller on the desktop.
  if (has_engine()) ControlSettings::use_platform_default(engine().platform());
  Paint paint;
  add_second_audio_service(s);

  GameObject& gpo = s.create("GamePlay");
  auto& gp = gpo.add_component<GamePlay>();
  gpo.add_component<SoundCue>().op = "playGameplaySounds";
  gp.unfolowimages = banner_pictures();
  Build b{s, paint, gp, 0.5f};

  GameObject& env = s.create("enviroment");
  ground_slab(s, env, "Ground", Vec3(0.0f, 0.0f, 60.0f), 0.0f, {400, 400}, paint.grass);
  if (GameObject* g = env.find_child("Ground")) g->add_component<BoxCollider>(Vec3(400, 0.1f, 400), Vec3(0, -0.06f, 0));
  GameObject& sun = s.create("Sun", &env);
  sun.set_local_rotation(euler_deg(50.0f, 35.0f, 0.0f));
  sun.add_component<Light>(LightType::Directional).intensity = 1.1f;
  Scatter scatter(uint32_t(7 + mode));
  for (int i = 0; i < 24; ++i) {
    const float side = (i % 2) ? 1.0f : -1.0f;
    const Vec3 at(side * scatter.range(14.0f, 40.0f), 0.0f, scatter.range(-20.0f, 180.0f));
    GameObject& house = s.create(fmt::format("House_{}", i), &env);
    house.set_local_position(at);
    auto& r = add_model_renderer(house);
    r.materials = {paint.of({scatter.range(0.55f, 0.85f), scatter.range(0.5f, 0.75f), scatter.range(0.45f, 0.7f), 1}),
                   paint.roof};
    const float h = scatter.range(4.0f, 9.0f), w = scatter.range(6.0f, 10.0f);
    r.add_part(MeshShape::Box, {0.0f, h * 0.5f, 0.0f}, {w, h, w});
    r.add_part(MeshShape::Box, {0.0f, h + 0.3f, 0.0f}, {w + 0.4f, 0.6f, w + 0.4f}, Quat(1, 0, 0, 0), 1);
  }
  env.set_active(false);
  gp.enviroment = env;

  GameObject& level_root = s.create("Levels");
  for (size_t i = 0; i < levels.size(); ++i) {
    GameObject& l = build_level(b, level_root, levels[i], int(i), mode);
    if (mode == 0) {
      gp.levelsmode0.emplace_back(l);
      gp.CHECKPOINTSALL.emplace_back(l);
      if (int(i) == chosen) l.set_active(true);
    } else {
      gp.levelmode1.emplace_back(l);
      GameObject& start = s.create("StartPoint", &l);
      start.set_local_position(levels[i].start.pos + Vec3(0.0f, b.ride + 0.25f, 0.0f));
      start.set_local_rotation(yaw_of(levels[i].start.yaw));
      gp.vehicleposition.emplace_back(start);
    }
  }
  if (chosen < 0 || size_t(chosen) >= levels.size())
    log_warning("{}: no level {} in course.json ({} levels)", mode == 0 ? "Driving_Course" : "Parking_Course", chosen,
                levels.size());

  GameObject& cars = s.create("Vehicles");
  const CourseLevel& first = levels[size_t(std::clamp(chosen, 0, int(levels.size()) - 1))];
  for (size_t i = 0; i < course.vehicles.size(); ++i) {
    GameObject& car = build_course_car(b, cars, course.vehicles[i], int(i));
    car.set_position_and_rotation(first.start.pos + Vec3(0.0f, b.ride + 0.25f, 0.0f), yaw_of(first.start.yaw));
    gp.Vehicles.emplace_back(car);
  }
  for (int i = 0; i < 2; ++i)
    gp.prefabsToInstantiateatwrongway.emplace_back(marker_template(
        s, fmt::format("WrongWayMarker_{}", i), i == 0 ? Vec4(0.95f, 0.15f, 0.1f, 1) : Vec4(1.0f, 0.6f, 0.05f, 1)));

  // The chase camera drives the car from the keys only while it shows (not behind the panels).
  GameObject& rig = s.create("rcccamera");
  auto& follow = rig.add_component<FollowCamera>();
  follow.distance = 6.5f;
  follow.height = 2.4f;
  // Q and E hold the screen's indicator buttons, as a finger would.
  rig.add_component<KeyboardDriveInput>().indicator_keys = false;
  GameObject& arm = s.create("Arm", &rig);
  GameObject& cam_obj = s.create("Camera", &arm);
  auto& cam = cam_obj.add_component<Camera>();
  cam.far_clip = 800.0f;
  cam_obj.add_component<ShakingCamera>().set_enabled(false);
  const ObjRef* driven = entry_or_log(gp.Vehicles, vehicle, "course scene", "Vehicles");
  if (driven && driven->get()) follow.set_target((*driven)->get_component<VehicleController>());
  rig.set_active(false);
  gp.rcccamera = rig;
  GameObject& backdrop = s.create("Backdrop_Camera");
  backdrop.set_position({0.0f, 30.0f, -30.0f});
  backdrop.set_rotation(look_rotation({0.0f, 30.0f, -30.0f}, {0.0f, 0.0f, 40.0f}));
  backdrop.add_component<Camera>().depth = -100.0f;
  backdrop.add_component<BackdropCamera>();

  GameObject& controls_canvas = ui::make_canvas(s, "rcccanvas", 1);
  controls_canvas.get_component<Canvas>()->keyboard_navigation = false;
  OnScreenControls& controls = build_onscreen_controls(controls_canvas);
  build_driving_hud(controls_canvas);
  gp.brakebuton = controls.brake.get();
  // This generation has no boost.
  if (GameObject* boost = controls.boost.get()) boost->set_active(false);
  for (int side = 0; side < 2; ++side) {
    Button& ind =
        second_button(controls_canvas, side == 0 ? "IndicatorLeft" : "IndicatorRight", {0.5f, 0},
                      {side == 0 ? -90.0f : 90.0f, 60}, {120, 56}, side == 0 ? "<<" : ">>", {0.85f, 0.55f, 0.1f, 1});
    auto& relay = ind.object().add_component<PointerRelay>();
    relay.target_path = "//GamePlay";
    relay.down_op = side == 0 ? "downleft" : "downright";
    relay.up_op = side == 0 ? "upleft" : "upright";
    add_key_shortcut(ind.object(), side == 0 ? Action::IndicatorLeft : Action::IndicatorRight).hold = true;
  }
  controls_canvas.set_active(false);
  gp.rcccanvas = controls_canvas;

  build_screen(b, course, mode, chosen);
}

void build_second_parking_jam(Scene& s) {
  RenderSettings::reset();
  add_second_audio_service(s);
  GameObject& cam = s.create("Jam Camera");
  auto& c = cam.add_component<Camera>();
  c.clear = Camera::Clear::SolidColor;
  c.background = {0.12f, 0.14f, 0.18f, 1};
  GameObject& o = s.create("GP_TRAFFIC_JAM");
  auto& jam = o.add_component<GP_TRAFFIC_JAM>();
  GameObject& canvas = ui::make_canvas(s, "Canvas");
  GameObject& tut = ui::make_rect(canvas, "TETORIAL_CONVAS", {0.5f, 0.5f}, {0, 0}, {1280, 720});
  second_text(tut, "Text", {0.5f, 0.5f}, {0, 60}, {1000, 90}, "Parking jam", 64, kGold).bold = true;
  second_text(tut, "Hint", {0.5f, 0.5f}, {0, -20}, {1000, 50}, "Clear the lot one car at a time.", 30);
  Button& pause_button = second_button(tut, "pause", {1, 1}, {-70, -50}, {100, 64}, "II", kGrey, &jam, "Gp_Buttons_Jam",
                                       std::string("pause"));
  add_key_shortcut(pause_button.object(), Action::Pause, true);
  jam.TETORIAL_CONVAS = tut;
  GameObject& pause = ui::make_panel(canvas, "Pause_Panel", {0.03f, 0.04f, 0.07f, 0.88f});
  const char* labels[] = {"resume", "restart", "home"};
  for (int i = 0; i < 3; ++i) {
    Button& b = second_button(pause, labels[i], {0.5f, 0.5f}, {-300.0f + 300.0f * float(i), 0}, {260, 80}, labels[i],
                              i == 0 ? kGreen : kBlue, &jam, "Gp_Buttons_Jam", std::string(labels[i]));
    // Resume is the panel's main choice and its way back; restart and home have their keys.
    if (i == 0) add_key_shortcut(b.object(), Action::Pause, true).focus_first = true;
    if (i == 1) add_key_shortcut(b.object(), Action::Restart);
    if (i == 2) add_key_shortcut(b.object(), Action::Home);
  }
  pause.set_active(false);
  jam.Pause_Panel = pause;
}

}  // namespace ks
