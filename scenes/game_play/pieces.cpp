#include "scenes/scene_kit.h"
#include "scenes/game_play/pieces.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/Basic_Game_Temp/Game_Scripts/Vehicle_collision.h"
#include "game/scene_dressing/manage_deer_animations.h"
#include "game/stations/Checkpoint_Manager.h"
#include "game/stations/NewDrivingLevlsMange.h"
#include "game/stations/Props_Hit.h"
#include "game/stations/Traffic_Light_Mange.h"
#include "game/stations/Trailerattch.h"
#include "game/stations/health_mange.h"
#include "game/stations/train_manage.h"
#include "game/scene_dressing/ManGEtIMElINES.h"
#include "game/scene_dressing/RotateCheckpoint.h"
#include "scenes/game_play/dressing_pieces.h"
#include "scenes/game_play/trigger_relay.h"
#include "vehicle/car_setup.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/walking_character.h"

namespace ks {

namespace {

constexpr Quat kNoTurn{1.0f, 0.0f, 0.0f, 0.0f};
// Station volumes reach well above any car's body: a box lower than the body is never overlapped.
constexpr float kVolumeHeight = 3.0f;
// Heights of the layers painted on the ground, far enough apart not to flicker at a distance.
constexpr float kRoadTop = 0.04f;
constexpr float kJunctionTop = 0.07f;
constexpr float kPaintTop = 0.075f;
// Station cameras outrank the chase camera (depth 0) while they are shown; cutscenes outrank both.
constexpr float kStationCameraDepth = 5.0f;

Quat yaw_rot(float deg) { return glm::angleAxis(glm::radians(deg), Vec3(0, 1, 0)); }

GameObject& make(Scene& s, GameObject& parent, std::string name, Vec3 pos, float yaw = 0.0f) {
  GameObject& o = s.create(std::move(name), &parent);
  o.set_local_position(pos);
  if (yaw != 0.0f) o.set_local_rotation(yaw_rot(yaw));
  return o;
}

std::string piece_name(LevelContext& ctx, const Piece& p, std::string_view fallback) {
  return p.name.empty() ? fmt::format("{}_{}", fallback, ++ctx.counter) : p.name;
}

// Along a ground line from -> to: its middle, length and heading.
struct Span {
  Vec3 mid;
  float length;
  float yaw;
  Vec3 along;
  Vec3 side;  // to the right of the heading
};
Span span_of(Vec2 from, Vec2 to) {
  const Vec2 d = to - from;
  Span s;
  s.length = glm::length(d);
  s.mid = Vec3((from.x + to.x) * 0.5f, 0.0f, (from.y + to.y) * 0.5f);
  s.yaw = glm::degrees(std::atan2(d.x, d.y));
  s.along = Vec3(d.x, 0.0f, d.y) / s.length;
  s.side = Vec3(s.along.z, 0.0f, -s.along.x);
  return s;
}

BoxCollider& add_volume(GameObject& o, Vec3 size, const std::string& tag = {}) {
  if (!tag.empty()) o.set_tag(tag);
  return o.add_component<BoxCollider>(size, Vec3(0.0f, size.y * 0.5f, 0.0f), true);
}

Camera& add_station_camera(Scene& s, GameObject& parent, std::string name, Vec3 local, Vec3 look_local) {
  GameObject& cam = make(s, parent, std::move(name), local);
  cam.set_local_rotation(look_rotation(local, look_local));
  auto& c = cam.add_component<Camera>();
  c.depth = kStationCameraDepth;
  c.field_of_view = 50.0f;
  cam.set_active(false);
  return c;
}

}  // namespace

// ============================================================================================ paint

Paint::Paint() {
  asphalt = of({0.2f, 0.2f, 0.22f, 1});
  line_white = of({0.93f, 0.93f, 0.9f, 1});
  line_yellow = of({0.95f, 0.78f, 0.15f, 1});
  kerb = of({0.62f, 0.62f, 0.6f, 1});
  grass = of({0.32f, 0.55f, 0.24f, 1});
  concrete = of({0.68f, 0.68f, 0.66f, 1});
  dirt = of({0.52f, 0.42f, 0.3f, 1});
  lot = of({0.28f, 0.28f, 0.3f, 1});
  glass = of({0.18f, 0.25f, 0.32f, 1});
  tyre = of({0.07f, 0.07f, 0.07f, 1});
  chrome = of({0.75f, 0.76f, 0.78f, 1});
  head_lamp = glow({1.0f, 0.97f, 0.85f, 1}, 0.8f);
  tail_lamp = glow({0.55f, 0.05f, 0.05f, 1}, 0.4f);
  brake_lamp = glow({1.0f, 0.08f, 0.05f, 1}, 1.5f);
  amber_lamp = glow({1.0f, 0.6f, 0.05f, 1}, 1.5f);
  trunk = of({0.4f, 0.28f, 0.16f, 1});
  leaves_a = of({0.2f, 0.45f, 0.18f, 1});
  leaves_b = of({0.28f, 0.52f, 0.2f, 1});
  wood = of({0.6f, 0.45f, 0.28f, 1});
  metal = of({0.45f, 0.46f, 0.48f, 1});
  orange = of({0.98f, 0.45f, 0.08f, 1});
  white = of({0.95f, 0.95f, 0.95f, 1});
  red = of({0.85f, 0.1f, 0.08f, 1});
  roof = of({0.35f, 0.25f, 0.22f, 1});
  window = glow({0.55f, 0.65f, 0.75f, 1}, 0.15f);
}

std::shared_ptr<Material> Paint::of(Vec4 color) {
  for (auto& [c, m] : m_plain)
    if (c == color) return m;
  auto m = std::make_shared<Material>(color);
  m_plain.emplace_back(color, m);
  return m;
}

std::shared_ptr<Material> Paint::glow(Vec4 color, float strength) {
  const Vec4 key(Vec3(color) * strength, color.a);
  for (auto& [c, m] : m_glow)
    if (c == key) return m;
  auto m = std::make_shared<Material>(color);
  m->emission_color = Vec4(Vec3(color) * strength, 1.0f);
  m->enable_keyword("_EMISSION");
  m_glow.emplace_back(key, m);
  return m;
}

// ============================================================================================= cars

namespace {

const CarSetup& setup_of_style(std::string_view style) {
  const auto p = car_preset_from_name(style);
  return car_preset(p ? *p : CarPreset::Sedan);
}

// Height of the car's origin above the ground when it rests on its wheels.
float ride_height(const CarSetup& c) { return c.suspension_rest + c.wheel_radius - c.wheel_positions[0].y; }

void add_wheel_parts(MeshRenderer& r, Vec3 at, float radius, int tyre_slot, int hub_slot) {
  const Quat axle = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
  r.add_part(MeshShape::Cylinder, at, {radius * 2.0f, 0.26f, radius * 2.0f}, axle, tyre_slot);
  r.add_part(MeshShape::Cylinder, at, {radius * 1.1f, 0.28f, radius * 1.1f}, axle, hub_slot);
}

}  // namespace

void add_car_body(GameObject& o, std::string_view style, Vec4 color, Paint& paint, bool wheels) {
  const CarSetup& c = setup_of_style(style);
  // Visual cars stand on their origin; playable ones ride on their centre of mass (see build_player_car).
  const float lift = o.get_component<VehicleController>() ? 0.0f : ride_height(c);
  const Vec3 h = c.half_extents;
  const Vec3 b = c.body_center + Vec3(0.0f, lift, 0.0f);
  const float bottom = b.y - h.y, top = b.y + h.y, len = h.z * 2.0f, wid = h.x * 2.0f;

  auto& r = add_model_renderer(o);
  enum Slot { kBody, kGlass, kTyre, kChrome, kHead, kTail, kTrim, kStripe };
  const Vec4 dark = Vec4(Vec3(color) * 0.55f, 1.0f);
  r.materials = {paint.of(color), paint.glass, paint.tyre, paint.chrome, paint.head_lamp, paint.tail_lamp,
                 paint.of(dark), paint.red};

  const float low_top = bottom + (top - bottom) * (style == "sports" ? 0.5f : 0.56f);
  const float low_h = low_top - (bottom + 0.18f);
  auto box = [&](Vec3 at, Vec3 size, int slot) { r.add_part(MeshShape::Box, at, size, kNoTurn, slot); };
  box({0.0f, bottom + 0.18f + low_h * 0.5f, 0.0f}, {wid, low_h, len}, kBody);          // lower body
  box({0.0f, bottom + 0.2f, 0.0f}, {wid * 1.01f, 0.12f, len * 1.01f}, kTrim);          // sills and bumpers
  const float cab_h = top - low_top;

  // A cabin with its windows: the glass band a little proud of the cabin all round, under the roof.
  auto cabin = [&](float z, float w, float l, float h_share = 1.0f) {
    const float h = cab_h * h_share;
    box({0.0f, low_top + h * 0.5f, z}, {w, h, l}, kBody);
    box({0.0f, low_top + h * 0.45f, z}, {w + 0.04f, h * 0.5f, l + 0.04f}, kGlass);
  };
  if (style == "hatchback") {
    cabin(-len * 0.12f, wid * 0.9f, len * 0.62f);
  } else if (style == "pickup") {
    cabin(len * 0.1f, wid * 0.94f, len * 0.34f);
    for (float side : {-1.0f, 1.0f})  // the bed's walls
      box({side * wid * 0.46f, low_top + 0.2f, -len * 0.27f}, {0.08f, 0.4f, len * 0.44f}, kBody);
    box({0.0f, low_top + 0.2f, -len * 0.49f}, {wid, 0.4f, 0.08f}, kBody);
  } else if (style == "sports") {
    cabin(-len * 0.08f, wid * 0.82f, len * 0.4f);
    box({0.0f, low_top + 0.22f, -len * 0.47f}, {wid * 0.95f, 0.06f, 0.3f}, kTrim);  // spoiler
    for (float side : {-1.0f, 1.0f}) box({side * wid * 0.35f, low_top + 0.1f, -len * 0.47f}, {0.06f, 0.2f, 0.1f}, kTrim);
    box({0.0f, low_top + 0.005f, len * 0.1f}, {0.3f, 0.01f, len * 0.78f}, kStripe);  // racing stripe
  } else if (style == "van") {
    cabin(-len * 0.08f, wid * 0.98f, len * 0.82f);
  } else if (style == "jeep") {
    cabin(-len * 0.1f, wid * 0.94f, len * 0.55f);
    box({0.0f, top + 0.04f, -len * 0.1f}, {wid * 0.8f, 0.06f, len * 0.45f}, kTrim);  // roof rack
    add_wheel_parts(r, {0.0f, b.y, -len * 0.52f}, 0.36f, kTyre, kChrome);           // spare wheel
  } else if (style == "ambulance") {
    cabin(len * 0.32f, wid * 0.95f, len * 0.3f, 0.7f);
    box({0.0f, low_top + cab_h * 0.5f, -len * 0.16f}, {wid, cab_h, len * 0.66f}, kBody);  // the box
    for (float side : {-1.0f, 1.0f}) box({side * wid * 0.505f, low_top + cab_h * 0.45f, -len * 0.16f}, {0.02f, 0.25f, len * 0.6f}, kStripe);
    box({0.0f, top + 0.06f, len * 0.15f}, {wid * 0.6f, 0.12f, 0.3f}, kStripe);  // light bar
  } else {  // sedan
    cabin(-len * 0.04f, wid * 0.88f, len * 0.48f);
  }
  // Lamps: head lamps at the front corners, tail lamps at the back.
  for (float side : {-1.0f, 1.0f}) {
    box({side * wid * 0.33f, low_top - low_h * 0.3f, len * 0.5f}, {wid * 0.2f, 0.12f, 0.05f}, kHead);
    box({side * wid * 0.36f, low_top - low_h * 0.3f, -len * 0.5f}, {wid * 0.18f, 0.12f, 0.05f}, kTail);
  }
  if (lift > 0.0f && wheels)
    for (size_t i = 0; i < 4; ++i)
      add_wheel_parts(r, c.wheel_positions[i] + Vec3(0.0f, lift - c.suspension_rest, 0.0f), c.wheel_radius, kTyre, kChrome);
}

PlayerCar build_player_car(Scene& s, GameObject& parent, const VehicleData& v, std::string name, Paint& paint) {
  const CarSetup& setup = car_preset(v.preset);
  PlayerCar out;
  GameObject& car = s.create(std::move(name), &parent);
  out.root = &car;
  car.set_tag("Player");
  auto& body = car.add_component<Rigidbody>();
  body.set_mass(setup.mass);
  body.set_drag(setup.linear_drag);
  body.set_angular_drag(setup.angular_drag);
  car.add_component<BoxCollider>(setup.half_extents * 2.0f, setup.body_center);
  auto& vc = car.add_component<VehicleController>(setup);
  // The seat belt is what lets the car move.
  vc.set_can_control(false);
  add_car_body(car, v.body, v.color, paint);

  const Vec3 h = setup.half_extents, b = setup.body_center;
  const float ground = -ride_height(setup);
  static constexpr const char* kWheelNames[4] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
  for (size_t i = 0; i < 4; ++i) {
    GameObject& w = make(s, car, kWheelNames[i], setup.wheel_positions[i] - Vec3(0.0f, setup.suspension_rest, 0.0f));
    auto& r = add_model_renderer(w);
    r.materials = {paint.tyre, paint.chrome};
    add_wheel_parts(r, Vec3(0.0f), setup.wheel_radius, 0, 1);
    vc.wheels[i] = w.handle();
  }

  // Boarding volume: the walking character inside it may enter; its first child is the door.
  GameObject& board = make(s, car, "RccVehicle", Vec3(0.0f, ground, 0.0f));
  board.set_layer(kBoardingLayer);
  add_volume(board, {h.x * 2.0f + 3.2f, 2.4f, h.z * 2.0f + 1.0f}, "RccVehicle");
  make(s, board, "Exit_Point", {-(h.x + 1.3f), 0.05f, 0.4f});

  // The driver, seated: legs forward, head under the roof.
  GameObject& driver = make(s, car, "DriverObj", {-h.x * 0.42f, ground - 0.3f, 0.1f});
  FigureLook look;
  look.scale = 0.88f;
  look.shirt = {0.85f, 0.85f, 0.82f, 1};
  GameObject& fig = build_figure(s, driver, look);
  for (const char* leg : {"Leg_L", "Leg_R"})
    if (GameObject* l = fig.find_child(leg)) l->set_local_rotation(euler_deg(-85.0f, 0.0f, 0.0f));
  for (const char* arm : {"Arm_L", "Arm_R"})
    if (GameObject* a = fig.find_child(arm)) a->set_local_rotation(euler_deg(-60.0f, 0.0f, 0.0f));
  auto& coll = car.add_component<Vehicle_collision>();
  coll.Vehicle_Health = v.Vehicle_Health;
  coll.DriverObj = driver;

  const float lamp_y = b.y - h.y * 0.2f;
  for (float side : {-1.0f, 1.0f}) {
    GameObject& beam = make(s, car, side < 0 ? "HeadLight_L" : "HeadLight_R", {side * h.x * 0.65f, lamp_y, h.z + 0.1f});
    beam.set_local_rotation(euler_deg(6.0f, 0.0f, 0.0f));
    auto& l = beam.add_component<Light>(LightType::Spot);
    l.color = {1.0f, 0.96f, 0.86f, 1};
    l.intensity = 2.2f;
    l.range = 45.0f;
    l.spot_angle = 60.0f;
    out.headlights.push_back(&beam);
  }

  GameObject& brake = make(s, car, "Brake_Lamps", Vec3(0.0f));
  auto& br = add_model_renderer(brake);
  br.materials = {paint.brake_lamp};
  for (float side : {-1.0f, 1.0f})
    br.add_part(MeshShape::Box, {side * h.x * 0.72f, lamp_y, -h.z - 0.04f}, {h.x * 0.38f, 0.14f, 0.05f});
  GameObject& glow = make(s, brake, "Brake_Glow", {0.0f, lamp_y, -h.z - 0.6f});
  auto& gl = glow.add_component<Light>(LightType::Point);
  gl.color = {1.0f, 0.1f, 0.05f, 1};
  gl.intensity = 1.2f;
  gl.range = 5.0f;
  out.brake_glow.push_back(&gl);
  brake.set_active(false);
  vc.brake_lamps.push_back(brake.handle());

  for (float side : {-1.0f, 1.0f}) {
    GameObject& ind = make(s, car, side < 0 ? "Indicator_L" : "Indicator_R", Vec3(0.0f));
    auto& ir = add_model_renderer(ind);
    ir.materials = {paint.amber_lamp};
    ir.add_part(MeshShape::Box, {side * (h.x + 0.01f), lamp_y, h.z * 0.8f}, {0.05f, 0.1f, 0.25f});
    ir.add_part(MeshShape::Box, {side * (h.x + 0.01f), lamp_y, -h.z * 0.8f}, {0.05f, 0.1f, 0.25f});
    ind.set_active(false);
    (side < 0 ? vc.indicator_left_lamps : vc.indicator_right_lamps).push_back(ind.handle());
  }

  car.set_active(false);
  return out;
}

void build_falling_street_light(GameObject& copy, Paint& paint) {
  Scene* s = copy.scene();
  if (!s) return;
  // The pole's own body, its centre of mass half way up and leaning a little back from the road, so
  // it topples away from the car that hit it.
  const Quat lean = euler_deg(-12.0f, 0.0f, 0.0f);
  GameObject& pole = s->create("Falling_Pole", &copy);
  pole.set_local_position(lean * Vec3(0.0f, 3.6f, 0.0f));
  pole.set_local_rotation(lean);
  auto& r = add_model_renderer(pole);
  r.materials = {paint.metal, paint.glow({1.0f, 0.9f, 0.7f, 1}, 0.6f)};
  r.add_part(MeshShape::Cylinder, Vec3(0.0f), {0.2f, 7.2f, 0.2f});
  r.add_part(MeshShape::Box, {0.0f, 3.5f, 0.8f}, {0.12f, 0.12f, 1.7f});
  r.add_part(MeshShape::Box, {0.0f, 3.4f, 1.6f}, {0.4f, 0.16f, 0.7f}, kNoTurn, 1);
  auto& rb = pole.add_component<Rigidbody>();
  rb.set_mass(90.0f);
  pole.add_component<BoxCollider>(Vec3(0.25f, 7.2f, 0.25f));
}

// ================================================================================ people, animals

namespace {

AnimKey body_key(float t, Vec3 pos, Quat rot) {
  AnimKey k;
  k.time = t;
  k.position = pos;
  k.rotation = rot;
  return k;
}

}  // namespace

AnimClip figure_dance_clip() {
  AnimClip c;
  c.name = "dance";
  c.loop = true;
  c.channels = kAnimRotation;
  constexpr float kBeat = 0.5f;
  std::vector<AnimKey> body, arm_l, arm_r, leg_l, leg_r;
  for (int i = 0; i <= 4; ++i) {
    const float t = float(i) * kBeat;
    const float s = (i % 2 == 0) ? 1.0f : -1.0f;
    body.push_back(body_key(t, Vec3(0.0f), euler_deg(0.0f, 15.0f * s, 6.0f * s)));
    arm_l.push_back(body_key(t, Vec3(0.0f), euler_deg(0.0f, 0.0f, -150.0f + 25.0f * s)));
    arm_r.push_back(body_key(t, Vec3(0.0f), euler_deg(0.0f, 0.0f, 150.0f + 25.0f * s)));
    leg_l.push_back(body_key(t, Vec3(0.0f), euler_deg(-18.0f * std::max(s, 0.0f), 0.0f, 0.0f)));
    leg_r.push_back(body_key(t, Vec3(0.0f), euler_deg(18.0f * std::min(s, 0.0f), 0.0f, 0.0f)));
  }
  c.child_tracks.emplace_back("Body/Torso", body);
  c.child_tracks.emplace_back("Body/Arm_L", arm_l);
  c.child_tracks.emplace_back("Body/Arm_R", arm_r);
  c.child_tracks.emplace_back("Body/Leg_L", leg_l);
  c.child_tracks.emplace_back("Body/Leg_R", leg_r);
  return c;
}

AnimClip figure_death_clip() {
  AnimClip c;
  c.name = "death";
  c.channels = kAnimPosition | kAnimRotation;
  // Knocked backwards onto the road; the root of the figure stays where it was hit.
  c.child_tracks.emplace_back("Body", std::vector<AnimKey>{body_key(0.0f, Vec3(0.0f), kNoTurn),
                                                           body_key(0.25f, {0.0f, 0.2f, -0.3f}, euler_deg(-45.0f, 0.0f, 0.0f)),
                                                           body_key(0.6f, {0.0f, 0.14f, -0.5f}, euler_deg(-88.0f, 0.0f, 8.0f))});
  c.child_tracks.emplace_back("Body/Arm_L", std::vector<AnimKey>{body_key(0.0f, Vec3(0.0f), kNoTurn),
                                                                 body_key(0.6f, Vec3(0.0f), euler_deg(0.0f, 0.0f, -70.0f))});
  c.child_tracks.emplace_back("Body/Arm_R", std::vector<AnimKey>{body_key(0.0f, Vec3(0.0f), kNoTurn),
                                                                 body_key(0.6f, Vec3(0.0f), euler_deg(0.0f, 0.0f, 70.0f))});
  // The clip moves the body as a whole; the arms keep their hinges and only turn.
  for (auto& [path, keys] : c.child_tracks) {
    if (path == "Body") continue;
    const Vec3 hinge = figure_hinge(std::string_view(path).substr(5));
    for (AnimKey& k : keys) k.position = hinge;
  }
  return c;
}

namespace {

FigureLook look_for(uint32_t seed, std::optional<Vec4> shirt) {
  static const Vec4 kShirts[] = {{0.8f, 0.2f, 0.2f, 1}, {0.2f, 0.5f, 0.8f, 1}, {0.9f, 0.75f, 0.2f, 1},
                                 {0.3f, 0.65f, 0.35f, 1}, {0.6f, 0.3f, 0.7f, 1}, {0.95f, 0.95f, 0.95f, 1}};
  static const Vec4 kSkins[] = {{0.96f, 0.8f, 0.65f, 1}, {0.85f, 0.64f, 0.48f, 1}, {0.6f, 0.42f, 0.3f, 1},
                                {0.4f, 0.28f, 0.2f, 1}};
  static const Vec4 kHair[] = {{0.15f, 0.1f, 0.06f, 1}, {0.5f, 0.35f, 0.15f, 1}, {0.05f, 0.05f, 0.05f, 1},
                               {0.8f, 0.7f, 0.45f, 1}};
  FigureLook l;
  l.shirt = shirt ? *shirt : kShirts[seed % 6];
  l.skin = kSkins[(seed / 6) % 4];
  l.hair = kHair[(seed / 3) % 4];
  l.trousers = (seed % 2) ? Vec4(0.15f, 0.2f, 0.35f, 1) : Vec4(0.25f, 0.22f, 0.2f, 1);
  return l;
}

// Four legs, a body, a neck and antlers; "Deer_Body/Leg_.." swing when it runs.
GameObject& build_deer_body(Scene& s, GameObject& parent, Paint& paint) {
  GameObject& body = make(s, parent, "Deer_Body", Vec3(0.0f));
  auto& r = add_model_renderer(body);
  const auto fur = paint.of({0.6f, 0.4f, 0.22f, 1}), belly = paint.of({0.85f, 0.75f, 0.6f, 1}), horn = paint.of({0.45f, 0.35f, 0.25f, 1});
  r.materials = {fur, belly, horn};
  r.add_part(MeshShape::Box, {0.0f, 1.05f, 0.0f}, {0.42f, 0.45f, 1.25f});
  r.add_part(MeshShape::Box, {0.0f, 0.86f, 0.0f}, {0.36f, 0.1f, 1.0f}, kNoTurn, 1);
  r.add_part(MeshShape::Box, {0.0f, 1.38f, 0.62f}, {0.2f, 0.55f, 0.22f}, euler_deg(-30.0f, 0.0f, 0.0f));
  r.add_part(MeshShape::Box, {0.0f, 1.62f, 0.82f}, {0.2f, 0.2f, 0.4f});
  for (float side : {-1.0f, 1.0f}) {
    r.add_part(MeshShape::Box, {side * 0.12f, 1.9f, 0.75f}, {0.04f, 0.4f, 0.04f}, euler_deg(0.0f, 0.0f, side * 25.0f), 2);
    r.add_part(MeshShape::Box, {side * 0.2f, 2.02f, 0.82f}, {0.04f, 0.2f, 0.04f}, euler_deg(30.0f, 0.0f, side * 40.0f), 2);
  }
  r.add_part(MeshShape::Box, {0.0f, 1.18f, -0.66f}, {0.1f, 0.16f, 0.08f}, kNoTurn, 1);  // tail
  const std::pair<const char*, Vec3> legs[] = {{"Leg_FL", {-0.14f, 0.86f, 0.5f}}, {"Leg_FR", {0.14f, 0.86f, 0.5f}},
                                               {"Leg_RL", {-0.14f, 0.86f, -0.5f}}, {"Leg_RR", {0.14f, 0.86f, -0.5f}}};
  for (const auto& [name, at] : legs) {
    GameObject& leg = make(s, body, name, at);
    auto& lr = add_model_renderer(leg);
    lr.materials = {fur};
    lr.add_part(MeshShape::Box, {0.0f, -0.43f, 0.0f}, {0.08f, 0.86f, 0.09f});
  }
  return body;
}

AnimClip deer_run_clip() {
  AnimClip c;
  c.name = "run";
  c.loop = true;
  c.channels = kAnimRotation;
  constexpr float kPeriod = 0.5f;
  const std::pair<const char*, float> legs[] = {{"Deer_Body/Leg_FL", 0.0f}, {"Deer_Body/Leg_FR", 0.15f},
                                                {"Deer_Body/Leg_RL", 0.5f}, {"Deer_Body/Leg_RR", 0.65f}};
  for (const auto& [path, phase] : legs) {
    std::vector<AnimKey> keys;
    for (int i = 0; i <= 8; ++i) {
      const float f = float(i) / 8.0f;
      keys.push_back(body_key(f * kPeriod, Vec3(0.0f), euler_deg(35.0f * std::sin(6.2831853f * (f + phase)), 0.0f, 0.0f)));
    }
    c.child_tracks.emplace_back(path, std::move(keys));
  }
  return c;
}

AnimClip deer_death_clip() {
  AnimClip c;
  c.name = "death";
  c.channels = kAnimPosition | kAnimRotation;
  c.child_tracks.emplace_back("Deer_Body", std::vector<AnimKey>{body_key(0.0f, Vec3(0.0f), kNoTurn),
                                                                body_key(0.5f, {0.0f, -0.6f, 0.0f}, euler_deg(0.0f, 0.0f, 85.0f))});
  return c;
}

// A spin about the vertical axis of a named child, for coins and pick-ups.
AnimClip spin_clip(const char* child, Vec3 at, float seconds) {
  AnimClip c;
  c.name = "spin";
  c.loop = true;
  c.channels = kAnimRotation;
  std::vector<AnimKey> keys;
  for (int i = 0; i <= 4; ++i) keys.push_back(body_key(seconds * float(i) / 4.0f, at, yaw_rot(90.0f * float(i))));
  c.child_tracks.emplace_back(child, std::move(keys));
  return c;
}

}  // namespace

// ======================================================================================= ground

namespace {

void build_ground(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& g = make(ctx.s, parent, piece_name(ctx, p, "Ground"), {p.pos.x, p.pos.y, p.pos.z});
  g.set_local_scale({p.size.x, 1.0f, p.size.z});
  const auto& m = p.surface == "asphalt" ? ctx.paint.lot
                  : p.surface == "concrete" ? ctx.paint.concrete
                  : p.surface == "dirt"     ? ctx.paint.dirt
                                            : ctx.paint.grass;
  g.add_component<MeshRenderer>(MeshShape::Plane, m);
}

void build_road(LevelContext& ctx, GameObject& parent, const Piece& p) {
  const Span sp = span_of(p.from, p.to);
  const int n = ++ctx.counter;
  // The road itself: a unit box scaled to the road, which the environment scenes read to line it
  // with street lamps.
  GameObject& road = make(ctx.s, parent, p.name.empty() ? fmt::format("Road_{}", n) : p.name, sp.mid, sp.yaw);
  road.set_local_position(sp.mid + Vec3(0.0f, kRoadTop - 0.045f, 0.0f));
  road.set_local_scale({p.width, 0.09f, sp.length});
  road.add_component<MeshRenderer>(MeshShape::Box, ctx.paint.asphalt);

  GameObject& paint_obj = make(ctx.s, parent, fmt::format("Markings_{}", n), sp.mid, sp.yaw);
  auto& r = add_model_renderer(paint_obj);
  r.materials = {ctx.paint.line_white, ctx.paint.line_yellow, ctx.paint.kerb};
  const float y = kPaintTop - 0.01f, half = sp.length * 0.5f;
  auto line = [&](float x, float z0, float z1, int slot, float w = 0.15f) {
    r.add_part(MeshShape::Box, {x, y, (z0 + z1) * 0.5f}, {w, 0.02f, z1 - z0}, kNoTurn, slot);
  };
  // Edge lines the whole length; the centre by the piece's kind, stopping short of the ends where
  // junctions sit.
  for (float side : {-1.0f, 1.0f}) line(side * (p.width * 0.5f - 0.3f), -half, half, 0);
  const float end = std::max(0.0f, half - 1.5f);
  if (p.lines == "dashed") {
    for (float z = -end; z + 3.0f <= end; z += 7.5f) line(0.0f, z, z + 3.0f, 0);
  } else if (p.lines == "solid") {
    line(0.0f, -end, end, 1);
  } else if (p.lines == "double") {
    line(-0.13f, -end, end, 1, 0.12f);
    line(0.13f, -end, end, 1, 0.12f);
  }
  if (p.kerbs)
    for (float side : {-1.0f, 1.0f})
      r.add_part(MeshShape::Box, {side * (p.width * 0.5f + 1.25f), 0.07f, 0.0f}, {2.5f, 0.18f, sp.length}, kNoTurn, 2);
}

void build_junction(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& j = make(ctx.s, parent, piece_name(ctx, p, "Junction"), {p.pos.x, kJunctionTop - 0.06f, p.pos.z});
  j.set_local_scale({p.width, 0.12f, p.width});
  j.add_component<MeshRenderer>(MeshShape::Box, ctx.paint.asphalt);
}

void add_stripes(MeshRenderer& r, float width, float depth, int slot) {
  for (float x = -width * 0.5f + 0.6f; x <= width * 0.5f - 0.4f; x += 1.0f)
    r.add_part(MeshShape::Box, {x, kPaintTop - 0.01f, 0.0f}, {0.5f, 0.02f, depth}, kNoTurn, slot);
}

void build_zebra(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& z = make(ctx.s, parent, piece_name(ctx, p, "Zebra"), p.pos, p.yaw);
  auto& r = add_model_renderer(z);
  r.materials = {ctx.paint.line_white};
  add_stripes(r, p.width, 3.0f, 0);
}

}  // namespace

// ===================================================================================== scenery

namespace {

GameObject& add_building(LevelContext& ctx, GameObject& parent, std::string name, Vec3 pos, float yaw, Vec3 size,
                         Vec4 color, std::string_view style) {
  Paint& paint = ctx.paint;
  GameObject& b = make(ctx.s, parent, std::move(name), pos, yaw);
  auto& r = add_model_renderer(b);
  const Vec4 trim_c = Vec4(Vec3(color) * 0.7f, 1.0f);
  r.materials = {paint.of(color), paint.roof, paint.window, paint.of(trim_c), paint.glow({0.9f, 0.15f, 0.12f, 1}, 0.8f),
                 paint.white};
  const float w = size.x, h = size.y, d = size.z;
  r.add_part(MeshShape::Box, {0.0f, h * 0.5f, 0.0f}, size);
  if (style == "house") {
    r.add_part(MeshShape::Box, {0.0f, h + 0.7f, 0.0f}, {w * 1.05f, 1.4f, d * 1.05f}, kNoTurn, 1);
  } else {
    r.add_part(MeshShape::Box, {0.0f, h + 0.2f, 0.0f}, {w * 0.98f, 0.4f, d * 0.98f}, kNoTurn, 3);
  }
  // Windows on the front (+z) face, a row per storey.
  for (float y = 2.2f; y < h - 0.8f; y += 3.2f)
    for (float x = -w * 0.5f + 1.6f; x <= w * 0.5f - 1.4f; x += 2.6f)
      r.add_part(MeshShape::Box, {x, y, d * 0.5f + 0.03f}, {1.3f, 1.3f, 0.06f}, kNoTurn, 2);
  r.add_part(MeshShape::Box, {0.0f, 1.1f, d * 0.5f + 0.04f}, {1.3f, 2.2f, 0.08f}, kNoTurn, 3);  // door
  if (style == "shop" || style == "station")
    r.add_part(MeshShape::Box, {0.0f, std::min(h - 0.5f, 3.6f), d * 0.5f + 0.1f}, {w * 0.7f, 0.8f, 0.15f}, kNoTurn, 4);
  if (style == "hospital") {
    r.add_part(MeshShape::Box, {0.0f, h - 1.5f, d * 0.5f + 0.1f}, {2.4f, 0.7f, 0.1f}, kNoTurn, 4);
    r.add_part(MeshShape::Box, {0.0f, h - 1.5f, d * 0.5f + 0.1f}, {0.7f, 2.4f, 0.1f}, kNoTurn, 4);
  }
  if (style == "garage")
    r.add_part(MeshShape::Box, {0.0f, 1.6f, d * 0.5f + 0.04f}, {w * 0.6f, 3.2f, 0.08f}, kNoTurn, 5);
  b.add_component<BoxCollider>(size, Vec3(0.0f, h * 0.5f, 0.0f));
  return b;
}

void build_building(LevelContext& ctx, GameObject& parent, const Piece& p) {
  static const Vec4 kDefault{0.78f, 0.72f, 0.62f, 1};
  add_building(ctx, parent, piece_name(ctx, p, "Building"), p.pos, p.yaw, p.size, p.color.value_or(kDefault), p.style);
}

void build_buildings(LevelContext& ctx, GameObject& parent, const Piece& p) {
  static const Vec4 kWalls[] = {{0.82f, 0.74f, 0.6f, 1}, {0.7f, 0.45f, 0.35f, 1}, {0.6f, 0.65f, 0.7f, 1},
                                {0.88f, 0.85f, 0.78f, 1}, {0.55f, 0.5f, 0.45f, 1}, {0.75f, 0.6f, 0.45f, 1}};
  const Span sp = span_of(p.from, p.to);
  GameObject& row = make(ctx.s, parent, piece_name(ctx, p, "Buildings"), Vec3(0.0f));
  Scatter rnd(p.seed);
  // The fronts stand on the line and face the road's side.
  const float face = p.style == "left" ? -1.0f : 1.0f;
  const Vec3 out = -sp.side * face;
  const float yaw = glm::degrees(std::atan2(-out.x, -out.z));
  float t = rnd.range(0.0f, 4.0f);
  int i = 0;
  while (t < sp.length - 6.0f) {
    const float w = std::min(rnd.range(8.0f, 16.0f), sp.length - t);
    const float d = rnd.range(8.0f, 14.0f);
    const float h = rnd.range(4.5f, std::max(5.0f, p.height));
    const Vec3 at = Vec3(p.from.x, 0.0f, p.from.y) + sp.along * (t + w * 0.5f) + out * (d * 0.5f);
    const std::string_view style = h < 8.0f ? "house" : (h > 14.0f ? "tower" : "shop");
    add_building(ctx, row, fmt::format("House_{}", ++i), at, yaw, {w, h, d}, kWalls[size_t(rnd.next() * 5.99f)], style);
    t += w + rnd.range(2.0f, 6.0f);
  }
}

void add_tree(MeshRenderer& r, GameObject& o, Vec3 at, float height, int variant) {
  r.add_part(MeshShape::Cylinder, at + Vec3(0.0f, height * 0.3f, 0.0f), {0.45f, height * 0.6f, 0.45f}, kNoTurn, 0);
  const float w = height * 0.62f;
  r.add_part(MeshShape::Sphere, at + Vec3(0.0f, height * 0.72f, 0.0f), {w, height * 0.6f, w}, kNoTurn, 1 + variant);
  r.add_part(MeshShape::Sphere, at + Vec3(w * 0.2f, height * 0.9f, -w * 0.1f), {w * 0.6f, height * 0.35f, w * 0.6f},
             kNoTurn, 2 - variant);
  o.add_component<BoxCollider>(Vec3(0.5f, 3.0f, 0.5f), at + Vec3(0.0f, 1.5f, 0.0f));
}

void build_trees(LevelContext& ctx, GameObject& parent, const Piece& p) {
  const Span sp = span_of(p.from, p.to);
  GameObject& row = make(ctx.s, parent, piece_name(ctx, p, "Trees"), Vec3(0.0f));
  auto& r = add_model_renderer(row);
  r.materials = {ctx.paint.trunk, ctx.paint.leaves_a, ctx.paint.leaves_b};
  Scatter rnd(p.seed);
  int i = 0;
  for (float t = 0.0f; t <= sp.length; t += p.spacing, ++i) {
    const Vec3 at = Vec3(p.from.x, 0.0f, p.from.y) + sp.along * t + sp.side * rnd.range(-1.0f, 1.0f);
    add_tree(r, row, at, rnd.range(5.0f, 8.5f), i % 2);
  }
}

void build_tree(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& t = make(ctx.s, parent, piece_name(ctx, p, "Tree"), Vec3(0.0f));
  auto& r = add_model_renderer(t);
  r.materials = {ctx.paint.trunk, ctx.paint.leaves_a, ctx.paint.leaves_b};
  add_tree(r, t, {p.pos.x, 0.0f, p.pos.z}, p.height, ctx.counter % 2);
}

void build_fence(LevelContext& ctx, GameObject& parent, const Piece& p) {
  const Span sp = span_of(p.from, p.to);
  GameObject& f = make(ctx.s, parent, piece_name(ctx, p, "Fence"), sp.mid, sp.yaw);
  auto& r = add_model_renderer(f);
  r.materials = {ctx.paint.of(p.color.value_or(Vec4(0.92f, 0.92f, 0.9f, 1)))};
  const float half = sp.length * 0.5f;
  for (float z = -half; z <= half + 0.01f; z += 2.5f)
    r.add_part(MeshShape::Box, {0.0f, p.height * 0.5f, z}, {0.12f, p.height, 0.12f});
  for (float y : {p.height * 0.4f, p.height * 0.85f}) r.add_part(MeshShape::Box, {0.0f, y, 0.0f}, {0.06f, 0.12f, sp.length});
  f.add_component<BoxCollider>(Vec3(0.2f, p.height, sp.length), Vec3(0.0f, p.height * 0.5f, 0.0f));
}

void build_prop(LevelContext& ctx, GameObject& parent, const Piece& p) {
  Paint& paint = ctx.paint;
  GameObject& o = make(ctx.s, parent, piece_name(ctx, p, p.style == "cone" ? "Cone" : "Prop"), p.pos, p.yaw);
  auto& r = add_model_renderer(o);
  bool light = false;
  if (p.style == "cone") {
    r.materials = {paint.orange, paint.white};
    r.add_part(MeshShape::Box, {0.0f, 0.03f, 0.0f}, {0.5f, 0.06f, 0.5f});
    r.add_part(MeshShape::Cylinder, {0.0f, 0.22f, 0.0f}, {0.36f, 0.3f, 0.36f});
    r.add_part(MeshShape::Cylinder, {0.0f, 0.44f, 0.0f}, {0.26f, 0.16f, 0.26f}, kNoTurn, 1);
    r.add_part(MeshShape::Cylinder, {0.0f, 0.6f, 0.0f}, {0.16f, 0.18f, 0.16f});
    o.add_component<BoxCollider>(Vec3(0.42f, 0.72f, 0.42f), Vec3(0.0f, 0.36f, 0.0f));
    light = true;
  } else if (p.style == "barrel") {
    r.materials = {paint.orange, paint.white};
    r.add_part(MeshShape::Cylinder, {0.0f, 0.45f, 0.0f}, {0.6f, 0.9f, 0.6f});
    for (float y : {0.3f, 0.62f}) r.add_part(MeshShape::Cylinder, {0.0f, y, 0.0f}, {0.62f, 0.1f, 0.62f}, kNoTurn, 1);
    o.add_component<BoxCollider>(Vec3(0.6f, 0.9f, 0.6f), Vec3(0.0f, 0.45f, 0.0f));
    light = true;
  } else if (p.style == "barrier") {
    r.materials = {paint.white, paint.red, paint.metal};
    const float L = p.length;
    for (float x = -L * 0.5f + 0.25f; x < L * 0.5f - 0.2f; x += 0.5f)
      r.add_part(MeshShape::Box, {x, 0.85f, 0.0f}, {0.5f, 0.3f, 0.12f}, kNoTurn, (int(std::lround(x * 2.0f)) & 1) ? 1 : 0);
    for (float side : {-1.0f, 1.0f}) r.add_part(MeshShape::Box, {side * (L * 0.5f - 0.1f), 0.45f, 0.0f}, {0.1f, 0.9f, 0.5f}, kNoTurn, 2);
    o.add_component<BoxCollider>(Vec3(L, 1.0f, 0.5f), Vec3(0.0f, 0.5f, 0.0f));
  } else if (p.style == "block") {
    r.materials = {paint.concrete, paint.red};
    r.add_part(MeshShape::Box, {0.0f, 0.4f, 0.0f}, {p.length, 0.8f, 0.8f});
    r.add_part(MeshShape::Box, {0.0f, 0.6f, 0.41f}, {p.length * 0.9f, 0.15f, 0.02f}, kNoTurn, 1);
    o.add_component<BoxCollider>(Vec3(p.length, 0.8f, 0.8f), Vec3(0.0f, 0.4f, 0.0f));
  } else if (p.style == "crate") {
    r.materials = {paint.wood};
    r.add_part(MeshShape::Box, {0.0f, 0.5f, 0.0f}, Vec3(1.0f));
    o.add_component<BoxCollider>(Vec3(1.0f), Vec3(0.0f, 0.5f, 0.0f));
  } else {  // wall
    r.materials = {paint.of({0.62f, 0.32f, 0.24f, 1}), paint.concrete};
    r.add_part(MeshShape::Box, {0.0f, 0.75f, 0.0f}, {p.length, 1.5f, 0.4f});
    r.add_part(MeshShape::Box, {0.0f, 1.55f, 0.0f}, {p.length + 0.1f, 0.1f, 0.5f}, kNoTurn, 1);
    o.add_component<BoxCollider>(Vec3(p.length, 1.5f, 0.4f), Vec3(0.0f, 0.75f, 0.0f));
  }
  if (!p.tag.empty()) o.set_tag(p.tag);
  if (p.props_hit) {
    o.add_component<Props_Hit>();
  } else if (light) {
    // Cones and barrels are knocked about; everything else stands firm.
    auto& rb = o.add_component<Rigidbody>();
    rb.set_mass(p.style == "cone" ? 6.0f : 25.0f);
  }
}

void build_parked_car(LevelContext& ctx, GameObject& parent, const Piece& p) {
  static const Vec4 kColors[] = {{0.75f, 0.75f, 0.78f, 1}, {0.15f, 0.2f, 0.4f, 1}, {0.55f, 0.1f, 0.1f, 1},
                                 {0.9f, 0.9f, 0.88f, 1}, {0.2f, 0.2f, 0.22f, 1}};
  GameObject& car = make(ctx.s, parent, piece_name(ctx, p, "Parked_Car"), p.pos, p.yaw);
  add_car_body(car, p.style, p.color.value_or(kColors[size_t(ctx.counter) % 5]), ctx.paint);
  const CarSetup& c = setup_of_style(p.style);
  car.add_component<BoxCollider>(c.half_extents * 2.0f, c.body_center + Vec3(0.0f, ride_height(c), 0.0f));
  if (!p.tag.empty()) car.set_tag(p.tag);
}

void build_sign(LevelContext& ctx, GameObject& parent, const Piece& p) {
  Paint& paint = ctx.paint;
  GameObject& s = make(ctx.s, parent, piece_name(ctx, p, "Sign"), p.pos, p.yaw);
  auto& r = add_model_renderer(s);
  Vec4 plate{0.15f, 0.35f, 0.75f, 1}, mark{0.95f, 0.95f, 0.95f, 1};
  if (p.style == "stop" || p.style == "speed") plate = {0.85f, 0.1f, 0.08f, 1};
  if (p.style == "deer" || p.style == "signal" || p.style == "rail") plate = {0.95f, 0.8f, 0.1f, 1};
  if (p.style == "fuel") plate = {0.15f, 0.55f, 0.25f, 1};
  if (p.style == "deer" || p.style == "signal" || p.style == "rail") mark = {0.1f, 0.1f, 0.1f, 1};
  r.materials = {paint.metal, paint.of(plate), paint.of(mark)};
  r.add_part(MeshShape::Cylinder, {0.0f, 1.3f, 0.0f}, {0.08f, 2.6f, 0.08f});
  // Facing the oncoming car: the plate's face is on -z, towards where the car comes from.
  const Vec3 face{0.0f, 2.5f, -0.06f};
  if (p.style == "speed") {
    r.add_part(MeshShape::Cylinder, face, {0.9f, 0.06f, 0.9f}, euler_deg(90.0f, 0.0f, 0.0f), 1);
    r.add_part(MeshShape::Cylinder, face + Vec3(0.0f, 0.0f, -0.02f), {0.66f, 0.06f, 0.66f}, euler_deg(90.0f, 0.0f, 0.0f), 2);
  } else if (p.style == "deer" || p.style == "signal" || p.style == "rail") {
    r.add_part(MeshShape::Box, face, {0.7f, 0.7f, 0.05f}, euler_deg(0.0f, 0.0f, 45.0f), 1);
    r.add_part(MeshShape::Box, face + Vec3(0.0f, 0.0f, -0.03f), {0.35f, 0.12f, 0.03f}, kNoTurn, 2);
  } else {
    r.add_part(MeshShape::Box, face, {0.8f, 0.8f, 0.05f}, kNoTurn, 1);
    if (p.style == "left") {
      r.add_part(MeshShape::Box, face + Vec3(0.05f, 0.0f, -0.03f), {0.45f, 0.12f, 0.03f}, kNoTurn, 2);
      r.add_part(MeshShape::Box, face + Vec3(-0.18f, 0.06f, -0.03f), {0.22f, 0.1f, 0.03f}, euler_deg(0.0f, 0.0f, -40.0f), 2);
      r.add_part(MeshShape::Box, face + Vec3(-0.18f, -0.06f, -0.03f), {0.22f, 0.1f, 0.03f}, euler_deg(0.0f, 0.0f, 40.0f), 2);
    } else if (p.style == "hospital" || p.style == "parking" || p.style == "police" || p.style == "fuel") {
      r.add_part(MeshShape::Box, face + Vec3(0.0f, 0.0f, -0.03f), {0.14f, 0.5f, 0.03f}, kNoTurn, 2);
      if (p.style == "hospital") r.add_part(MeshShape::Box, face + Vec3(0.0f, 0.0f, -0.03f), {0.5f, 0.14f, 0.03f}, kNoTurn, 2);
    } else {
      r.add_part(MeshShape::Box, face + Vec3(0.0f, 0.0f, -0.03f), {0.55f, 0.14f, 0.03f}, kNoTurn, 2);
    }
  }
}

}  // namespace

// ===================================================================================== stations

namespace {

void build_coins(LevelContext& ctx, GameObject& parent, const Piece& p) {
  const auto gold = ctx.paint.glow({1.0f, 0.8f, 0.15f, 1}, 0.35f);
  GameObject& row = make(ctx.s, parent, piece_name(ctx, p, "Coins"), Vec3(0.0f));
  for (int i = 0; i < p.count; ++i) {
    const float f = p.count == 1 ? 0.0f : float(i) / float(p.count - 1);
    const Vec2 at = p.from + (p.to - p.from) * f;
    GameObject& coin = make(ctx.s, row, fmt::format("Coin_{}", i + 1), {at.x, 0.0f, at.y});
    coin.set_tag("coin");
    coin.add_component<SphereCollider>(0.9f, Vec3(0.0f, 1.0f, 0.0f), true);
    GameObject& mesh = make(ctx.s, coin, "Mesh", {0.0f, 1.0f, 0.0f});
    auto& r = add_model_renderer(mesh);
    r.materials = {gold};
    r.add_part(MeshShape::Cylinder, Vec3(0.0f), {0.8f, 0.12f, 0.8f}, euler_deg(90.0f, 0.0f, 0.0f));
    coin.add_component<LegacyAnimation>().set_clip(spin_clip("Mesh", {0.0f, 1.0f, 0.0f}, 1.6f));
  }
}

// The finish: a chequered line tagged "Finish"; its first child is the arch (hidden when a
// celebration starts), its second the dancers of the celebration levels.
GameObject& add_finish_volume(LevelContext& ctx, GameObject& parent, std::string name, Vec3 pos, float yaw, float width,
                              bool celebration) {
  Paint& paint = ctx.paint;
  GameObject& fin = make(ctx.s, parent, std::move(name), pos, yaw);
  add_volume(fin, {width, kVolumeHeight, 2.0f}, "Finish");
  auto& r = add_model_renderer(fin);
  r.materials = {paint.white, paint.of({0.08f, 0.08f, 0.08f, 1})};
  int k = 0;
  for (float x = -width * 0.5f + 0.25f; x < width * 0.5f; x += 0.5f, ++k)
    for (int row = 0; row < 2; ++row)
      r.add_part(MeshShape::Box, {x, kPaintTop - 0.01f, -0.25f + 0.5f * float(row)}, {0.5f, 0.02f, 0.5f}, kNoTurn, (k + row) % 2);

  GameObject& arch = make(ctx.s, fin, "Finish_Arch", Vec3(0.0f));
  auto& ar = add_model_renderer(arch);
  ar.materials = {paint.red, paint.white, paint.glow({1.0f, 0.85f, 0.2f, 1}, 0.6f)};
  for (float side : {-1.0f, 1.0f}) ar.add_part(MeshShape::Box, {side * (width * 0.5f + 0.6f), 2.5f, 0.0f}, {0.4f, 5.0f, 0.4f});
  ar.add_part(MeshShape::Box, {0.0f, 5.2f, 0.0f}, {width + 1.6f, 1.0f, 0.3f});
  for (float x = -width * 0.4f; x <= width * 0.4f; x += width * 0.2f)
    ar.add_part(MeshShape::Sphere, {x, 5.2f, -0.2f}, Vec3(0.35f), kNoTurn, 2);

  if (celebration) {
    GameObject& dancers = make(ctx.s, fin, "Dancers", Vec3(0.0f));
    for (int i = 0; i < 4; ++i) {
      const float side = i < 2 ? -1.0f : 1.0f;
      const float x = side * (width * 0.5f + 2.2f + 1.3f * float(i % 2));
      GameObject& d = make(ctx.s, dancers, fmt::format("Dancer_{}", i + 1), {x, 0.0f, 2.5f + float(i % 2)}, side * -60.0f + 180.0f);
      build_figure(ctx.s, d, look_for(uint32_t(i * 7 + 3), std::nullopt));
      auto& a = d.add_component<Animator>();
      a.add_state("Idle", figure_idle_clip());
      a.add_state("dance", figure_dance_clip());
    }
  }
  return fin;
}

void build_finish(LevelContext& ctx, GameObject& parent, const Piece& p) {
  add_finish_volume(ctx, parent, p.name.empty() ? "Finish" : p.name, p.pos, p.yaw, p.width, p.celebration);
}

void add_bay_lines(MeshRenderer& r, Vec3 at, Vec2 size) {
  const float y = 0.015f;
  for (float side : {-1.0f, 1.0f}) r.add_part(MeshShape::Box, at + Vec3(side * size.x * 0.5f, y, 0.0f), {0.15f, 0.02f, size.y});
  r.add_part(MeshShape::Box, at + Vec3(0.0f, y, size.y * 0.5f), {size.x + 0.15f, 0.02f, 0.15f});
}

// A parking bay: lines on three sides (open towards -z), and the finish volume, small, at its heart,
// so only a car that is well inside it reaches the finish.
void build_bay(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& bay = make(ctx.s, parent, piece_name(ctx, p, "Bay"), p.pos, p.yaw);
  auto& r = add_model_renderer(bay);
  r.materials = {ctx.paint.line_yellow};
  add_bay_lines(r, Vec3(0.0f), {p.size.x, p.size.z});
  GameObject& fin = make(ctx.s, bay, "Finish", {0.0f, 0.0f, 0.3f});
  add_volume(fin, {1.0f, kVolumeHeight, 1.4f}, "Finish");
  auto& fr = add_model_renderer(fin);
  fr.materials = {ctx.paint.glow({0.2f, 0.85f, 0.35f, 1}, 0.5f), ctx.paint.white};
  fr.add_part(MeshShape::Box, {0.0f, 0.012f, 0.0f}, {p.size.x - 0.5f, 0.01f, p.size.z - 0.8f});
  fr.add_part(MeshShape::Box, {-0.15f, 0.02f, 0.0f}, {0.18f, 0.01f, 1.6f}, kNoTurn, 1);  // a "P"
  fr.add_part(MeshShape::Box, {0.15f, 0.02f, 0.45f}, {0.5f, 0.01f, 0.7f}, kNoTurn, 1);
}

void build_bay_lines(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& row = make(ctx.s, parent, piece_name(ctx, p, "Bay_Lines"), p.pos, p.yaw);
  auto& r = add_model_renderer(row);
  r.materials = {ctx.paint.line_white};
  for (int i = 0; i < p.count; ++i) add_bay_lines(r, {(float(i) - float(p.count - 1) * 0.5f) * p.size.x, 0.0f, 0.0f}, {p.size.x, p.size.z});
}

GameObject& add_road_volume(LevelContext& ctx, GameObject& parent, std::string name, const Piece& p, const std::string& tag) {
  GameObject& v = make(ctx.s, parent, std::move(name), p.pos, p.yaw);
  add_volume(v, {p.width, kVolumeHeight, 1.5f}, tag);
  return v;
}

// A sign of that style at the right-hand kerb of a road piece width wide, z along the road.
void build_roadside_sign(LevelContext& ctx, GameObject& parent, float width, float z, const char* style,
                         const char* name) {
  Piece sign;
  sign.pos = {width * 0.5f + 1.2f, 0.0f, z};
  sign.style = style;
  sign.name = name;
  build_sign(ctx, parent, sign);
}

void build_speed(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& v = add_road_volume(ctx, parent, piece_name(ctx, p, "Speed_Check"), p, "speed");
  auto& r = add_model_renderer(v);
  r.materials = {ctx.paint.red, ctx.paint.white};
  for (float z : {-0.5f, 0.5f}) r.add_part(MeshShape::Box, {0.0f, kPaintTop - 0.01f, z}, {p.width - 0.8f, 0.02f, 0.25f}, kNoTurn, z < 0 ? 0 : 1);
  build_roadside_sign(ctx, v, p.width, -1.0f, "speed", "Speed_Sign");
}

// The fuel station: a pad on the lane with its volume ("fuel": the station's camera first, the
// attendant second), the canopy above and the pumps beside it.
void build_fuel(LevelContext& ctx, GameObject& parent, const Piece& p) {
  Paint& paint = ctx.paint;
  GameObject& station = make(ctx.s, parent, piece_name(ctx, p, "Fuel_Station"), p.pos, p.yaw);
  GameObject& pad = make(ctx.s, station, "Fuel", Vec3(0.0f));
  add_volume(pad, {3.4f, kVolumeHeight, 4.0f}, "fuel");
  auto& pr = add_model_renderer(pad);
  pr.materials = {paint.glow({1.0f, 0.8f, 0.1f, 1}, 0.4f)};
  for (float side : {-1.0f, 1.0f}) pr.add_part(MeshShape::Box, {side * 1.6f, kPaintTop - 0.01f, 0.0f}, {0.2f, 0.02f, 5.0f});
  add_station_camera(ctx.s, pad, "Fuel_Camera", {-5.5f, 2.6f, 6.5f}, {1.0f, 0.8f, 0.0f});
  GameObject& attendant = make(ctx.s, pad, "Fuel_Attendant", {2.3f, 0.0f, 0.6f}, -90.0f);
  FigureLook look = look_for(11, Vec4(0.15f, 0.55f, 0.25f, 1));
  look.cap = true;
  build_figure(ctx.s, attendant, look);
  attendant.add_component<Animator>().add_state("Idle", figure_idle_clip());
  attendant.set_active(false);

  // The pumps stand on the kerb to the right of the pad, under a roof held up from that side only, so
  // nothing stands in the road.
  GameObject& canopy = make(ctx.s, station, "Canopy", Vec3(0.0f));
  auto& cr = add_model_renderer(canopy);
  cr.materials = {paint.white, paint.of({0.15f, 0.55f, 0.25f, 1}), paint.metal, paint.red};
  cr.add_part(MeshShape::Box, {2.2f, 5.4f, 0.0f}, {8.8f, 0.5f, 9.0f});
  cr.add_part(MeshShape::Box, {2.2f, 5.05f, 0.0f}, {8.9f, 0.3f, 9.1f}, kNoTurn, 1);
  for (float z : {-3.5f, 3.5f}) {
    cr.add_part(MeshShape::Box, {5.8f, 2.6f, z}, {0.4f, 5.2f, 0.4f}, kNoTurn, 2);
    canopy.add_component<BoxCollider>(Vec3(0.4f, 5.2f, 0.4f), Vec3(5.8f, 2.6f, z));
  }
  for (float z : {-1.2f, 1.2f}) {
    cr.add_part(MeshShape::Box, {3.3f, 0.8f, z}, {0.6f, 1.6f, 0.9f}, kNoTurn, 3);
    cr.add_part(MeshShape::Box, {3.3f, 1.3f, z}, {0.62f, 0.4f, 0.5f}, kNoTurn, 0);
  }
  cr.add_part(MeshShape::Box, {3.3f, 0.1f, 0.0f}, {1.2f, 0.2f, 4.2f}, kNoTurn, 0);
  canopy.add_component<BoxCollider>(Vec3(1.2f, 1.6f, 4.2f), Vec3(3.3f, 0.8f, 0.0f));
  add_building(ctx, station, "Fuel_Shop", {13.0f, 0.0f, 0.0f}, -90.0f, {10.0f, 4.5f, 7.0f}, {0.92f, 0.92f, 0.88f, 1}, "station");
}

// The police check: the volume ("policechk": the stop point first, the camera second, the officer
// third), a police car and cones by the road.
void build_police(LevelContext& ctx, GameObject& parent, const Piece& p) {
  Paint& paint = ctx.paint;
  GameObject& post = make(ctx.s, parent, piece_name(ctx, p, "Police_Check"), p.pos, p.yaw);
  GameObject& v = make(ctx.s, post, "Police_Volume", Vec3(0.0f));
  add_volume(v, {6.0f, kVolumeHeight, 2.5f}, "policechk");
  auto& vr = add_model_renderer(v);
  vr.materials = {paint.glow({0.2f, 0.4f, 1.0f, 1}, 0.4f), paint.white};
  for (int i = 0; i < 6; ++i)
    vr.add_part(MeshShape::Box, {-2.5f + float(i), kPaintTop - 0.01f, 0.0f}, {0.5f, 0.02f, 0.6f}, kNoTurn, i % 2);
  make(ctx.s, v, "Stop_Point", {0.0f, 0.8f, 7.0f});
  add_station_camera(ctx.s, v, "Police_Camera", {-5.5f, 2.4f, 12.5f}, {0.8f, 1.0f, 7.0f});
  GameObject& officer = make(ctx.s, v, "Police_Officer", {2.4f, 0.0f, 7.5f}, -90.0f);
  FigureLook look = look_for(5, Vec4(0.12f, 0.18f, 0.4f, 1));
  look.cap = true;
  look.trousers = {0.1f, 0.12f, 0.25f, 1};
  build_figure(ctx.s, officer, look);
  auto& a = officer.add_component<Animator>();
  a.add_state("Idle", figure_idle_clip());
  officer.set_active(false);

  GameObject& car = make(ctx.s, post, "Police_Car", {6.5f, 0.0f, 13.0f}, -8.0f);
  add_car_body(car, "sedan", {0.95f, 0.95f, 0.97f, 1}, paint);
  auto& lights = add_model_renderer(car);
  lights.materials = {paint.glow({0.1f, 0.3f, 1.0f, 1}, 1.2f), paint.glow({1.0f, 0.1f, 0.1f, 1}, 1.2f), paint.of({0.1f, 0.15f, 0.4f, 1})};
  const CarSetup& c = setup_of_style("sedan");
  const float roof = c.body_center.y + c.half_extents.y + ride_height(c);
  lights.add_part(MeshShape::Box, {-0.3f, roof + 0.08f, 0.0f}, {0.5f, 0.14f, 0.3f}, kNoTurn, 0);
  lights.add_part(MeshShape::Box, {0.3f, roof + 0.08f, 0.0f}, {0.5f, 0.14f, 0.3f}, kNoTurn, 1);
  for (float side : {-1.0f, 1.0f})
    lights.add_part(MeshShape::Box, {side * (c.half_extents.x + 0.01f), ride_height(c) * 0.9f, 0.0f}, {0.02f, 0.3f, 3.0f}, kNoTurn, 2);
  car.add_component<BoxCollider>(c.half_extents * 2.0f, c.body_center + Vec3(0.0f, ride_height(c), 0.0f));
  for (int i = 0; i < 4; ++i) {
    Piece cone;
    cone.style = "cone";
    cone.pos = {4.6f, 0.0f, -6.0f + 3.0f * float(i)};
    build_prop(ctx, post, cone);
  }
}

void build_electric_box(LevelContext& ctx, GameObject& parent, const Piece& p) {
  Paint& paint = ctx.paint;
  GameObject& box = make(ctx.s, parent, piece_name(ctx, p, "Electric_Box"), p.pos, p.yaw);
  auto& r = add_model_renderer(box);
  r.materials = {paint.of({0.5f, 0.55f, 0.5f, 1}), paint.of({0.95f, 0.8f, 0.1f, 1}), paint.metal};
  r.add_part(MeshShape::Box, {0.0f, 0.75f, 0.0f}, {0.9f, 1.5f, 0.6f});
  r.add_part(MeshShape::Box, {0.0f, 1.55f, 0.0f}, {1.0f, 0.1f, 0.7f}, kNoTurn, 2);
  r.add_part(MeshShape::Box, {0.0f, 1.0f, -0.31f}, {0.35f, 0.3f, 0.02f}, euler_deg(0.0f, 0.0f, 45.0f), 1);
  box.add_component<BoxCollider>(Vec3(0.9f, 1.5f, 0.6f), Vec3(0.0f, 0.75f, 0.0f));
  GameObject& v = make(ctx.s, box, "Electric_Volume", Vec3(0.0f));
  add_volume(v, {2.6f, kVolumeHeight, 2.2f}, "electric box");
}

void build_street_light(LevelContext& ctx, GameObject& parent, const Piece& p) {
  Paint& paint = ctx.paint;
  GameObject& l = make(ctx.s, parent, piece_name(ctx, p, "Street_Light"), p.pos, p.yaw);
  add_volume(l, {1.2f, kVolumeHeight, 1.2f}, "streetlight");
  auto& r = add_model_renderer(l);
  r.materials = {paint.metal, paint.glow({1.0f, 0.9f, 0.7f, 1}, 0.6f)};
  r.add_part(MeshShape::Cylinder, {0.0f, 3.6f, 0.0f}, {0.2f, 7.2f, 0.2f});
  r.add_part(MeshShape::Box, {0.0f, 7.1f, 0.8f}, {0.12f, 0.12f, 1.7f});
  r.add_part(MeshShape::Box, {0.0f, 7.0f, 1.6f}, {0.4f, 0.16f, 0.7f}, kNoTurn, 1);
}

void build_health(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& pick = make(ctx.s, parent, piece_name(ctx, p, "Health_Pickup"), {p.pos.x, 0.0f, p.pos.z});
  GameObject& cross = make(ctx.s, pick, "Cross", {0.0f, 1.2f, 0.0f});
  auto& r = add_model_renderer(cross);
  r.materials = {ctx.paint.glow({0.15f, 0.9f, 0.3f, 1}, 0.7f)};
  r.add_part(MeshShape::Box, Vec3(0.0f), {0.3f, 0.9f, 0.2f});
  r.add_part(MeshShape::Box, Vec3(0.0f), {0.9f, 0.3f, 0.2f});
  pick.add_component<LegacyAnimation>().set_clip(spin_clip("Cross", {0.0f, 1.2f, 0.0f}, 2.0f));
  GameObject& v = make(ctx.s, pick, "Health_Volume", Vec3(0.0f));
  v.add_component<SphereCollider>(1.2f, Vec3(0.0f, 1.2f, 0.0f), true);
  v.add_component<health_mange>();
}

NewDrivingLevlsMange& add_rule_station(LevelContext& ctx, GameObject& parent, std::string name, const Piece& p) {
  GameObject& v = add_road_volume(ctx, parent, std::move(name), p, {});
  return v.add_component<NewDrivingLevlsMange>();
}

void build_indicator(LevelContext& ctx, GameObject& parent, const Piece& p) {
  auto& st = add_rule_station(ctx, parent, piece_name(ctx, p, "Indicator_Check"), p);
  st.IsLeftTurnLvl = true;
  GameObject& v = st.object();
  auto& r = add_model_renderer(v);
  r.materials = {ctx.paint.line_white};
  // A left-turn arrow on the right lane, ahead of the volume.
  const float x = p.width * 0.25f, y = kPaintTop - 0.01f;
  r.add_part(MeshShape::Box, {x, y, 4.0f}, {0.3f, 0.02f, 3.0f});
  r.add_part(MeshShape::Box, {x - 0.55f, y, 5.35f}, {1.1f, 0.02f, 0.3f});
  r.add_part(MeshShape::Box, {x - 1.0f, y, 5.6f}, {0.5f, 0.02f, 0.3f}, euler_deg(0.0f, 45.0f, 0.0f));
  r.add_part(MeshShape::Box, {x - 1.0f, y, 5.1f}, {0.5f, 0.02f, 0.3f}, euler_deg(0.0f, -45.0f, 0.0f));
  build_roadside_sign(ctx, v, p.width, -2.0f, "left", "Indicator_Sign");
}

void build_walkthrough(LevelContext& ctx, GameObject& parent, const Piece& p) {
  auto& st = add_rule_station(ctx, parent, piece_name(ctx, p, "Walk_Through"), p);
  st.IsWalkThroughLvl = true;
  GameObject& v = st.object();
  auto& r = add_model_renderer(v);
  r.materials = {ctx.paint.line_white};
  add_stripes(r, p.width, 3.0f, 0);
  build_roadside_sign(ctx, v, p.width, -3.0f, "walk", "Walk_Sign");
}

void build_checkpoint(LevelContext& ctx, GameObject& parent, const Piece& p) {
  if (!ctx.checkpoint_parent) ctx.checkpoint_parent = &make(ctx.s, parent, "CheckPoint_Parent", Vec3(0.0f));
  GameObject& cp = make(ctx.s, *ctx.checkpoint_parent, piece_name(ctx, p, "Checkpoint"), p.pos, p.yaw);
  add_volume(cp, {p.width, 4.0f, 1.5f}, "checkpoint");
  auto& r = add_model_renderer(cp);
  r.materials = {ctx.paint.glow({0.1f, 0.8f, 1.0f, 1}, 0.9f), ctx.paint.glow({1.0f, 1.0f, 1.0f, 1}, 0.5f)};
  for (float side : {-1.0f, 1.0f}) r.add_part(MeshShape::Box, {side * (p.width * 0.5f + 0.3f), 2.2f, 0.0f}, {0.3f, 4.4f, 0.3f});
  r.add_part(MeshShape::Box, {0.0f, 4.5f, 0.0f}, {p.width + 0.9f, 0.4f, 0.3f});
  r.add_part(MeshShape::Box, {0.0f, 4.5f, -0.16f}, {p.width * 0.5f, 0.2f, 0.02f}, kNoTurn, 1);
  GameObject& marker = make(ctx.s, cp, "RotateCheckpoint", {0.0f, 6.0f, 0.0f});
  auto& mr = add_model_renderer(marker);
  mr.materials = {ctx.paint.glow({0.1f, 0.8f, 1.0f, 1}, 0.9f)};
  mr.add_part(MeshShape::Box, Vec3(0.0f), {1.1f, 1.1f, 0.25f}, euler_deg(0.0f, 0.0f, 45.0f));
  marker.add_component<RotateCheckpoint>().rotateY = true;
  auto& relay = cp.add_component<TriggerRelay>();
  relay.tag = "Player";
  relay.once = true;
  if (ctx.checkpoints) relay.on_enter.push_back({ctx.checkpoints, "GotoNextCk"});
}

void build_traffic_light(LevelContext& ctx, GameObject& parent, const Piece& p) {
  Paint& paint = ctx.paint;
  GameObject& tl = make(ctx.s, parent, piece_name(ctx, p, "Traffic_Light"), p.pos, p.yaw);
  add_volume(tl, {p.width, kVolumeHeight, 1.5f});
  auto& line = add_model_renderer(tl);
  line.materials = {paint.line_white};
  line.add_part(MeshShape::Box, {0.0f, kPaintTop - 0.01f, -1.0f}, {p.width - 0.6f, 0.02f, 0.4f});
  GameObject& pole = make(ctx.s, tl, "Signal_Pole", {p.width * 0.5f + 1.0f, 0.0f, -1.2f});
  auto& pr = add_model_renderer(pole);
  pr.materials = {paint.metal, paint.of({0.08f, 0.08f, 0.08f, 1}), paint.of({0.2f, 0.2f, 0.2f, 1})};
  pr.add_part(MeshShape::Cylinder, {0.0f, 2.0f, 0.0f}, {0.18f, 4.0f, 0.18f});
  pr.add_part(MeshShape::Box, {0.0f, 4.6f, 0.0f}, {0.55f, 1.7f, 0.45f}, kNoTurn, 1);
  for (float y : {5.15f, 4.6f, 4.05f}) pr.add_part(MeshShape::Sphere, {0.0f, y, -0.2f}, {0.36f, 0.36f, 0.1f}, kNoTurn, 2);
  pole.add_component<BoxCollider>(Vec3(0.3f, 4.0f, 0.3f), Vec3(0.0f, 2.0f, 0.0f));
  auto lamp = [&](const char* name, float y, Vec4 c) {
    GameObject& l = make(ctx.s, pole, name, {0.0f, y, -0.23f});
    auto& lr = add_model_renderer(l);
    lr.materials = {paint.glow(c, 1.6f)};
    lr.add_part(MeshShape::Sphere, Vec3(0.0f), {0.36f, 0.36f, 0.1f});
    auto& light = make(ctx.s, l, "Glow", {0.0f, 0.0f, -0.5f}).add_component<Light>(LightType::Point);
    light.color = c;
    light.intensity = 0.8f;
    light.range = 6.0f;
    l.set_active(false);
    return &l;
  };
  auto& m = tl.add_component<Traffic_Light_Mange>();
  m.Red_Light = lamp("Red_Light", 5.15f, {1.0f, 0.08f, 0.05f, 1});
  m.Yellow_Light = lamp("Yellow_Light", 4.6f, {1.0f, 0.75f, 0.05f, 1});
  m.Green_Light = lamp("Green_Light", 4.05f, {0.1f, 1.0f, 0.3f, 1});
  m.Redtxt = p.red_text;
  m.Greentxt = p.green_text;
}

void build_traffic_camera(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& cam = make(ctx.s, parent, p.name.empty() ? "TrafficLightCamera" : p.name, p.pos);
  cam.set_local_rotation(look_rotation(p.pos, p.look));
  // Below the chase camera: it stands by for the view of the lights without taking the screen.
  auto& c = cam.add_component<Camera>();
  c.depth = -1.0f;
  c.field_of_view = 45.0f;
  cam.set_active(false);
  if (ctx.gm.TrafficLightCamera) log_warning("classic levels: a second traffic camera; the first one is kept");
  else ctx.gm.TrafficLightCamera = cam;
}

}  // namespace

// ======================================================================================= events

namespace {

void build_traffic(LevelContext& ctx, GameObject& parent, const Piece& p) {
  static const Vec4 kColors[] = {{0.85f, 0.85f, 0.2f, 1}, {0.2f, 0.35f, 0.75f, 1}, {0.75f, 0.2f, 0.2f, 1},
                                 {0.3f, 0.6f, 0.35f, 1}, {0.9f, 0.9f, 0.9f, 1}, {0.45f, 0.3f, 0.55f, 1}};
  GameObject& car = make(ctx.s, parent, piece_name(ctx, p, "Traffic_Car"), Vec3(p.path[0].x, 0.0f, p.path[0].y));
  add_car_body(car, p.style, p.color.value_or(kColors[size_t(ctx.counter) % 6]), ctx.paint);
  auto& f = car.add_component<PathFollower>();
  for (const Vec2& pt : p.path) f.points.emplace_back(pt.x, 0.0f, pt.y);
  f.closed = p.closed;
  f.speed = p.speed;
  f.position = p.offset;
  const CarSetup& c = setup_of_style(p.style);
  const Vec3 center = c.body_center + Vec3(0.0f, ride_height(c), 0.0f);
  auto& rb = car.add_component<Rigidbody>();
  rb.set_kinematic(true);
  rb.set_mass(c.mass);
  car.add_component<BoxCollider>(c.half_extents * 2.0f, center);
  GameObject& v = make(ctx.s, car, "Car_Volume", Vec3(0.0f));
  v.add_component<BoxCollider>(c.half_extents * 2.0f + Vec3(0.8f, 0.6f, 1.0f), center, true);
  v.set_tag("Car");
  add_drop_shadow(ctx.s, car, {c.half_extents.x * 2.4f, c.half_extents.z * 2.3f});
  ctx.traffic.push_back(&f);
}

void build_pedestrian(LevelContext& ctx, GameObject& parent, const Piece& p) {
  const Span sp = span_of(p.from, p.to);
  GameObject& root = make(ctx.s, parent, piece_name(ctx, p, "Pedestrian"), {p.from.x, 0.0f, p.from.y}, sp.yaw);
  GameObject& walker = make(ctx.s, root, "Walker", Vec3(0.0f));
  build_figure(ctx.s, walker, look_for(uint32_t(ctx.counter) * 5u + 1u, p.color));
  GameObject& hit = make(ctx.s, walker, "Hit_Box", Vec3(0.0f));
  hit.set_tag("People");
  hit.add_component<BoxCollider>(Vec3(0.7f, 1.8f, 0.6f), Vec3(0.0f, 0.9f, 0.0f));

  // To and fro along the crossing, turning at each end, legs in step.
  const float T = p.period, L = sp.length, turn = std::min(0.5f, T * 0.1f);
  AnimClip walk;
  walk.name = "Walk";
  walk.loop = true;
  walk.channels = kAnimPosition | kAnimRotation;
  walk.keys = {body_key(0.0f, Vec3(0.0f), kNoTurn), body_key(T * 0.5f - turn, {0.0f, 0.0f, L}, kNoTurn),
               body_key(T * 0.5f, {0.0f, 0.0f, L}, yaw_rot(180.0f)), body_key(T - turn, Vec3(0.0f), yaw_rot(180.0f)),
               body_key(T, Vec3(0.0f), yaw_rot(360.0f))};
  const int strides = std::max(1, int(std::lround(T / 0.9f)));
  const AnimClip step = figure_walk_clip(T / float(strides));
  for (const auto& [path, keys] : step.child_tracks) {
    std::vector<AnimKey> long_keys;
    for (int s = 0; s < strides; ++s)
      for (const AnimKey& k : keys) {
        AnimKey copy = k;
        copy.time += float(s) * (T / float(strides));
        // The hinge stays where the figure built it.
        if (GameObject* limb = walker.find_child(path)) copy.position = limb->local_position();
        long_keys.push_back(copy);
      }
    walk.child_tracks.emplace_back(path, std::move(long_keys));
  }
  auto& a = walker.add_component<Animator>();
  a.add_state("Walk", std::move(walk));
  a.add_state("death", figure_death_clip());
}

void build_deer(LevelContext& ctx, GameObject& parent, const Piece& p) {
  auto& st = add_rule_station(ctx, parent, piece_name(ctx, p, "Deer_Crossing"), p);
  st.IsDeerRunningLvl = true;
  GameObject& v = st.object();
  GameObject& deer = make(ctx.s, v, "Deer", Vec3(0.0f));
  deer.set_tag("Failed");
  build_deer_body(ctx.s, deer, ctx.paint);
  deer.add_component<BoxCollider>(Vec3(0.6f, 1.4f, 1.7f), Vec3(0.0f, 1.0f, 0.1f));
  auto& f = deer.add_component<PathFollower>();
  for (const Vec2& pt : p.path) f.points.emplace_back(pt.x, 0.0f, pt.y);
  f.closed = p.closed;
  f.speed = p.speed;
  auto& anim = deer.add_component<LegacyAnimation>();
  anim.set_clip(deer_run_clip());
  auto& d = deer.add_component<manage_deer_animations>();
  d.Deathclip = deer_death_clip();
  d.DeerAnimation = &anim;
  d.ThisDollycrt = &f;
  add_drop_shadow(ctx.s, deer, {0.7f, 1.8f});
  deer.set_active(false);
  build_roadside_sign(ctx, v, p.width, 0.0f, "deer", "Deer_Sign");
}

// A railway crossing: the track along +z, the road along x through the origin; two boom gates whose
// Animators open with "ON" true; a train running to and fro on the track; and the zone that closes
// the gates while the train is near the road and opens them once it has gone.
void build_railway(LevelContext& ctx, GameObject& parent, const Piece& p) {
  Paint& paint = ctx.paint;
  const std::string name = p.gate_set_piece ? "Train_GatesLvl3" : piece_name(ctx, p, "Railway_Crossing");
  GameObject& rail = make(ctx.s, parent, name, p.pos, p.yaw);
  const float half = p.length * 0.5f;

  GameObject& track = make(ctx.s, rail, "Track", Vec3(0.0f));
  auto& tr = add_model_renderer(track);
  tr.materials = {paint.of({0.35f, 0.3f, 0.25f, 1}), paint.metal, paint.of({0.45f, 0.42f, 0.38f, 1})};
  tr.add_part(MeshShape::Box, {0.0f, 0.02f, 0.0f}, {3.4f, 0.04f, p.length});  // ballast
  for (float z = -half + 0.75f; z < half; z += 1.5f) tr.add_part(MeshShape::Box, {0.0f, 0.07f, z}, {2.6f, 0.08f, 0.25f}, kNoTurn, 0);
  for (float side : {-1.0f, 1.0f}) tr.add_part(MeshShape::Box, {side * 0.72f, 0.14f, 0.0f}, {0.08f, 0.1f, p.length}, kNoTurn, 1);
  tr.add_part(MeshShape::Box, {0.0f, kJunctionTop - 0.02f, 0.0f}, {3.6f, 0.04f, 9.0f}, kNoTurn, 2);  // planks where the road crosses

  auto gate = [&](const char* gname, Vec3 at, float dir) -> Animator& {
    GameObject& g = make(ctx.s, rail, gname, at);
    auto& gr = add_model_renderer(g);
    gr.materials = {paint.white, paint.red};
    gr.add_part(MeshShape::Box, {0.0f, 0.6f, 0.0f}, {0.35f, 1.2f, 0.35f});
    GameObject& arm = make(ctx.s, g, "Arm", {0.0f, 1.1f, 0.0f});
    auto& armr = add_model_renderer(arm);
    armr.materials = {paint.white, paint.red};
    for (int i = 0; i < 9; ++i)
      armr.add_part(MeshShape::Box, {0.0f, 0.0f, dir * (0.5f + float(i))}, {0.12f, 0.14f, 1.0f}, kNoTurn, i % 2);
    auto& a = g.add_component<Animator>();
    AnimClip open, closed;
    open.name = "Open";
    closed.name = "Closed";
    open.channels = closed.channels = kAnimRotation;
    open.child_tracks.emplace_back("Arm", std::vector<AnimKey>{body_key(0.0f, {0.0f, 1.1f, 0.0f}, euler_deg(0.0f, 0.0f, 0.0f)),
                                                               body_key(1.5f, {0.0f, 1.1f, 0.0f}, euler_deg(-dir * 80.0f, 0.0f, 0.0f))});
    closed.child_tracks.emplace_back("Arm", std::vector<AnimKey>{body_key(0.0f, {0.0f, 1.1f, 0.0f}, euler_deg(-dir * 80.0f, 0.0f, 0.0f)),
                                                                 body_key(1.5f, {0.0f, 1.1f, 0.0f}, euler_deg(0.0f, 0.0f, 0.0f))});
    a.add_state("Open", std::move(open));
    a.add_state("Closed", std::move(closed));
    a.add_bool_transition("ON", true, "Open");
    a.add_bool_transition("ON", false, "Closed");
    a.set_bool("ON", true);
    return a;
  };
  // Across the road (x), each gate on its own approach: the arm reaches over the road's width.
  Animator& g1 = gate("GATEanimator1", {-5.0f, 0.0f, -4.8f}, 1.0f);
  Animator& g2 = gate("GATEanimator2", {5.0f, 0.0f, 4.8f}, -1.0f);
  auto& tm = rail.add_component<train_manage>();
  tm.GATEanimator1 = &g1;
  tm.GATEanimator2 = &g2;
  for (float side : {-1.0f, 1.0f}) {
    Piece sign;
    sign.pos = {side * 9.0f, 0.0f, side * 5.5f};
    sign.yaw = side < 0 ? 90.0f : -90.0f;
    sign.style = "rail";
    sign.name = side < 0 ? "Rail_Sign_1" : "Rail_Sign_2";
    build_sign(ctx, rail, sign);
  }

  // The train, to and fro on the track. It fails a car that it hits.
  const Quat r = yaw_rot(p.yaw);
  GameObject& train = make(ctx.s, rail, "Train", Vec3(0.0f));
  train.set_tag("Failed");
  auto& f = train.add_component<PathFollower>();
  f.points = {p.pos + r * Vec3(0.0f, 0.0f, -half + 30.0f), p.pos + r * Vec3(0.0f, 0.0f, half - 30.0f)};
  f.closed = true;
  f.speed = p.speed;
  f.position = p.offset;
  auto& trn = add_model_renderer(train);
  trn.materials = {paint.of({0.7f, 0.15f, 0.12f, 1}), paint.of({0.85f, 0.82f, 0.75f, 1}), paint.glass, paint.tyre,
                   paint.head_lamp};
  constexpr float kCar = 13.0f, kGap = 1.0f;
  constexpr int kCars = 3;
  const float train_len = kCars * kCar + (kCars - 1) * kGap;
  for (int i = 0; i < kCars; ++i) {
    const float z = train_len * 0.5f - kCar * 0.5f - float(i) * (kCar + kGap);
    trn.add_part(MeshShape::Box, {0.0f, 2.2f, z}, {3.0f, 3.2f, kCar}, kNoTurn, i == 0 ? 0 : 1);
    trn.add_part(MeshShape::Box, {0.0f, 2.6f, z}, {3.04f, 0.9f, kCar - 1.5f}, kNoTurn, 2);
    trn.add_part(MeshShape::Box, {0.0f, 0.45f, z}, {2.2f, 0.7f, kCar - 2.0f}, kNoTurn, 3);
  }
  trn.add_part(MeshShape::Box, {0.0f, 1.4f, train_len * 0.5f + 0.02f}, {1.8f, 0.3f, 0.05f}, kNoTurn, 4);
  trn.add_part(MeshShape::Box, {0.0f, 1.4f, -train_len * 0.5f - 0.02f}, {1.8f, 0.3f, 0.05f}, kNoTurn, 4);
  auto& rb = train.add_component<Rigidbody>();
  rb.set_kinematic(true);
  rb.set_mass(40000.0f);
  train.add_component<BoxCollider>(Vec3(3.0f, 3.8f, train_len), Vec3(0.0f, 2.1f, 0.0f));

  GameObject& zone = make(ctx.s, rail, "Crossing_Zone", Vec3(0.0f));
  zone.add_component<BoxCollider>(Vec3(4.0f, 6.0f, 140.0f), Vec3(0.0f, 3.0f, 0.0f), true);
  auto& relay = zone.add_component<TriggerRelay>();
  relay.source = train.handle();
  relay.on_enter = {{&tm, "Gate1_CLOSE"}, {&tm, "Gate2_CLOSE"}};
  relay.on_exit = {{&tm, "Gate1_opn"}, {&tm, "Gate2_opn"}};

  if (p.gate_set_piece) {
    if (ctx.gm.Train_GatesLvl3) log_warning("classic levels: a second railway gate set piece; the first one is kept");
    else ctx.gm.Train_GatesLvl3 = rail;
    rail.set_active(false);
  }
}

// Level 4's trailer: parked with its hitch facing +z. The coupling volume ("trailer") sits at the
// hitch; its first child is where the jeep stands once coupled, facing away from the trailer.
void build_trailer(LevelContext& ctx, GameObject& parent, const Piece& p) {
  Paint& paint = ctx.paint;
  if (!ctx.jeep) {
    log_warning("classic levels: a trailer without the jeep; it is only scenery");
  }
  constexpr float kTrailerLength = 5.0f;
  auto trailer_parts = [&](MeshRenderer& r, float z) {
    r.materials = {paint.of({0.55f, 0.58f, 0.6f, 1}), paint.tyre, paint.chrome, paint.tail_lamp, paint.wood};
    r.add_part(MeshShape::Box, {0.0f, 0.75f, z}, {2.0f, 0.3f, kTrailerLength});
    r.add_part(MeshShape::Box, {0.0f, 0.95f, z}, {1.9f, 0.1f, kTrailerLength - 0.2f}, kNoTurn, 4);
    for (float side : {-1.0f, 1.0f}) {
      r.add_part(MeshShape::Box, {side * 0.97f, 1.15f, z}, {0.06f, 0.5f, kTrailerLength}, kNoTurn, 0);
      add_wheel_parts(r, {side * 1.1f, 0.38f, z - 0.6f}, 0.38f, 1, 2);
      r.add_part(MeshShape::Box, {side * 0.75f, 0.8f, z - kTrailerLength * 0.5f - 0.02f}, {0.3f, 0.12f, 0.04f}, kNoTurn, 3);
    }
    r.add_part(MeshShape::Box, {0.0f, 0.65f, z + kTrailerLength * 0.5f + 0.6f}, {0.15f, 0.12f, 1.3f}, kNoTurn, 2);  // drawbar
  };

  GameObject& parked = make(ctx.s, parent, p.name.empty() ? "colider_trailer" : p.name, p.pos, p.yaw);
  trailer_parts(add_model_renderer(parked), 0.0f);
  parked.add_component<BoxCollider>(Vec3(2.2f, 1.4f, kTrailerLength), Vec3(0.0f, 0.7f, 0.0f));
  GameObject& hitch = make(ctx.s, parked, "Trailer_Volume", {0.0f, 0.0f, kTrailerLength * 0.5f + 1.8f});
  add_volume(hitch, {3.0f, kVolumeHeight, 2.6f}, "trailer");
  const CarSetup& jeep = car_preset(CarPreset::Jeep);
  // The drawbar ends 1.25 m ahead of the trailer; the jeep's tail stops just short of it.
  const float gap = jeep.half_extents.z + 0.2f + 1.25f;
  make(ctx.s, hitch, "Coupled_Place", {0.0f, ride_height(jeep) + 0.1f, gap - 1.8f});

  GameObject& pick = make(ctx.s, parked, "Awrws_Pick", {0.0f, 4.0f, 0.0f});
  auto& ar = add_model_renderer(pick);
  ar.materials = {paint.glow({0.2f, 0.9f, 0.3f, 1}, 0.9f)};
  ar.add_part(MeshShape::Box, {0.0f, 0.6f, 0.0f}, {0.35f, 1.2f, 0.35f});
  ar.add_part(MeshShape::Box, {0.0f, -0.1f, 0.0f}, {0.9f, 0.9f, 0.3f}, euler_deg(0.0f, 0.0f, 45.0f));

  GameObject& drop = make(ctx.s, parent, "Awrwa_Drop", p.drop.pos, p.drop.yaw);
  auto& dr = add_model_renderer(drop);
  dr.materials = {paint.glow({1.0f, 0.7f, 0.1f, 1}, 0.9f)};
  dr.add_part(MeshShape::Box, {0.0f, 5.0f, 0.0f}, {0.35f, 1.2f, 0.35f});
  dr.add_part(MeshShape::Box, {0.0f, 4.3f, 0.0f}, {0.9f, 0.9f, 0.3f}, euler_deg(0.0f, 0.0f, 45.0f));
  add_finish_volume(ctx, drop, "Finish", Vec3(0.0f), 0.0f, 8.0f, false);
  drop.set_active(false);

  GameObject& cut = make(ctx.s, parent, "Cut_Scene_Jeep_Lvl5", p.pos, p.yaw);
  add_station_camera(ctx.s, cut, "Coupling_Camera", {7.0f, 3.0f, kTrailerLength * 0.5f + 4.0f}, {0.0f, 0.8f, kTrailerLength * 0.5f + 1.0f});
  if (GameObject* cam = cut.child(0)) cam->set_active(true);
  cut.set_active(false);

  if (!ctx.jeep) return;
  GameObject* towed = ctx.jeep->find_child("Trailer_Lvl5");
  if (!towed) {
    towed = &make(ctx.s, *ctx.jeep, "Trailer_Lvl5", {0.0f, -ride_height(jeep), 0.0f});
    trailer_parts(add_model_renderer(*towed), -(gap + kTrailerLength * 0.5f));
    towed->set_active(false);
  }
  auto& t = ctx.jeep->get_component<Trailerattch>() ? *ctx.jeep->get_component<Trailerattch>()
                                                    : ctx.jeep->add_component<Trailerattch>();
  t.Trailer_Lvl5 = towed;
  t.Jeep_Lvl5 = ctx.jeep;
  t.Awrws_Pick = pick;
  t.Awrwa_Drop = drop;
  t.Cut_Scene_Jeep_Lvl5 = cut;
  t.colider_trailer = parked;
}

void build_traffic_pace(LevelContext& ctx, GameObject& parent, const Piece& p) {
  make(ctx.s, parent, p.name, Vec3(0.0f)).add_component<ManGEtIMElINES>();
}

}  // namespace

// ================================================================================ the piece switch

void build_piece(LevelContext& ctx, GameObject& parent, const Piece& p) {
  switch (p.kind) {
    case PieceKind::Ground: build_ground(ctx, parent, p); break;
    case PieceKind::Road: build_road(ctx, parent, p); break;
    case PieceKind::Junction: build_junction(ctx, parent, p); break;
    case PieceKind::Zebra: build_zebra(ctx, parent, p); break;
    case PieceKind::Building: build_building(ctx, parent, p); break;
    case PieceKind::Buildings: build_buildings(ctx, parent, p); break;
    case PieceKind::Trees: build_trees(ctx, parent, p); break;
    case PieceKind::Tree: build_tree(ctx, parent, p); break;
    case PieceKind::Fence: build_fence(ctx, parent, p); break;
    case PieceKind::Prop: build_prop(ctx, parent, p); break;
    case PieceKind::ParkedCar: build_parked_car(ctx, parent, p); break;
    case PieceKind::Coins: build_coins(ctx, parent, p); break;
    case PieceKind::Finish: build_finish(ctx, parent, p); break;
    case PieceKind::Bay: build_bay(ctx, parent, p); break;
    case PieceKind::BayLines: build_bay_lines(ctx, parent, p); break;
    case PieceKind::Speed: build_speed(ctx, parent, p); break;
    case PieceKind::Fuel: build_fuel(ctx, parent, p); break;
    case PieceKind::Police: build_police(ctx, parent, p); break;
    case PieceKind::ElectricBox: build_electric_box(ctx, parent, p); break;
    case PieceKind::StreetLight: build_street_light(ctx, parent, p); break;
    case PieceKind::Traffic: build_traffic(ctx, parent, p); break;
    case PieceKind::TrafficPace: build_traffic_pace(ctx, parent, p); break;
    case PieceKind::Pedestrian: build_pedestrian(ctx, parent, p); break;
    case PieceKind::Deer: build_deer(ctx, parent, p); break;
    case PieceKind::Indicator: build_indicator(ctx, parent, p); break;
    case PieceKind::WalkThrough: build_walkthrough(ctx, parent, p); break;
    case PieceKind::TrafficLight: build_traffic_light(ctx, parent, p); break;
    case PieceKind::Railway: build_railway(ctx, parent, p); break;
    case PieceKind::Checkpoint: build_checkpoint(ctx, parent, p); break;
    case PieceKind::Trailer: build_trailer(ctx, parent, p); break;
    case PieceKind::Health: build_health(ctx, parent, p); break;
    case PieceKind::Sign: build_sign(ctx, parent, p); break;
    case PieceKind::TrafficCamera: build_traffic_camera(ctx, parent, p); break;
    default: build_dressing_piece(ctx, parent, p); break;
  }
}

}  // namespace ks
