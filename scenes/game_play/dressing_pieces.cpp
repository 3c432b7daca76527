// Sections: pictures · small helpers · water, billboards, arrow strips · cars on paths · markers,
// animals, helicopter · the player's cars · cutscene signals · the kind switch.
#include "scenes/game_play/dressing_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/render_components.h"
#include "engine/scene.h"
#include "game/Basic_Game_Temp/Game_Scripts/Rotate_GameobjctInput.h"
#include "game/scene_dressing/Animationtexture.h"
#include "game/scene_dressing/EditorPath.h"
#include "game/scene_dressing/LookAt.h"
#include "game/scene_dressing/ManGEtIMElINES.h"
#include "game/scene_dressing/ManageTigerAnimatiions.h"
#include "game/scene_dressing/MoveObjctSmothly.h"
#include "game/scene_dressing/MovePathScript.h"
#include "game/scene_dressing/MovePlayerFoot.h"
#include "game/scene_dressing/MovePlayerHands.h"
#include "game/scene_dressing/Offset_Change.h"
#include "game/scene_dressing/OuterGlowEffect.h"
#include "game/scene_dressing/RCC_CameraConfig.h"
#include "game/scene_dressing/RotateCheckpoint.h"
#include "game/scene_dressing/Shadow.h"
#include "game/scene_dressing/layer_culling.h"
#include "game/scene_dressing/offset_side_road.h"
#include "game/scene_dressing/water_movment.h"
#include "scenes/game_play/dressing_pictures.h"
#include "scenes/game_play/pieces_internal.h"
#include "vehicle/car_setup.h"
#include "vehicle/walking_character.h"

