// Level pieces: the stations, the volumes the car's trigger handler and the station components
// react to.
#include "scenes/game_play/pieces_internal.h"

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/trigger_relay.h"
#include "game/Basic_Game_Temp/Game_Scripts/Game_Manager.h"
#include "game/scene_dressing/RotateCheckpoint.h"
#include "game/stations/Checkpoint_Manager.h"
#include "game/stations/NewDrivingLevlsMange.h"
#include "game/stations/Traffic_Light_Mange.h"
#include "game/stations/health_mange.h"
#include "game/stations/parking_bay.h"

namespace ks {

using namespace piece_parts;

// ===================================================================================== stations

namespace piece_parts {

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
      r.add_part(MeshShape::Box, {x, kPaintTop - 0.01f, -0.25f + 0.5f * float(row)}, {0.5f, 0.02f, 0.5f}, kNoTurn,
                 (k + row) % 2);

  GameObject& arch = make(ctx.s, fin, "Finish_Arch", Vec3(0.0f));
  auto& ar = add_model_renderer(arch);
  ar.materials = {paint.red, paint.white, paint.glow({1.0f, 0.85f, 0.2f, 1}, 0.6f)};
  for (float side : {-1.0f, 1.0f})
    ar.add_part(MeshShape::Box, {side * (width * 0.5f + 0.6f), 2.5f, 0.0f}, {0.4f, 5.0f, 0.4f});
  ar.add_part(MeshShape::Box, {0.0f, 5.2f, 0.0f}, {width + 1.6f, 1.0f, 0.3f});
  for (float x = -width * 0.4f; x <= width * 0.4f; x += width * 0.2f)
    ar.add_part(MeshShape::Sphere, {x, 5.2f, -0.2f}, Vec3(0.35f), kNoTurn, 2);

