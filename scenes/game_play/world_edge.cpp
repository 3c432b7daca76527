#include "scenes/game_play/world_edge.h"

#include <algorithm>
#include <cmath>

#include "engine/physics.h"
#include "engine/render_components.h"
#include "engine/scene.h"
#include "scenes/game_play/level_data.h"
#include "scenes/game_play/pieces.h"

namespace ks {

namespace {

// Past the last piece of ground, so a kerb or a fence on the edge stays inside.
constexpr float kMargin = 1.0f;
// Taller than any car can climb or jump from the level's ramps; thick enough that a car at full
// speed does not tunnel through in one physics step (120 km/h is 0.67 m a step).
constexpr float kWallHeight = 6.0f;
constexpr float kWallThickness = 3.0f;
constexpr float kBarrierHeight = 0.8f;
constexpr int kMaxStripes = 30;

void include(WorldBounds& b, Vec2 p) {
  b.min = glm::min(b.min, p);
  b.max = glm::max(b.max, p);
}

}  // namespace

WorldBounds world_bounds(const LevelData& level) {
  WorldBounds b;
  for (const Piece& p : level.pieces) {
    if (p.kind == PieceKind::Ground) {
      const Vec2 c(p.pos.x, p.pos.z), h(p.size.x * 0.5f, p.size.z * 0.5f);
      include(b, c - h);
      include(b, c + h);
    } else if (p.kind == PieceKind::Road) {
      const Vec2 d = p.to - p.from;
      const float len = glm::length(d);
      const Vec2 side = len > 0.0f ? Vec2(d.y, -d.x) / len * (p.width * 0.5f) : Vec2(0.0f);
      for (Vec2 e : {p.from, p.to}) {
        include(b, e + side);
        include(b, e - side);
      }
    }
  }
  if (!b.empty()) {
    b.min -= Vec2(kMargin);
    b.max += Vec2(kMargin);
  }
  return b;
}

GameObject* build_world_edge(Scene& s, GameObject& level_root, const LevelData& level, Paint& paint) {
  const WorldBounds b = world_bounds(level);
  if (b.empty()) return nullptr;
  GameObject& edge = s.create("World_Edge", &level_root);
  const Vec2 size = b.max - b.min, mid = (b.min + b.max) * 0.5f;
  struct Side {
    const char* name;
    Vec3 centre;   // of the wall's inside face, on the ground
    Vec3 outward;  // away from the level
    float length;
  };
  const Side sides[] = {
      {"Edge_North", {mid.x, 0.0f, b.max.y}, {0, 0, 1}, size.x + 2.0f * kWallThickness},
      {"Edge_South", {mid.x, 0.0f, b.min.y}, {0, 0, -1}, size.x + 2.0f * kWallThickness},
      {"Edge_East", {b.max.x, 0.0f, mid.y}, {1, 0, 0}, size.y},
      {"Edge_West", {b.min.x, 0.0f, mid.y}, {-1, 0, 0}, size.y},
  };
  for (const Side& sd : sides) {
    GameObject& wall = s.create(sd.name, &edge);
    wall.set_local_position(sd.centre + sd.outward * (kWallThickness * 0.5f));
    const bool along_x = sd.outward.z != 0.0f;
    const Vec3 box =
        along_x ? Vec3(sd.length, kWallHeight, kWallThickness) : Vec3(kWallThickness, kWallHeight, sd.length);
    wall.add_component<BoxCollider>(box, Vec3(0.0f, kWallHeight * 0.5f, 0.0f));
    // What the player sees: a low barrier on the inside face, red and white.
    auto& r = add_model_renderer(wall);
    r.materials = {paint.red, paint.white};
    const Vec3 face = -sd.outward * (kWallThickness * 0.5f - 0.15f);
    // Stripes of 4 m, longer on a long side: at most kMaxStripes per side keeps a big level's edge
    // to a few hundred triangles.
    const float stripe = std::max(4.0f, sd.length / float(kMaxStripes));
    const int n = std::max(1, int(std::ceil(sd.length / stripe)));
    const float step = sd.length / float(n);
    for (int i = 0; i < n; ++i) {
      const float at = -sd.length * 0.5f + step * (float(i) + 0.5f);
      const Vec3 along = along_x ? Vec3(at, 0.0f, 0.0f) : Vec3(0.0f, 0.0f, at);
      const Vec3 part = along_x ? Vec3(step, kBarrierHeight, 0.3f) : Vec3(0.3f, kBarrierHeight, step);
      r.add_part(MeshShape::Box, face + along + Vec3(0.0f, kBarrierHeight * 0.5f, 0.0f), part, Quat(1, 0, 0, 0), i % 2);
    }
  }
  return &edge;
}

}  // namespace ks