namespace ks {

using namespace piece_parts;

namespace {

// Drop shadows lie this far above the ground their owner stands on, clear of the road's paint.
constexpr float kShadowLift = 0.09f;

void set_layer_tree(GameObject& o, int layer) {
  o.set_layer(layer);
  for (const auto& ch : o.children()) set_layer_tree(*ch, layer);
}

// ------------------------------------------------------------------------- water, billboards, strips

void build_water(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& pool = make(ctx.s, parent, piece_name(ctx, p, "Water"), p.pos, p.yaw);
  auto& rim = add_model_renderer(pool);
  rim.materials = {ctx.paint.concrete};
  const float w = p.size.x, d = p.size.z;
  for (float side : {-1.0f, 1.0f}) {
    rim.add_part(MeshShape::Box, {side * (w * 0.5f + 0.3f), 0.2f, 0.0f}, {0.6f, 0.4f, d + 1.2f});
    rim.add_part(MeshShape::Box, {0.0f, 0.2f, side * (d * 0.5f + 0.3f)}, {w, 0.4f, 0.6f});
  }
  GameObject& surface = make(ctx.s, pool, "water_movment", {0.0f, 0.12f, 0.0f});
  surface.set_local_scale({w, 1.0f, d});
  surface.add_component<MeshRenderer>(MeshShape::Plane, pictured(water_picture(), {w / 6.0f, d / 6.0f}, 0.05f));
  surface.add_component<water_movment>();
}

void build_billboard(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& board = make(ctx.s, parent, piece_name(ctx, p, "Billboard"), p.pos, p.yaw);
  const float w = p.size.x, h = p.size.z, base = 2.6f;
  auto& frame = add_model_renderer(board);
  frame.materials = {ctx.paint.metal};
  for (float side : {-1.0f, 1.0f})
    frame.add_part(MeshShape::Cylinder, {side * w * 0.4f, base * 0.5f, 0.1f}, {0.2f, base, 0.2f});
  frame.add_part(MeshShape::Box, {0.0f, base + h * 0.5f, 0.08f}, {w + 0.3f, h + 0.3f, 0.12f});
  board.add_component<BoxCollider>(Vec3(w, 0.5f, 0.4f), Vec3(0.0f, base * 0.5f, 0.1f));
  // The face looks along -z, towards the road it was placed for.
  GameObject& face =
      make(ctx.s, board, p.style == "ticker" ? "Offset_Change" : "Animationtexture", {0.0f, base + h * 0.5f, 0.0f});
  face.set_local_scale({w, h, 1.0f});
  if (p.style == "ticker") {
    face.add_component<MeshRenderer>(MeshShape::Quad, pictured(ticker_picture(), {w / h * 0.25f, 1.0f}, 0.35f));
    face.add_component<Offset_Change>().scrollSpeed = 0.12f;
  } else {
    face.add_component<MeshRenderer>(
        MeshShape::Quad,
        pictured(poster_picture(p.color.value_or(Vec4(0.2f, 0.45f, 0.85f, 1.0f))), {w / h, 1.0f}, 0.1f));
    face.add_component<Animationtexture>().Animationspeed = {-0.12f, 0.04f};
  }
  set_layer_tree(board, layer_culling::kSceneryLayer);
}

void build_chevrons(LevelContext& ctx, GameObject& parent, const Piece& p) {
  const Vec2 d = p.to - p.from;
  const float len = glm::length(d);
  const float yaw = glm::degrees(std::atan2(d.x, d.y));
  const Vec3 mid((p.from.x + p.to.x) * 0.5f, 0.0f, (p.from.y + p.to.y) * 0.5f);
  GameObject& strip = make(ctx.s, parent, piece_name(ctx, p, "Arrow_Strip"), mid, yaw);
  auto& kerb = add_model_renderer(strip);
  kerb.materials = {ctx.paint.kerb};
  // A little proud of the road's own kerb, so the two tops never fight over the same depth.
  kerb.add_part(MeshShape::Box, {0.0f, 0.1f, 0.0f}, {0.7f, 0.2f, len});
  // The arrows lie on the kerb's top, their picture's first axis along the road, in pieces of about
  // 8 m: the draw-distance layer culls each piece by its own centre, so the arrows come into view
  // along the strip instead of all at once.
  GameObject& face = make(ctx.s, strip, "offset_side_road", {0.0f, 0.205f, 0.0f});
  auto& ar = add_model_renderer(face);
  const int pieces = std::max(1, int(std::ceil(len / 8.0f)));
  const float piece = len / float(pieces);
  ar.materials = {pictured(chevron_picture(), {piece / 1.2f, 1.0f}, 0.45f)};
  for (int i = 0; i < pieces; ++i)
    ar.add_part(MeshShape::Quad, {0.0f, 0.0f, -len * 0.5f + piece * (float(i) + 0.5f)}, {piece, 0.5f, 1.0f},
                euler_deg(90.0f, 90.0f, 0.0f));
  face.add_component<offset_side_road>();
  face.set_layer(layer_culling::kFurnitureLayer);
}

// ------------------------------------------------------------------------------------- cars on paths

Vec4 car_color(LevelContext& ctx, const Piece& p) {
  static const Vec4 kColors[] = {{0.85f, 0.55f, 0.15f, 1},
                                 {0.25f, 0.5f, 0.7f, 1},
                                 {0.6f, 0.6f, 0.62f, 1},
                                 {0.55f, 0.15f, 0.2f, 1},
                                 {0.2f, 0.45f, 0.3f, 1}};
  return p.color.value_or(kColors[size_t(ctx.counter) % 5]);
}

// Wheels of a visual car as objects of their own, so they can turn.
std::vector<Rotate_GameobjctInput*> add_spinning_wheels(LevelContext& ctx, GameObject& car, const CarSetup& c,
                                                        float speed) {
  static constexpr const char* kNames[4] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
  const float lift = ride_height(c);
  std::vector<Rotate_GameobjctInput*> out;
  for (size_t i = 0; i < 4; ++i) {
    GameObject& w = make(ctx.s, car, kNames[i], c.wheel_positions[i] + Vec3(0.0f, lift - c.suspension_rest, 0.0f));
    auto& r = add_model_renderer(w);
    r.materials = {ctx.paint.tyre, ctx.paint.chrome};
    const Quat axle = glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
    const float rad = c.wheel_radius;
    r.add_part(MeshShape::Cylinder, Vec3(0.0f), {rad * 2.0f, 0.26f, rad * 2.0f}, axle, 0);
    // Spokes, so the turn shows.
    r.add_part(MeshShape::Box, Vec3(0.0f), {0.3f, rad * 1.5f, 0.12f}, kNoTurn, 1);
    r.add_part(MeshShape::Box, Vec3(0.0f), {0.3f, 0.12f, rad * 1.5f}, kNoTurn, 1);
    auto& spin = w.add_component<Rotate_GameobjctInput>();
    spin.rotation = {glm::degrees(speed / rad), 0.0f, 0.0f};
    out.push_back(&spin);
  }
  return out;
}

void build_cutscene_car(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& car = make(ctx.s, parent, piece_name(ctx, p, "Cutscene_Car"), Vec3(p.path[0].x, 0.0f, p.path[0].y));
  add_car_body(car, p.style, car_color(ctx, p), ctx.paint, false);
  const CarSetup& c = setup_of_style(p.style);
  auto& f = car.add_component<PathFollower>();
  for (const Vec2& pt : p.path) f.points.emplace_back(pt.x, 0.0f, pt.y);
  f.closed = false;
  f.speed = p.speed;
  ctx.cutscene_wheels.push_back(add_spinning_wheels(ctx, car, c, p.speed));
  add_drop_shadow(ctx.s, car, {c.half_extents.x * 2.4f, c.half_extents.z * 2.3f});
}

void build_waypoint_traffic(LevelContext& ctx, GameObject& parent, const Piece& p) {
  const std::string name = piece_name(ctx, p, "Waypoint_Car");
  GameObject& route = make(ctx.s, parent, "PathFollow", Vec3(0.0f));
  for (size_t i = 0; i < p.path.size(); ++i)
    make(ctx.s, route, fmt::format("Waypoint_{}", i), {p.path[i].x, 0.0f, p.path[i].y});
  auto& path = route.add_component<EditorPath>();
  path.take_children();

  const Vec2 dir = p.path[1] - p.path[0];
  GameObject& car =
      make(ctx.s, parent, name, Vec3(p.path[0].x, 0.0f, p.path[0].y), glm::degrees(std::atan2(dir.x, dir.y)));
  add_car_body(car, p.style, car_color(ctx, p), ctx.paint);
  const CarSetup& c = setup_of_style(p.style);
  auto& rb = car.add_component<Rigidbody>();
  rb.set_kinematic(true);
  rb.set_mass(c.mass);
  const float lift = ride_height(c);
  car.add_component<BoxCollider>(c.half_extents * 2.0f, c.body_center + Vec3(0.0f, lift, 0.0f));
  auto& m = car.add_component<MovePathScript>();
  m.PathFollow = path;
  m.speed = p.speed;
  m.currentWayPointID = 1;
  m.reachDisance = 1.5f;
  m.pathName = route.name();
  add_drop_shadow(ctx.s, car, {c.half_extents.x * 2.4f, c.half_extents.z * 2.3f});
}

// ------------------------------------------------------------------------- markers, animals, helicopter

void build_marker(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& mast = make(ctx.s, parent, piece_name(ctx, p, "Marker"), {p.pos.x, 0.0f, p.pos.z});
  auto& mr = add_model_renderer(mast);
  mr.materials = {ctx.paint.metal};
  mr.add_part(MeshShape::Cylinder, {0.0f, p.height * 0.5f, 0.0f}, {0.12f, p.height, 0.12f});
  GameObject& gem = make(ctx.s, mast, "RotateCheckpoint", {0.0f, p.height + 0.9f, 0.0f});
  auto& gr = add_model_renderer(gem);
  gr.materials = {ctx.paint.glow(p.color.value_or(Vec4(0.1f, 0.8f, 1.0f, 1.0f)), 0.9f)};
  gr.add_part(MeshShape::Box, Vec3(0.0f), {1.0f, 1.0f, 0.25f}, euler_deg(0.0f, 0.0f, 45.0f));
  gem.add_component<RotateCheckpoint>().rotateY = true;
}

// Four legs and a swaying tail on a striped body; "idle" sways the tail, "walk" swings the legs too.
Animator& build_tiger(Scene& s, GameObject& tiger, Paint& paint) {
  GameObject& body = make(s, tiger, "Tiger_Body", Vec3(0.0f));
  auto& r = add_model_renderer(body);
  r.materials = {paint.of({0.93f, 0.52f, 0.12f, 1}), paint.of({0.08f, 0.06f, 0.05f, 1}),
                 paint.of({0.95f, 0.92f, 0.85f, 1})};
  r.add_part(MeshShape::Box, {0.0f, 0.75f, 0.0f}, {0.55f, 0.5f, 1.5f});
  for (float z = -0.55f; z <= 0.56f; z += 0.27f)
    r.add_part(MeshShape::Box, {0.0f, 0.95f, z}, {0.57f, 0.1f, 0.08f}, kNoTurn, 1);
  r.add_part(MeshShape::Box, {0.0f, 0.95f, 0.85f}, {0.45f, 0.42f, 0.42f});
  r.add_part(MeshShape::Box, {0.0f, 0.85f, 1.07f}, {0.26f, 0.2f, 0.12f}, kNoTurn, 2);  // muzzle
  for (float side : {-1.0f, 1.0f})
    r.add_part(MeshShape::Box, {side * 0.17f, 1.2f, 0.8f}, {0.1f, 0.1f, 0.06f}, kNoTurn, 1);
  const std::pair<const char*, Vec3> legs[] = {{"Leg_FL", {-0.18f, 0.55f, 0.55f}},
                                               {"Leg_FR", {0.18f, 0.55f, 0.55f}},
                                               {"Leg_RL", {-0.18f, 0.55f, -0.55f}},
                                               {"Leg_RR", {0.18f, 0.55f, -0.55f}}};
  for (const auto& [name, at] : legs) {
    GameObject& leg = make(s, body, name, at);
    auto& lr = add_model_renderer(leg);
    lr.materials = {r.materials[0]};
    lr.add_part(MeshShape::Box, {0.0f, -0.27f, 0.0f}, {0.14f, 0.55f, 0.16f});
  }
  GameObject& tail = make(s, body, "Tail", {0.0f, 0.9f, -0.75f});
  auto& tr = add_model_renderer(tail);
  tr.materials = {r.materials[0]};
  tr.add_part(MeshShape::Box, {0.0f, 0.1f, -0.35f}, {0.08f, 0.08f, 0.7f}, euler_deg(-25.0f, 0.0f, 0.0f));

  auto tail_track = [](float period) {
    std::vector<AnimKey> keys;
    for (int i = 0; i <= 4; ++i)
      keys.push_back(body_key(period * float(i) / 4.0f, {0.0f, 0.9f, -0.75f},
                              euler_deg(0.0f, 25.0f * std::sin(float(i) * kPi / 2.0f), 0.0f)));
    return keys;
  };
  AnimClip idle;
  idle.name = "idle";
  idle.loop = true;
  idle.channels = kAnimRotation;
  idle.child_tracks.emplace_back("Tiger_Body/Tail", tail_track(2.4f));
  AnimClip walk;
  walk.name = "walk";
  walk.loop = true;
  walk.channels = kAnimRotation;
  walk.child_tracks.emplace_back("Tiger_Body/Tail", tail_track(1.0f));
  const std::pair<const char*, float> phases[] = {{"Tiger_Body/Leg_FL", 0.0f},
                                                  {"Tiger_Body/Leg_FR", 0.5f},
                                                  {"Tiger_Body/Leg_RL", 0.5f},
                                                  {"Tiger_Body/Leg_RR", 0.0f}};
  for (const auto& [path, phase] : phases) {
    std::vector<AnimKey> keys;
    const Vec3 at = body.find_child(std::string_view(path).substr(11))->local_position();
    for (int i = 0; i <= 8; ++i) {
      const float f = float(i) / 8.0f;
      keys.push_back(body_key(f * 0.8f, at, euler_deg(28.0f * std::sin(2.0f * kPi * (f + phase)), 0.0f, 0.0f)));
    }
    walk.child_tracks.emplace_back(path, std::move(keys));
  }
  auto& a = tiger.add_component<Animator>();
  a.add_state("idle", std::move(idle));
  a.add_state("walk", std::move(walk));
  return a;
}

void build_wildlife(LevelContext& ctx, GameObject& parent, const Piece& p) {
  Scene& s = ctx.s;
  GameObject& group = make(s, parent, piece_name(ctx, p, "Wildlife_Walk"), Vec3(0.0f));
  GameObject& route = make(s, group, "PathFollow", Vec3(0.0f));
  for (size_t i = 0; i < p.path.size(); ++i)
    make(s, route, fmt::format("Waypoint_{}", i), {p.path[i].x, 0.0f, p.path[i].y});
  auto& path = route.add_component<EditorPath>();
  path.take_children();

  const Vec3 start(p.path[0].x, 0.0f, p.path[0].y), next(p.path[1].x, 0.0f, p.path[1].y);
  const Vec3 along = glm::normalize(next - start);
  GameObject& keeper = make(s, group, "Keeper", start);
  keeper.set_rotation(look_rotation(start, next));
  FigureLook look;
  look.shirt = {0.35f, 0.45f, 0.25f, 1};
  look.cap = true;
  build_figure(s, keeper, look);
  auto& ka = keeper.add_component<Animator>();
  // Walking the round is what the keeper does, so that is the state it starts in.
  ka.add_state("Locomotion", figure_walk_clip(1.0f, 24.0f));
  ka.add_state("Idle", figure_idle_clip());
  auto& km = keeper.add_component<MovePathScript>();
  km.PathFollow = path;
  km.speed = p.speed;
  km.currentWayPointID = 1;
  km.reachDisance = 0.8f;
  add_drop_shadow(s, keeper, {0.8f, 0.8f});

  // At heel: a couple of metres behind and to the side, on the same round.
  GameObject& tiger = make(s, group, "Tiger", start - along * 2.2f + Vec3(along.z, 0.0f, -along.x) * 0.9f);
  tiger.set_rotation(look_rotation(start, next));
  Animator& ta = build_tiger(s, tiger, ctx.paint);
  auto& tm = tiger.add_component<MovePathScript>();
  tm.PathFollow = path;
  tm.speed = p.speed;
  tm.currentWayPointID = 1;
  tm.reachDisance = 1.6f;
  auto& mirror = tiger.add_component<ManageTigerAnimatiions>();
  mirror.TigerAnimator = ta;
  mirror.ChrecterAnimator = ka;
  add_drop_shadow(s, tiger, {0.9f, 1.9f});
}

void build_helicopter(LevelContext& ctx, GameObject& parent, const Piece& p) {
  Scene& s = ctx.s;
  GameObject& heli = make(s, parent, piece_name(ctx, p, "Helicopter"), p.pos);
  auto& r = add_model_renderer(heli);
  r.materials = {ctx.paint.white, ctx.paint.red, ctx.paint.glass, ctx.paint.metal};
  r.add_part(MeshShape::Sphere, Vec3(0.0f), {2.2f, 2.0f, 3.6f});
  r.add_part(MeshShape::Sphere, {0.0f, 0.2f, 1.1f}, {1.7f, 1.3f, 1.6f}, kNoTurn, 2);
  r.add_part(MeshShape::Box, {0.0f, 0.3f, -3.2f}, {0.35f, 0.4f, 4.0f}, kNoTurn, 1);
  r.add_part(MeshShape::Box, {0.0f, 0.9f, -5.0f}, {0.12f, 1.4f, 0.7f}, kNoTurn, 1);
  for (float side : {-1.0f, 1.0f})
    r.add_part(MeshShape::Box, {side * 0.8f, -1.2f, 0.0f}, {0.12f, 0.12f, 3.2f}, kNoTurn, 3);
  GameObject& rotor = make(s, heli, "RotateCheckpoint", {0.0f, 1.25f, 0.0f});
  auto& rr = add_model_renderer(rotor);
  rr.materials = {ctx.paint.metal};
  rr.add_part(MeshShape::Box, Vec3(0.0f), {0.35f, 0.06f, 9.0f});
  rr.add_part(MeshShape::Box, Vec3(0.0f), {9.0f, 0.06f, 0.35f});
  auto& spin = rotor.add_component<RotateCheckpoint>();
  spin.rotateY = true;
  spin.rotateSpeed = 23.0f;
  auto& follow = heli.add_component<MoveObjctSmothly>();
  // The object that rides with whichever car the player drives.
  follow.target = s.find("Player_Car_Effects");
  follow.offset = p.look;
  follow.speed = p.speed;
  heli.add_component<LookAt>();
}

}  // namespace

// ------------------------------------------------------------------------------------- shared pieces

GameObject& add_drop_shadow(Scene& s, GameObject& owner, Vec2 size, float height) {
  static const std::shared_ptr<Material> kBlob = [] {
    auto m = std::make_shared<Material>(Vec4(0.0f, 0.0f, 0.0f, 0.42f));
    m->name = "Drop_Shadow";
    return m;
  }();
  GameObject& o = s.create("Shadow", &owner);
  o.set_local_position({0.0f, height, 0.0f});
  auto& r = add_model_renderer(o);
  r.materials = {kBlob};
  r.add_part(MeshShape::Cylinder, Vec3(0.0f), {size.x, 0.005f, size.y});
  o.set_layer(layer_culling::kDetailLayer);
  auto& sh = o.add_component<Shadow>();
  sh.target = owner;
  sh.offset = height;
  return o;
}

void add_layer_culling(GameObject& camera_object) { camera_object.add_component<layer_culling>(); }

// ------------------------------------------------------------------------------------ the player's cars

namespace {

// The seated driver's hands on a steering wheel and feet on the pedals. The figure's limbs end in
// "LeftHand", "RightHand", "LeftFoot" and "RightFoot" (the goals' bones); the wheel's grips and the
// pedals are the objects the goals go to.
void seat_driver(Scene& s, GameObject& car, Paint& paint) {
  GameObject* driver = car.find_child("DriverObj");
  GameObject* body = driver ? driver->find_child("Body") : nullptr;
  if (!body) return;
  const Vec3 seat = driver->local_position();
  GameObject& wheel = make(s, car, "Steering_Wheel", seat + Vec3(0.0f, 1.05f, 0.5f));
  wheel.set_local_rotation(euler_deg(-60.0f, 0.0f, 0.0f));
  auto& wr = add_model_renderer(wheel);
  wr.materials = {paint.tyre};
  wr.add_part(MeshShape::Cylinder, Vec3(0.0f), {0.4f, 0.03f, 0.4f});
  GameObject& grip_l = make(s, car, "leftHand", seat + Vec3(-0.18f, 1.05f, 0.5f));
  GameObject& grip_r = make(s, car, "rightHand", seat + Vec3(0.18f, 1.05f, 0.5f));
  GameObject& pedals = make(s, car, "Pedals", seat);
  GameObject& pedal_l = make(s, pedals, "leftHand", {-0.1f, 0.7f, 0.8f});
  GameObject& pedal_r = make(s, pedals, "rightHand", {0.1f, 0.7f, 0.8f});
  auto limb_end = [&](const char* limb, const char* name, Vec3 at, Vec3 size, const std::shared_ptr<Material>& m) {
    if (GameObject* l = body->find_child(limb)) {
      GameObject& end = make(s, *l, name, at);
      auto& r = add_model_renderer(end);
      r.materials = {m};
      r.add_part(MeshShape::Sphere, Vec3(0.0f), size);
    }
  };
  const auto glove = paint.of({0.15f, 0.15f, 0.16f, 1}), shoe = paint.of({0.1f, 0.1f, 0.1f, 1});
  limb_end("Arm_L", "LeftHand", {0.0f, -0.63f, 0.0f}, Vec3(0.12f), glove);
  limb_end("Arm_R", "RightHand", {0.0f, -0.63f, 0.0f}, Vec3(0.12f), glove);
  limb_end("Leg_L", "LeftFoot", {0.0f, -0.86f, 0.05f}, {0.13f, 0.1f, 0.24f}, shoe);
  limb_end("Leg_R", "RightFoot", {0.0f, -0.86f, 0.05f}, {0.13f, 0.1f, 0.24f}, shoe);

  auto& a = driver->add_component<Animator>();
  a.add_state("Sit", AnimClip{});
  auto& hands = driver->add_component<MovePlayerHands>();
  hands.shouldMoveHands = true;
  hands.Hands = {grip_l, grip_r};
  auto& feet = driver->add_component<MovePlayerFoot>();
  feet.shouldMoveHands = true;
  feet.Hands = {pedal_l, pedal_r};
}

}  // namespace

void add_hover_outline(GameObject& car, const VehicleData& v) {
  // The outline keeps the body's colour and adds the glow; only the body's slot changes.
  auto* r = car.get_component<MeshRenderer>();
  if (!r || !r->shared_material(0)) return;
  auto& glow = car.add_component<OuterGlowEffect>();
  glow.outlineMaterial = r->shared_material(0)->clone();
  glow.outlineMaterial->name = "Outline";
  glow.outlineColor = {0.2f, 0.9f, 1.0f, 1.0f};
  glow.outlineWidth = 0.05f;
  if (!car.get_component<Collider>()) {
    const CarSetup& c = setup_of_style(v.body);
    const float lift = ride_height(c);
    car.add_component<BoxCollider>(c.half_extents * 2.0f, c.body_center + Vec3(0.0f, lift, 0.0f), true);
  }
}

void dress_player_car(Scene& s, GameObject& car, const VehicleData& v, Paint& paint) {
  seat_driver(s, car, paint);
  add_hover_outline(car, v);
  struct View {
    const char* body;
    float distance, height;
  };
  static constexpr View kViews[] = {{"hatchback", 6.0f, 2.3f}, {"sedan", 6.5f, 2.4f}, {"pickup", 7.2f, 2.7f},
                                    {"sports", 6.2f, 2.1f},    {"van", 7.8f, 3.0f},   {"jeep", 7.0f, 2.8f},
                                    {"ambulance", 8.5f, 3.3f}};
  GameObject& preset = s.create("RCC_CameraConfig", &car);
  auto& cfg = preset.add_component<RCC_CameraConfig>();
  for (const View& view : kViews)
    if (v.body == view.body) {
      cfg.distance = view.distance;
      cfg.height = view.height;
    }
  const CarSetup& c = car_preset(v.preset);
  // A playable car rides on its centre of mass: the shadow goes down to where its wheels touch.
  const float ride = ride_height(c);
  add_drop_shadow(s, car, {c.half_extents.x * 2.4f, c.half_extents.z * 2.3f}, kShadowLift - ride);
}

// -------------------------------------------------------------------------------------- cutscene signals

void wire_cutscene_signals(LevelContext& ctx, GameObject& level_root) {
  std::vector<ManGEtIMElINES*> targets;
  level_root.get_components_in_children(targets, true);
  for (ManGEtIMElINES* t : targets) {
    if (!ctx.traffic.empty()) t->VehiclesScrpt = ctx.traffic.back();
    if (ctx.cutscene_wheels.size() > 0)
      for (Rotate_GameobjctInput* w : ctx.cutscene_wheels[0]) t->TyresAll.emplace_back(w);
    if (ctx.cutscene_wheels.size() > 1)
      for (Rotate_GameobjctInput* w : ctx.cutscene_wheels[1]) t->TyresAll2.emplace_back(w);
  }
}

void give_cutscene_its_cars(LevelContext& ctx, CutscenePlayer* opening) {
  for (const auto& wheels : ctx.cutscene_wheels) {
    GameObject* car = wheels.empty() ? nullptr : wheels[0]->object().parent();
    if (!car) continue;
    if (opening)
      car->set_parent(&opening->object(), true);
    else
      log_warning("classic levels: cutscene car '{}' in level {} without an opening cutscene; it stays in the level",
                  car->name(), ctx.level);
  }
}

// ------------------------------------------------------------------------------------------ the switch

bool is_dressing_kind(PieceKind k) {
  switch (k) {
    case PieceKind::Water:
    case PieceKind::Billboard:
    case PieceKind::Chevrons:
    case PieceKind::WaypointTraffic:
    case PieceKind::Marker:
    case PieceKind::Wildlife:
    case PieceKind::Helicopter:
    case PieceKind::CutsceneCar: return true;
    default: return false;
  }
}

void build_dressing_piece(LevelContext& ctx, GameObject& parent, const Piece& p) {
  switch (p.kind) {
    case PieceKind::Water: build_water(ctx, parent, p); break;
    case PieceKind::Billboard: build_billboard(ctx, parent, p); break;
    case PieceKind::Chevrons: build_chevrons(ctx, parent, p); break;
    case PieceKind::WaypointTraffic: build_waypoint_traffic(ctx, parent, p); break;
    case PieceKind::Marker: build_marker(ctx, parent, p); break;
    case PieceKind::Wildlife: build_wildlife(ctx, parent, p); break;
    case PieceKind::Helicopter: build_helicopter(ctx, parent, p); break;
    case PieceKind::CutsceneCar: build_cutscene_car(ctx, parent, p); break;
    default: break;
  }
}

}  // namespace ks