  if (celebration) {
    GameObject& dancers = make(ctx.s, fin, "Dancers", Vec3(0.0f));
    for (int i = 0; i < 4; ++i) {
      const float side = i < 2 ? -1.0f : 1.0f;
      const float x = side * (width * 0.5f + 2.2f + 1.3f * float(i % 2));
      GameObject& d =
          make(ctx.s, dancers, fmt::format("Dancer_{}", i + 1), {x, 0.0f, 2.5f + float(i % 2)}, side * -60.0f + 180.0f);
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
  for (float side : {-1.0f, 1.0f})
    r.add_part(MeshShape::Box, at + Vec3(side * size.x * 0.5f, y, 0.0f), {0.15f, 0.02f, size.y});
  r.add_part(MeshShape::Box, at + Vec3(0.0f, y, size.y * 0.5f), {size.x + 0.15f, 0.02f, 0.15f});
}

// A parking bay: lines on three sides, open towards -z (or, for a parallel bay, towards -x: lines at
// both ends and along the kerb), and a finish volume over the whole of it that its ParkingBay opens
// only for a car parked inside the lines and pointing the way the bay is used.
void build_bay(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& bay = make(ctx.s, parent, piece_name(ctx, p, "Bay"), p.pos, p.yaw);
  auto& r = add_model_renderer(bay);
  r.materials = {ctx.paint.line_yellow};
  const Vec2 size{p.size.x, p.size.z};
  if (p.style == "parallel") {
    const float y = 0.015f;
    for (float end : {-1.0f, 1.0f})
      r.add_part(MeshShape::Box, {0.0f, y, end * size.y * 0.5f}, {size.x + 0.15f, 0.02f, 0.15f});
    r.add_part(MeshShape::Box, {size.x * 0.5f, y, 0.0f}, {0.15f, 0.02f, size.y});
  } else {
    add_bay_lines(r, Vec3(0.0f), size);
  }
  GameObject& fin = make(ctx.s, bay, "Finish", Vec3(0.0f));
  add_volume(fin, {p.size.x, kVolumeHeight, p.size.z}, "Finish");
  auto& fr = add_model_renderer(fin);
  fr.materials = {ctx.paint.glow({0.2f, 0.85f, 0.35f, 1}, 0.5f), ctx.paint.white};
  fr.add_part(MeshShape::Box, {0.0f, 0.012f, 0.0f}, {p.size.x - 0.5f, 0.01f, p.size.z - 0.8f});
  fr.add_part(MeshShape::Box, {-0.15f, 0.02f, 0.0f}, {0.18f, 0.01f, 1.6f}, kNoTurn, 1);  // a "P"
  fr.add_part(MeshShape::Box, {0.15f, 0.02f, 0.45f}, {0.5f, 0.01f, 0.7f}, kNoTurn, 1);
  auto& judge = bay.add_component<ParkingBay>();
  judge.size = size;
  judge.heading = p.heading == "out"      ? ParkingBay::Heading::Out
                  : p.heading == "either" ? ParkingBay::Heading::Either
                                          : ParkingBay::Heading::In;
  judge.Finish = fin.handle();
}

void build_bay_lines(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& row = make(ctx.s, parent, piece_name(ctx, p, "Bay_Lines"), p.pos, p.yaw);
  auto& r = add_model_renderer(row);
  r.materials = {ctx.paint.line_white};
  for (int i = 0; i < p.count; ++i)
    add_bay_lines(r, {(float(i) - float(p.count - 1) * 0.5f) * p.size.x, 0.0f, 0.0f}, {p.size.x, p.size.z});
}

GameObject& add_road_volume(LevelContext& ctx, GameObject& parent, std::string name, const Piece& p,
                            const std::string& tag) {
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
  for (float z : {-0.5f, 0.5f})
    r.add_part(MeshShape::Box, {0.0f, kPaintTop - 0.01f, z}, {p.width - 0.8f, 0.02f, 0.25f}, kNoTurn, z < 0 ? 0 : 1);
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
  for (float side : {-1.0f, 1.0f})
    pr.add_part(MeshShape::Box, {side * 1.6f, kPaintTop - 0.01f, 0.0f}, {0.2f, 0.02f, 5.0f});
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
  add_building(ctx, station, "Fuel_Shop", {13.0f, 0.0f, 0.0f}, -90.0f, {10.0f, 4.5f, 7.0f}, {0.92f, 0.92f, 0.88f, 1},
               "station");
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
  lights.materials = {paint.glow({0.1f, 0.3f, 1.0f, 1}, 1.2f), paint.glow({1.0f, 0.1f, 0.1f, 1}, 1.2f),
                      paint.of({0.1f, 0.15f, 0.4f, 1})};
  const CarSetup& c = setup_of_style("sedan");
  const float roof = c.body_center.y + c.half_extents.y + ride_height(c);
  lights.add_part(MeshShape::Box, {-0.3f, roof + 0.08f, 0.0f}, {0.5f, 0.14f, 0.3f}, kNoTurn, 0);
  lights.add_part(MeshShape::Box, {0.3f, roof + 0.08f, 0.0f}, {0.5f, 0.14f, 0.3f}, kNoTurn, 1);
  for (float side : {-1.0f, 1.0f})
    lights.add_part(MeshShape::Box, {side * (c.half_extents.x + 0.01f), ride_height(c) * 0.9f, 0.0f},
                    {0.02f, 0.3f, 3.0f}, kNoTurn, 2);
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
  for (float side : {-1.0f, 1.0f})
    r.add_part(MeshShape::Box, {side * (p.width * 0.5f + 0.3f), 2.2f, 0.0f}, {0.3f, 4.4f, 0.3f});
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
  for (float y : {5.15f, 4.6f, 4.05f})
    pr.add_part(MeshShape::Sphere, {0.0f, y, -0.2f}, {0.36f, 0.36f, 0.1f}, kNoTurn, 2);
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
  if (ctx.gm.TrafficLightCamera)
    log_warning("classic levels: a second traffic camera; the first one is kept");
  else
    ctx.gm.TrafficLightCamera = cam;
}

}  // namespace piece_parts

}  // namespace ks
