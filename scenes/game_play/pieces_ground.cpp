// Level pieces: roads and ground, and the scenery beside them.
#include "scenes/game_play/pieces_internal.h"

#include <algorithm>

#include "game/stations/Props_Hit.h"

namespace ks {

using namespace piece_parts;

// ======================================================================================= ground

namespace piece_parts {

void build_ground(LevelContext& ctx, GameObject& parent, const Piece& p) {
  GameObject& g = make(ctx.s, parent, piece_name(ctx, p, "Ground"), {p.pos.x, p.pos.y, p.pos.z});
  g.set_local_scale({p.size.x, 1.0f, p.size.z});
  const auto& m = p.surface == "asphalt"    ? ctx.paint.lot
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

}  // namespace piece_parts

// ===================================================================================== scenery

namespace piece_parts {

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
  static const Vec4 kWalls[] = {{0.82f, 0.74f, 0.6f, 1},  {0.7f, 0.45f, 0.35f, 1}, {0.6f, 0.65f, 0.7f, 1},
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
  for (float y : {p.height * 0.4f, p.height * 0.85f})
    r.add_part(MeshShape::Box, {0.0f, y, 0.0f}, {0.06f, 0.12f, sp.length});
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
      r.add_part(MeshShape::Box, {x, 0.85f, 0.0f}, {0.5f, 0.3f, 0.12f}, kNoTurn,
                 (int(std::lround(x * 2.0f)) & 1) ? 1 : 0);
    for (float side : {-1.0f, 1.0f})
      r.add_part(MeshShape::Box, {side * (L * 0.5f - 0.1f), 0.45f, 0.0f}, {0.1f, 0.9f, 0.5f}, kNoTurn, 2);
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
  static const Vec4 kColors[] = {{0.75f, 0.75f, 0.78f, 1},
                                 {0.15f, 0.2f, 0.4f, 1},
                                 {0.55f, 0.1f, 0.1f, 1},
                                 {0.9f, 0.9f, 0.88f, 1},
                                 {0.2f, 0.2f, 0.22f, 1}};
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
    r.add_part(MeshShape::Cylinder, face + Vec3(0.0f, 0.0f, -0.02f), {0.66f, 0.06f, 0.66f},
               euler_deg(90.0f, 0.0f, 0.0f), 2);
  } else if (p.style == "deer" || p.style == "signal" || p.style == "rail") {
    r.add_part(MeshShape::Box, face, {0.7f, 0.7f, 0.05f}, euler_deg(0.0f, 0.0f, 45.0f), 1);
    r.add_part(MeshShape::Box, face + Vec3(0.0f, 0.0f, -0.03f), {0.35f, 0.12f, 0.03f}, kNoTurn, 2);
  } else {
    r.add_part(MeshShape::Box, face, {0.8f, 0.8f, 0.05f}, kNoTurn, 1);
    if (p.style == "left") {
      r.add_part(MeshShape::Box, face + Vec3(0.05f, 0.0f, -0.03f), {0.45f, 0.12f, 0.03f}, kNoTurn, 2);
      r.add_part(MeshShape::Box, face + Vec3(-0.18f, 0.06f, -0.03f), {0.22f, 0.1f, 0.03f},
                 euler_deg(0.0f, 0.0f, -40.0f), 2);
      r.add_part(MeshShape::Box, face + Vec3(-0.18f, -0.06f, -0.03f), {0.22f, 0.1f, 0.03f},
                 euler_deg(0.0f, 0.0f, 40.0f), 2);
    } else if (p.style == "hospital" || p.style == "parking" || p.style == "police" || p.style == "fuel") {
      r.add_part(MeshShape::Box, face + Vec3(0.0f, 0.0f, -0.03f), {0.14f, 0.5f, 0.03f}, kNoTurn, 2);
      if (p.style == "hospital")
        r.add_part(MeshShape::Box, face + Vec3(0.0f, 0.0f, -0.03f), {0.5f, 0.14f, 0.03f}, kNoTurn, 2);
    } else {
      r.add_part(MeshShape::Box, face + Vec3(0.0f, 0.0f, -0.03f), {0.55f, 0.14f, 0.03f}, kNoTurn, 2);
    }
  }
}

}  // namespace piece_parts

}  // namespace ks
