// Level pieces: the events of a level (traffic, pedestrians, deer, the railway, the trailer).
#include "game/stations/figure_hit_box.h"
#include "scenes/game_play/pieces_internal.h"
#include "vehicle/car_audio.h"

#include <algorithm>

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/trigger_relay.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/scene_dressing/ManGEtIMElINES.h"
#include "game/scene_dressing/manage_deer_animations.h"
#include "game/stations/NewDrivingLevlsMange.h"
#include "game/stations/Trailerattch.h"
#include "game/stations/train_manage.h"
#include "scenes/game_play/dressing_pieces.h"

namespace ks {

using namespace piece_parts;

// ======================================================================================= events

namespace piece_parts {

void build_traffic(LevelContext& ctx, GameObject& parent, const Piece& p) {
  static const Vec4 kColors[] = {{0.85f, 0.85f, 0.2f, 1}, {0.2f, 0.35f, 0.75f, 1}, {0.75f, 0.2f, 0.2f, 1},
                                 {0.3f, 0.6f, 0.35f, 1},  {0.9f, 0.9f, 0.9f, 1},   {0.45f, 0.3f, 0.55f, 1}};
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
  auto& sound = car.add_component<CarAudio>();
  sound.traffic = true;
  sound.engine_clip = "engine_traffic";
  sound.engine_level = 0.35f;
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
  // A person's weight, carried along by the walk: met by a car, the figure gives way and the car
  // keeps its line, where a box without a body would stand in the road like a wall and throw the
  // car aside. Weightless and damped, it stays with the figure between steps of the walk; once hit
  // it meets nothing more (FigureHitBox).
  auto& body = hit.add_component<Rigidbody>();
  body.set_mass(70.0f);
  body.set_use_gravity(false);
  body.set_drag(5.0f);
  body.set_angular_drag(5.0f);
  body.set_constraints(Freeze::Rotation);
  hit.add_component<BoxCollider>(Vec3(0.7f, 1.8f, 0.6f), Vec3(0.0f, 0.9f, 0.0f));
  hit.add_component<FigureHitBox>();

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
  for (float z = -half + 0.75f; z < half; z += 1.5f)
    tr.add_part(MeshShape::Box, {0.0f, 0.07f, z}, {2.6f, 0.08f, 0.25f}, kNoTurn, 0);
  for (float side : {-1.0f, 1.0f})
    tr.add_part(MeshShape::Box, {side * 0.72f, 0.14f, 0.0f}, {0.08f, 0.1f, p.length}, kNoTurn, 1);
  tr.add_part(MeshShape::Box, {0.0f, kJunctionTop - 0.02f, 0.0f}, {3.6f, 0.04f, 9.0f}, kNoTurn,
              2);  // planks where the road crosses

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
    open.child_tracks.emplace_back(
        "Arm", std::vector<AnimKey>{body_key(0.0f, {0.0f, 1.1f, 0.0f}, euler_deg(0.0f, 0.0f, 0.0f)),
                                    body_key(1.5f, {0.0f, 1.1f, 0.0f}, euler_deg(-dir * 80.0f, 0.0f, 0.0f))});
    closed.child_tracks.emplace_back(
        "Arm", std::vector<AnimKey>{body_key(0.0f, {0.0f, 1.1f, 0.0f}, euler_deg(-dir * 80.0f, 0.0f, 0.0f)),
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
    if (ctx.gm.Train_GatesLvl3)
      log_warning("classic levels: a second railway gate set piece; the first one is kept");
    else
      ctx.gm.Train_GatesLvl3 = rail;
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
      r.add_part(MeshShape::Box, {side * 0.75f, 0.8f, z - kTrailerLength * 0.5f - 0.02f}, {0.3f, 0.12f, 0.04f}, kNoTurn,
                 3);
    }
    r.add_part(MeshShape::Box, {0.0f, 0.65f, z + kTrailerLength * 0.5f + 0.6f}, {0.15f, 0.12f, 1.3f}, kNoTurn,
               2);  // drawbar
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
  add_station_camera(ctx.s, cut, "Coupling_Camera", {7.0f, 3.0f, kTrailerLength * 0.5f + 4.0f},
                     {0.0f, 0.8f, kTrailerLength * 0.5f + 1.0f});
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

}  // namespace piece_parts

}  // namespace ks
